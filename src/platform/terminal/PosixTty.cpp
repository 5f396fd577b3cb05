#include "platform/terminal/PosixTty.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/terminal/Signals.h"

namespace rootfind::platform::terminal {

PosixTty::PosixTty(int input, int output, int owned) : input_(input), output_(output), owned_(owned) {}

PosixTty::~PosixTty() {
    if (owned_ >= 0) ::close(owned_);
}

bool PosixTty::getMode(termios& mode) { return ::tcgetattr(input_, &mode) == 0; }

// At once, not after the output drains: the program never changes output processing, and a
// terminal that does not read would keep a drain waiting forever.
bool PosixTty::setMode(const termios& mode) {
    while (::tcsetattr(input_, TCSANOW, &mode) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool PosixTty::switchMode(const termios& mode, std::string& waiting) {
    while (::tcsetattr(input_, TCSANOW, &mode) != 0) {
        if (errno != EINTR) return false;
    }
    // Counted at once after the switch, so that what arrives later is not taken for it.
    int count = 0;
    if (::ioctl(input_, FIONREAD, &count) != 0) return true;
    std::uint8_t buffer[4096];
    while (count > 0) {
        const auto n = read(std::span(buffer, std::min<std::size_t>(sizeof buffer, static_cast<std::size_t>(count))));
        if (!n || *n == 0) break;
        waiting.append(reinterpret_cast<const char*>(buffer), *n);
        count -= static_cast<int>(*n);
    }
    return true;
}

std::optional<std::size_t> PosixTty::read(std::span<std::uint8_t> buffer) {
    pollfd p{input_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready == 0) return std::size_t{0};
    if (ready < 0) return errno == EINTR ? std::optional<std::size_t>{0} : std::nullopt;
    if ((p.revents & POLLIN) == 0) return std::nullopt;  // hung up or failed
    const ssize_t n = ::read(input_, buffer.data(), buffer.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return std::size_t{0};
    return std::nullopt;  // end of file on a terminal: it was closed
}

// A terminal that is slow to read, or whose description someone made non-blocking, is waited
// for as long as it takes (EAGAIN means no room yet); only an error of the device (EIO), a
// hang-up or a closed master is the terminal gone.
bool PosixTty::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(output_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{output_, POLLOUT, 0};
            const int ready = ::poll(&p, 1, -1);
            if (ready < 0 && errno != EINTR) return false;
            if (ready > 0 && (p.revents & POLLOUT) == 0) return false;  // hung up or failed
            continue;
        }
        return false;
    }
    return true;
}

bool PosixTty::writeWithin(std::string_view bytes, std::chrono::milliseconds limit) {
    return signals::writeWithin(output_, bytes, limit);
}

Tty::Wait PosixTty::wait(std::optional<std::chrono::milliseconds> timeout) {
    pollfd fds[2] = {{input_, POLLIN, 0}, {signals::wakeDescriptor(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const int ms = timeout ? static_cast<int>(timeout->count()) : -1;
    const int ready = ::poll(fds, count, ms);
    if (ready < 0) return errno == EINTR ? Wait::Signal : Wait::Closed;
    if (ready == 0) return Wait::Timeout;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) return Wait::Signal;
    if ((fds[0].revents & POLLIN) != 0) return Wait::Input;
    return Wait::Closed;
}

Tty::Wait PosixTty::waitForSignal(std::optional<std::chrono::milliseconds> timeout) {
    pollfd wake{signals::wakeDescriptor(), POLLIN, 0};
    const nfds_t count = wake.fd >= 0 ? 1 : 0;
    const int ms = timeout ? static_cast<int>(timeout->count()) : -1;
    const int ready = ::poll(count != 0 ? &wake : nullptr, count, ms);
    if (ready != 0) return Wait::Signal;  // the handler's byte, or an interrupted poll
    return Wait::Timeout;
}

Tty::Wait PosixTty::waitBeside(int descriptor, short events, bool keys,
                                std::optional<std::chrono::milliseconds> timeout) {
    // poll passes over a negative descriptor: no wake-up pipe, or no keys wanted.
    pollfd fds[3] = {{signals::wakeDescriptor(), POLLIN, 0}, {keys ? input_ : -1, POLLIN, 0}, {descriptor, events, 0}};
    const int ms = timeout ? static_cast<int>(timeout->count()) : -1;
    const int ready = ::poll(fds, 3, ms);
    if (ready < 0) return errno == EINTR ? Wait::Signal : Wait::Closed;
    if (ready == 0) return Wait::Timeout;
    if ((fds[0].revents & POLLIN) != 0) return Wait::Signal;
    if ((fds[1].revents & POLLIN) != 0) return Wait::Input;
    if (fds[1].revents != 0) return Wait::Closed;  // the terminal hung up or failed
    return fds[2].revents != 0 ? Wait::Stream : Wait::Timeout;
}

std::optional<TerminalSize> PosixTty::size() {
    winsize w{};
    if (::ioctl(output_, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return std::nullopt;
    return TerminalSize{w.ws_row, w.ws_col};
}

SignalEvents PosixTty::takeSignalEvents() { return signals::takeEvents(); }

}  // namespace rootfind::platform::terminal
