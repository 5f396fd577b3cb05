#include "platform/terminal/StandardStreams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/terminal/Signals.h"

namespace rootfind::platform::terminal {
namespace {

constexpr std::size_t kOutputBlock = 4096;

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

ReadResult StandardStreams::readByte() {
    if (inPos_ == inLength_ && !inEnded_) {
        // About to wait for input: what the program wrote goes out first, so that a program at
        // the other end of a pipe sees the prompt it is to answer. A failed write is told by
        // the next write; the read goes on.
        static_cast<void>(flush());
        for (;;) {
            const ssize_t n = ::read(input_, in_.data(), in_.size());
            if (n > 0) {
                inPos_ = 0;
                inLength_ = static_cast<std::size_t>(n);
                break;
            }
            if (n == 0) {
                inEnded_ = true;
                break;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                awaitReady(input_, POLLIN);
                continue;
            }
            if (errno == EBADF) {  // no standard input at all: it has ended
                inEnded_ = true;
                break;
            }
            return ReadResult{ReadResult::Status::Fault, 0, DeviceFault{DeviceError::ReadFault, false}};
        }
    }
    if (inPos_ == inLength_) return ReadResult{ReadResult::Status::End, 0, {}};
    return ReadResult{ReadResult::Status::Byte, in_[inPos_++], {}};
}

std::optional<DeviceFault> StandardStreams::write(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    if (out_.size() >= kOutputBlock) {
        if (auto fault = flush()) return fault;
    }
    if (outFault_) {
        const DeviceFault fault = *outFault_;
        outFault_.reset();
        return fault;
    }
    return std::nullopt;
}

std::optional<DeviceFault> StandardStreams::flush() {
    std::size_t done = 0;
    while (done < out_.size()) {
        const ssize_t n = ::write(output_, out_.data() + done, out_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            awaitReady(output_, POLLOUT);
            continue;
        }
        // The reader of a pipe has gone (where SIGPIPE was ignored when the program started, so
        // that no signal ends it): the program ends at once and quietly, as a filter does.
        if (n < 0 && errno == EPIPE) signals::endForClosedOutput();
        // A full disk, a failing device, no output at all: the rest is lost. Standard output
        // cannot carry the news, so standard error does, once.
        if (!outFailureTold_) {
            outFailureTold_ = true;
            const int error = n < 0 ? errno : EIO;
            tellOnStandardError(error);
        }
        out_.clear();
        outFault_ = DeviceFault{DeviceError::WriteFault, false};
        return outFault_;
    }
    out_.clear();
    return std::nullopt;
}

void StandardStreams::finish() {
    (void)flush();
    if (inLength_ > inPos_) {
        // Fails harmlessly on pipes and terminals.
        ::lseek(input_, -static_cast<off_t>(inLength_ - inPos_), SEEK_CUR);
        inPos_ = inLength_;
    }
}

}  // namespace rootfind::platform::terminal
