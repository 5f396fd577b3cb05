#pragma once
// LineModeStreams: the standard handles on a terminal that cannot address the cursor
// (TERM=dumb, an editor's shell buffer), beside the batch device. The program runs there as in
// batch: its texts written to standard output, the lines read from standard input with the
// terminal's own line editing, no page shown and no keyboard of its own. Break, where the
// system has it (Ctrl-C at the terminal), reaches the program as the byte 03h from the input
// stream, which line entry takes as Ctrl-C.
//
// A line typed at that terminal is on it already (the terminal's echo, or the editor's buffer
// that sent it), so the program's copy of the line is not written again: what the program
// writes after a line end, up to and including its own line end, is dropped. A last line that
// the terminal gave without a line end (Ctrl-D after the text) keeps the program's line end.

#include <cstdint>
#include <memory>

#include "platform/LineEnds.h"
#include "platform/StandardStreams.h"

namespace rootfind::platform {

class LineModeStreams : public StandardStreams {
public:
    // typedLinesShown: standard input and output are the terminal, which shows what is typed.
    // Neither handle is the console: the run is a batch one.
    LineModeStreams(std::unique_ptr<ByteStream> input, std::unique_ptr<ByteStream> output, bool typedLinesShown);

    ReadResult read() override;
    std::optional<DeviceFault> write(std::span<const std::uint8_t> bytes) override;

private:
    // What of the program's copy of the line just read is still to be dropped.
    enum class Copy : std::uint8_t { None, TextAndLineEnd, TextOnly };

    bool typedLinesShown_;
    Copy copy_ = Copy::None;
    bool lineStarted_ = false;          // bytes of a line read since the last line end
    LineEnds lineEnds_;
};

}  // namespace rootfind::platform
