#include "platform/terminal/PosixStream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/terminal/Signals.h"

namespace rootfind::platform::terminal {
namespace {

// Waits until a descriptor left in non-blocking mode by whoever started us is ready again.
void awaitReady(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

void tellOnStandardError(int error) {
    const std::string message = std::string("rootfind: cannot write standard output: ") + std::strerror(error) + "\n";
    std::string_view rest = message;
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

ByteStream::Read PosixStream::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        const ssize_t n = ::read(descriptor_, buffer.data(), buffer.size());
        if (n >= 0) return Read{static_cast<std::size_t>(n), false};
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            awaitReady(descriptor_, POLLIN);
            continue;
        }
        if (errno == EBADF) return Read{};  // no standard input at all: it has ended
        return Read{0, true};
    }
}

bool PosixStream::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            awaitReady(descriptor_, POLLOUT);
            continue;
        }
        // The reader of a pipe has gone (where SIGPIPE was ignored when the program started, so
        // that no signal ends it): the program ends at once and quietly, as a filter does.
        if (n < 0 && errno == EPIPE) signals::endForClosedOutput();
        // A full disk, a failing device, no output at all: the rest is lost. Standard output
        // cannot carry the news, so standard error does, once.
        if (!failureTold_) {
            failureTold_ = true;
            tellOnStandardError(n < 0 ? errno : EIO);
        }
        return false;
    }
    return true;
}

void PosixStream::giveBack(std::size_t count) {
    ::lseek(descriptor_, -static_cast<off_t>(count), SEEK_CUR);
}

}  // namespace rootfind::platform::terminal
