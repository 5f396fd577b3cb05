#pragma once
// LineReader: the entry loop of readLine. It reads keys (or the bytes of redirected standard
// input), hands each to the line editor's policy and carries out what the policy returns on
// the Console: the redraws, the beeps, the key line switch, Enter and Break.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "input/LineEditor.h"
#include "lifetime/RunTime.h"
#include "platform/LineEnds.h"

namespace rootfind::input {

// What one entry did to the screen: groups inserted into the line, redraws, and characters
// written into cells (blanks included; step backs and the 255 prefix are not cells).
struct EntryCounters {
    std::size_t groups = 0;
    std::size_t redraws = 0;
    std::size_t cellWrites = 0;
};

class LineReader {
public:
    explicit LineReader(lifetime::RunTime& rt) : rt_(rt) {}

    // Lets the user type and edit one line at the cursor and returns it when Enter is pressed,
    // with the output position where the cursor stood then. Does not return after Ctrl-C or
    // Ctrl-Break (breakProgram) or when redirected standard input ends with nothing typed
    // into the line (raises error 62 "Input past end of file"); a last line without its line
    // end is returned as a line. A device error on standard input raises its error.
    LineBuffer readLine();

    EntryCounters lastEntry() const {
        EntryCounters counters = counters_;
        counters.groups = state_.groupsInserted;
        return counters;
    }
    // The editor's state of the entry in progress (or the last one), for observers.
    const EditorState& state() const { return state_; }

private:
    // The next byte of redirected standard input; nullopt at its end.
    std::optional<std::uint8_t> readInputByte();

    lifetime::RunTime& rt_;
    EntryCounters counters_{};
    EditorState state_{};
    platform::LineEnds lineEnds_;  // of redirected input
};

// The bell: code 7 through the operating system's direct console output.
void beep(platform::Pc& pc);

}  // namespace rootfind::input
