#pragma once
// PosixStream: a standard handle as a POSIX descriptor. Interrupted calls are made again, a
// descriptor left non-blocking by whoever started the program is waited for, a descriptor that
// does not exist is an input that has ended. When the reader of the output has gone (a closed
// pipe) the process ends at once and quietly, as SIGPIPE does; any other failing write is told
// on standard error, once, since the output cannot carry it.

#include <memory>

#include "platform/ByteStream.h"

namespace rootfind::platform::terminal {

class PosixStream : public ByteStream {
public:
    explicit PosixStream(int descriptor) : descriptor_(descriptor) {}

    Read read(std::span<std::uint8_t> buffer) override;
    bool write(std::span<const std::uint8_t> bytes) override;
    // Moves a seekable input back; fails harmlessly on pipes and terminals.
    void giveBack(std::size_t count) override;

private:
    int descriptor_;
    bool failureTold_ = false;
};

inline std::unique_ptr<ByteStream> posixStream(int descriptor) {
    return std::make_unique<PosixStream>(descriptor);
}

}  // namespace rootfind::platform::terminal
