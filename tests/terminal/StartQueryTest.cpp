// The start answers picked out of what the terminal sends: the answers recorded, every other
// byte typed in order, however the bytes are cut into reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/terminal/StartQuery.h"

namespace rootfind::platform::terminal {
namespace {

// Runs fixed byte strings through StartAnswerParser and checks what it records as answers and what
// it passes on as typed. The table test goes through parse(), which feeds two fresh parsers and
// returns the result of the undivided input. The last test drives a parser directly, because
// parse() calls finish() and that would hide bytes held too long. The spans view the caller's text
// without copying it, so the text must outlive the feed.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Parsed {
    StartAnswers answers;
    std::string typed;
};

// Whole, then a byte at a time: both must give the same.
Parsed parse(std::string_view input) {
    Parsed whole;
    StartAnswerParser parser;
    parser.feed(bytesOf(input), whole.typed);
    // Gives out what is still held as an unfinished sequence: after "x", a cursor report and
    // ESC[12, this adds ESC[12 to the typed text.
    parser.finish(whole.typed);
    whole.answers = parser.answers();

    Parsed bytewise;
    StartAnswerParser split;
    for (std::size_t i = 0; i < input.size(); ++i) split.feed(bytesOf(input.substr(i, 1)), bytewise.typed);
    split.finish(bytewise.typed);
    const StartAnswers& a = split.answers();
    EXPECT_EQ(bytewise.typed, whole.typed) << "byte at a time";
    EXPECT_TRUE(a.cursorRow == whole.answers.cursorRow && a.cursorColumn == whole.answers.cursorColumn &&
                a.kittyFlags == whole.answers.kittyFlags &&
                a.synchronizedOutput == whole.answers.synchronizedOutput && a.complete == whole.answers.complete)
        << "byte at a time";
    return whole;
}

struct Case {
    const char* name;
    std::string_view input;
    std::string_view typed;
    // As the terminal reports it, counted from 1: ESC[12;5R gives 12. Empty means no report was
    // taken.
    std::optional<unsigned> cursorRow;
    // Empty and 0 differ: ESC[?0u is an answer with the value 0.
    std::optional<unsigned> kittyFlags;
    bool complete;
};

TEST(StartAnswerParser, AnswersAreTakenAndEverythingElseIsTyped) {
    const Case cases[] = {
        {"answers alone", "\x1b[12;5R\x1b[?1u\x1b[?2026;2$y\x1b[?62;22c", "", 12, 1, true},
        {"keys before and after", "ab\x1b[3;1R\x1b[A\x1b[?62cxy", "ab\x1b[A" "xy", 3, {}, true},
        {"a second cursor report is Shift-F3", "\x1b[3;1R\x1b[1;2R\x1b[?62c", "\x1b[1;2R", 3, {}, true},
        {"Esc alone before an answer", "\x1b\x1b[3;1R\x1b[?62c", "\x1b", 3, {}, true},
        {"Alt-[ before an answer", "\x1b[\x1b[3;1R\x1b[?62c", "\x1b[", 3, {}, true},
        {"Alt-[ before the attributes", "\x1b[\x1b[?62c", "\x1b[", {}, {}, true},
        {"a cut-off sequence before an answer", "\x1b[1;\x1b[?0u\x1b[?62c", "\x1b[1;", {}, 0, true},
        {"a control inside a sequence", "\x1b[1\r\x1b[3;1R\x1b[?62c", "\x1b[1\r", 3, {}, true},
        {"no attributes: what is held is typed", "x\x1b[3;1R\x1b[12", "x\x1b[12", 3, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed p = parse(c.input);
        EXPECT_EQ(p.typed, c.typed);
        EXPECT_EQ(p.answers.cursorRow, c.cursorRow);
        // Row and column come in one report, so both are present or neither is.
        EXPECT_EQ(p.answers.cursorColumn.has_value(), c.cursorRow.has_value());
        EXPECT_EQ(p.answers.kittyFlags, c.kittyFlags);
        EXPECT_EQ(p.answers.complete, c.complete);
    }
}

// Nothing waits once the attributes have come: what was typed before them is given at once.
TEST(StartAnswerParser, NothingIsHeldAfterTheAttributes) {
    for (std::string_view before : {"\x1b", "\x1b[", "\x1b[1;2", "a\x1b[?"}) {
        // For the lone ESC, substr(1) starts at the end of the string, which is allowed and gives
        // an empty label.
        SCOPED_TRACE(std::string(before.substr(1)));
        StartAnswerParser parser;
        std::string typed;
        parser.feed(bytesOf(before), typed);
        parser.feed(bytesOf("\x1b[?62;22c"), typed);
        EXPECT_TRUE(parser.answers().complete);
        EXPECT_EQ(typed, before);
    }
}

}  // namespace
}  // namespace rootfind::platform::terminal
