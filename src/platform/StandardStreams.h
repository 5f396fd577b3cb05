#pragma once
// StandardStreams: the standard handles (StandardHandles.h) over the process's own, as two
// ByteStreams with their is-console flags: input read in blocks and handed out a byte at a
// time, output gathered and written in blocks. Output is written out before every read (so that
// a prompt is out before the program waits for its answer) and at the end; at the end the part
// of the input that was read ahead but not used is given back, so that whoever reads the input
// next starts where the program stopped.
//
// A failing write (a full disk, an I/O error) is a device fault of the write; the rest of that
// block is lost. The handles themselves are ByteStreams: what a closed pipe does, and where a
// failure is told besides, is theirs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/ByteStream.h"
#include "platform/StandardHandles.h"
#include "platform/Types.h"

namespace rootfind::platform {

// Whether each standard handle is the console, as the host found it.
struct ConsoleHandles {
    bool input = false;
    bool output = false;
};

class StandardStreams : public StandardHandles {
public:
    // Either may be null: no such handle (input then ends at once, output goes nowhere).
    StandardStreams(std::unique_ptr<ByteStream> input, std::unique_ptr<ByteStream> output, ConsoleHandles console = {});
    ~StandardStreams() override { StandardStreams::finish(); }

    ReadResult read() override;
    // A fault of an earlier write that could not be told then is told here.
    std::optional<DeviceFault> write(std::span<const std::uint8_t> bytes) override;
    std::optional<DeviceFault> flush() override;
    // Flushes the output, drains what the output stream still holds and gives the unread input
    // back; idempotent, and harmless from inside a wait of the output (the process ending
    // there): the block being written is the stream's already.
    void finish() override;

private:
    std::unique_ptr<ByteStream> input_;
    std::unique_ptr<ByteStream> output_;
    std::array<std::uint8_t, 4096> in_{};
    std::size_t inPos_ = 0;
    std::size_t inLength_ = 0;
    bool inEnded_ = false;
    std::vector<std::uint8_t> out_;
    std::optional<DeviceFault> outFault_;
};

}  // namespace rootfind::platform
