#include "platform/terminal/PosixStream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

// What a watched write sends at a time once its descriptor is ready: a pipe with room for a
// page takes this much at once, so the call never blocks.
constexpr std::size_t kWatchedPiece = PIPE_BUF;

}  // namespace

ByteStream::Read PosixStream::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        if (watch_ != nullptr && watch_->awaitReady(descriptor_, POLLIN) == StreamWatch::Wait::Break) {
            if (buffer.empty()) return Read{};
            buffer[0] = kBreakByte;
            return Read{1, false};
        }
        const ssize_t n = ::read(descriptor_, buffer.data(), buffer.size());
        if (n >= 0) return Read{static_cast<std::size_t>(n), false};
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            if (watch_ == nullptr) awaitReady(descriptor_, POLLIN);
            continue;
        }
        if (errno == EBADF) return Read{};  // no standard input at all: it has ended
        return Read{0, true};
    }
}

bool PosixStream::write(std::span<const std::uint8_t> bytes) {
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    return writeHeld(watch_ != nullptr);
}

void PosixStream::drain() { static_cast<void>(writeHeld(false)); }

// The held bytes from their start, each part taken out as it goes (a wait may end the process
// and drain the rest). Watched, each piece waits for the descriptor through the watch, and
// Break leaves the rest held; otherwise the call waits as long as the reader takes.
bool PosixStream::writeHeld(bool watched) {
    while (!held_.empty()) {
        if (watched && watch_->awaitReady(descriptor_, POLLOUT) == StreamWatch::Wait::Break) break;
        const ssize_t n =
            ::write(descriptor_, held_.data(), watched ? std::min(held_.size(), kWatchedPiece) : held_.size());
        if (n > 0) {
            held_.erase(held_.begin(), held_.begin() + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!watched) awaitReady(descriptor_, POLLOUT);
            continue;
        }
        // The reader of a pipe has gone (where SIGPIPE was ignored when the program started, so
        // that no signal ends it): the program ends at once and quietly, as a filter does.
        if (n < 0 && errno == EPIPE) signals::endForClosedOutput();
        // A full disk, a failing device, no output at all: the rest is lost. Standard output
        // cannot carry the news, so standard error does, once.
        tellFailure(n < 0 ? errno : EIO);
        held_.clear();
        return false;
    }
    return true;
}

void PosixStream::tellFailure(int error) {
    if (failureTold_) return;
    failureTold_ = true;
    tellOnStandardError(error);
}

void PosixStream::giveBack(std::size_t count) {
    ::lseek(descriptor_, -static_cast<off_t>(count), SEEK_CUR);
}

}  // namespace rootfind::platform::terminal
