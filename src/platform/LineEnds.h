#pragma once
// Where lines end, in every text the program takes a line at a time: redirected standard
// input, the lines a terminal in line mode gives, pasted text (in a terminal and on the web
// page, whose table of it the build makes from this one). A carriage return, a line feed, or
// the two together as CR LF: each is one line end. Fed a byte at a time, it tells each byte's
// part in that.

#include <cstdint>

namespace rootfind::platform {

class LineEnds {
public:
    enum class Part : std::uint8_t {
        Text,              // no line end
        LineEnd,           // ends a line: a carriage return, or a line feed after anything else
        SecondOfCrLf,      // the line feed of a CR LF, whose carriage return ended the line
    };

    // The rule itself: the part of a byte after a carriage return or after anything else.
    static constexpr Part partOf(std::uint8_t byte, bool afterCarriageReturn) {
        if (byte == '\r') return Part::LineEnd;
        if (byte == '\n') return afterCarriageReturn ? Part::SecondOfCrLf : Part::LineEnd;
        return Part::Text;
    }

    constexpr Part feed(std::uint8_t byte) {
        const Part part = partOf(byte, afterCarriageReturn_);
        afterCarriageReturn_ = byte == '\r';
        return part;
    }

private:
    bool afterCarriageReturn_ = false;
};

}  // namespace rootfind::platform
