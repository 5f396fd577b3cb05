#include "platform/LineModeStreams.h"

#include <utility>

namespace rootfind::platform {

LineModeStreams::LineModeStreams(std::unique_ptr<ByteStream> input, std::unique_ptr<ByteStream> output,
                                 bool typedLinesShown)
    : StandardStreams(std::move(input), std::move(output)), typedLinesShown_(typedLinesShown) {}

// The line ends of platform/LineEnds.h, as the line reader takes them.
ReadResult LineModeStreams::read() {
    const ReadResult read = StandardStreams::read();
    if (!typedLinesShown_) return read;
    copy_ = Copy::None;  // the program reads on: it copied nothing of the last line
    if (read.status == ReadResult::Status::Byte) {
        const LineEnds::Part part = lineEnds_.feed(read.byte);
        if (part == LineEnds::Part::LineEnd) {
            copy_ = Copy::TextAndLineEnd;
            lineStarted_ = false;
        } else if (part == LineEnds::Part::Text) {
            lineStarted_ = true;
        }
    } else if (read.status == ReadResult::Status::End && lineStarted_) {
        copy_ = Copy::TextOnly;
        lineStarted_ = false;
    }
    return read;
}

std::optional<DeviceFault> LineModeStreams::write(std::span<const std::uint8_t> bytes) {
    std::size_t dropped = 0;
    while (copy_ != Copy::None && dropped < bytes.size()) {
        const std::uint8_t b = bytes[dropped];
        if (copy_ == Copy::TextOnly && (b == '\r' || b == '\n')) {
            copy_ = Copy::None;  // the line end the terminal did not show
            break;
        }
        ++dropped;
        if (b == '\n') copy_ = Copy::None;
    }
    return StandardStreams::write(bytes.subspan(dropped));
}

}  // namespace rootfind::platform
