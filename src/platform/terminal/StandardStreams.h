#pragma once
// The process's standard input and output as the DOS read and write functions reach them:
// input read in blocks and handed out a byte at a time, output gathered and written in blocks.
// Output is written out before every read (so that a prompt is out before the program waits
// for its answer) and at the end; at the end the part of a seekable input that was read ahead
// but not used is given back, so that whoever reads the input next starts where the program
// stopped.
//
// When the reader of standard output has gone (a closed pipe), the process ends at once and
// quietly. Any other failing write (a full disk, an I/O error) is a device fault of the write,
// and is told on standard error as well, since standard output cannot carry it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Types.h"

namespace rootfind::platform::terminal {

class StandardStreams {
public:
    StandardStreams(int input, int output) : input_(input), output_(output) {}
    ~StandardStreams() { finish(); }
    StandardStreams(const StandardStreams&) = delete;
    StandardStreams& operator=(const StandardStreams&) = delete;

    ReadResult readByte();
    // A fault of an earlier write that could not be told then is told here.
    std::optional<DeviceFault> write(std::span<const std::uint8_t> bytes);
    std::optional<DeviceFault> flush();
    // Flushes the output and gives the unread input back; idempotent.
    void finish();

private:
    int input_;
    int output_;
    std::array<std::uint8_t, 4096> in_{};
    std::size_t inPos_ = 0;
    std::size_t inLength_ = 0;
    bool inEnded_ = false;
    std::vector<std::uint8_t> out_;
    std::optional<DeviceFault> outFault_;
    bool outFailureTold_ = false;
};

}  // namespace rootfind::platform::terminal
