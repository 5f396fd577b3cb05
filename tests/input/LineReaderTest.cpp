// readLine on the screen: keys in, the LineBuffer and the cells, the cursor and the bells out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "input/LineReader.h"
#include "InputFixture.h"
#include "LineText.h"
#include "../common/Errors.h"

namespace rootfind::input {
namespace {

using testing::InputFixture;
using namespace testing;  // the key constants, textOf

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The reader is built from f.rt, so f must stay declared before it. Tests that loop over cases
// build their own fixture for each case, because screen, keys and bell count carry over from one
// read to the next.
struct LineReaderTest : ::testing::Test {
    InputFixture f;
    LineReader reader{f.rt};

    LineBuffer read() { return reader.readLine(); }
};

TEST_F(LineReaderTest, KeysAndWhatTheLineAndTheRowShow) {
    struct Case {
        const char* context;
        std::function<void(platform::HeadlessHost&)> type;
        std::string expectedLine;
        std::string expectedRow;  // row 5 from column 10, trimmed
        int bells;
        // Counted in cells from column 10, and it follows the caret, not the end of the text:
        // after Home and Del in "abcd" the row shows "bcd" while the cursor stays in column 10, so
        // the value is 0.
        unsigned caretAtEnter;    // the output position is left at the caret's cell
    };
    // Typing overwrites until Ins is pressed: "abc" and two Lefts put the caret at 1, X replaces b
    // and the caret ends at 2. Ctrl-Left from inside "cde" goes back to 3, where X replaces c. The
    // literals with \xff are split before the b because a hex escape would otherwise take it as
    // one more digit.
    const Case cases[] = {
        {"plain typing", [](auto& h) { h.typeText("1.5e3"); h.typeKey(kEnter); }, "1.5e3", "1.5e3", 0, 5},
        {"overwrite after Left", [](auto& h) { h.typeText("abc"); h.typingPause(); h.typeKeys({kLeft, kLeft}); h.typeText("X"); h.typeKey(kEnter); }, "aXc", "aXc", 0, 2},
        {"insert after Home and Ins", [](auto& h) { h.typeText("abc"); h.typeKeys({kHome, kIns}); h.typeText("XY"); h.typeKey(kEnter); }, "XYabc", "XYabc", 0, 2},
        {"Backspace blanks the lost cell", [](auto& h) { h.typeText("abc"); h.typeKeys({kBackspace, kEnter}); }, "ab", "ab", 0, 2},
        {"Esc blanks the text and keeps the entry", [](auto& h) { h.typeText("abcdef"); h.typeKey(kEsc); h.typeText("z"); h.typeKey(kEnter); }, "z", "z", 0, 1},
        {"Del in the middle", [](auto& h) { h.typeText("abcd"); h.typeKeys({kHome, kDel, kEnter}); }, "bcd", "bcd", 0, 0},
        {"Ctrl-End erases to the end", [](auto& h) { h.typeText("abcd"); h.typeKeys({kLeft, kLeft, kCtrlEnd, kEnter}); }, "ab", "ab", 0, 2},
        {"Right at the end appends a blank", [](auto& h) { h.typeText("ab"); h.typeKey(kRight); h.typeText("c"); h.typeKey(kEnter); }, "ab c", "ab c", 0, 4},
        {"Tab at caret 5 types 3 blanks", [](auto& h) { h.typeText("abcde"); h.typeKey(kTab); h.typeText("f"); h.typeKey(kEnter); }, "abcde   f", "abcde   f", 0, 9},
        {"Ctrl-A, Ctrl-P, Ctrl-Z are stored as glyphs", [](auto& h) { h.typeText("\x01\x10\x1a"); h.typeKey(kEnter); }, "\x01\x10\x1a", "\x01\x10\x1a", 0, 3},
        {"a typed 255 shows its own glyph once", [](auto& h) { h.typeText("a\xff" "b"); h.typeKeys({kLeft, kLeft, kLeft, kEnter}); }, "a\xff" "b", "a\xff" "b", 0, 0},
        {"Ctrl-G, Up, PgUp and Alt-X beep; F1 does not", [](auto& h) { h.typeKeys({{0x07, 0x22}, kUp, kPgUp, kAltX, kF1}); h.typeText("1"); h.typeKey(kEnter); }, "1", "1", 4, 1},
        {"Ctrl-Left goes to the word's start", [](auto& h) { h.typeText("ab cde"); h.typeKeys({kLeft, kCtrlLeft}); h.typeText("X"); h.typeKey(kEnter); }, "ab Xde", "ab Xde", 0, 4},
    };
    for (const Case& c : cases) {
        InputFixture fx;
        LineReader lr(fx.rt);
        fx.at(5, 10);
        c.type(fx.host);
        const LineBuffer line = lr.readLine();
        EXPECT_EQ(textOf(line), c.expectedLine) << c.context;
        // A zero byte stands right after the last character, at index lineLength, and is not
        // counted in the length.
        EXPECT_EQ(line.bytes[line.lineLength], 0) << c.context;
        EXPECT_EQ(fx.rowTrimmed(5), blanks(9) + c.expectedRow) << c.context;
        EXPECT_EQ(fx.host.bells(), c.bells) << c.context;
        EXPECT_EQ(fx.cursor(), std::make_pair(5U, 10U + c.caretAtEnter)) << c.context;
        EXPECT_FALSE(fx.rt.console.lineEntryMode()) << c.context;
    }
}

TEST_F(LineReaderTest, FullLineRefusesTheNextCharacterWithOneBeepAndBackspaceStillWorks) {
    f.at(1, 1);
    f.host.typeText(std::string(255, 'x'));
    f.host.typingPause();
    // A line holds at most 255 characters, and the first burst fills it. The pause keeps the y out
    // of that burst, so the refusal and its beep belong to the y alone.
    f.host.typeText("y");
    f.host.typingPause();
    f.host.typeKeys({kBackspace, kEnter});
    const LineBuffer line = read();
    EXPECT_EQ(textOf(line), std::string(254, 'x'));
    EXPECT_EQ(f.host.bells(), 1);
    // 255 characters from column 1 fill rows 1 to 3 with 240 and put 15 on row 4. Backspace takes
    // one away and blanks its cell, which leaves 14.
    EXPECT_EQ(f.rowText(4), std::string(14, 'x') + blanks(66));
}

TEST_F(LineReaderTest, ABurstThatDoesNotFitIsRefusedWhole) {
    f.at(1, 1);
    f.host.typeText(std::string(250, 'x'));
    f.host.typingPause();
    f.host.typeText("0123456789");  // gathered as one group of 10
    f.host.typingPause();
    f.host.typeKey(kEnter);
    // Five of the ten would still fit, but a group is taken or refused as a unit: the text stays
    // at 250 characters and the bell sounds once, not once for each character.
    EXPECT_EQ(textOf(read()), std::string(250, 'x'));
    EXPECT_EQ(f.host.bells(), 1);
}

// Characters that arrive together are inserted 16 at a time, one redraw each, writing little
// more than the cells they fill.
TEST_F(LineReaderTest, TypingAheadA255CharacterLineCostsSixteenGroups) {
    f.at(3, 1);
    std::string burst;
    for (int i = 0; i < 255; ++i) burst.push_back(static_cast<char>('a' + i % 26));
    f.host.typeText(burst);
    f.host.typeKey(kEnter);
    EXPECT_EQ(textOf(read()), burst);
    // The counters describe the entry read last, so they are looked at after read(). 255
    // characters make 15 groups of 16 and one of 15, hence the limit of 16.
    const EntryCounters& counters = reader.lastEntry();
    EXPECT_LE(counters.groups, 16U);
    EXPECT_EQ(counters.redraws, counters.groups) << "Enter finds the caret at the end already";
    EXPECT_LE(counters.cellWrites, 2U * 255U);
    EXPECT_EQ(f.rowText(3), burst.substr(0, 80));
    EXPECT_EQ(f.rowTrimmed(6), burst.substr(240));
}

TEST_F(LineReaderTest, APromptEndingInColumn80StartsTheTextOnTheNextRow) {
    // Column 81 is the output position just past the last cell, with the wrap still due. The entry
    // takes that wrap first, so the 7 goes to row 6, column 1, and the caret stops in column 2.
    f.at(5, 81);
    f.host.typeText("7");
    f.host.typeKey(kEnter);
    read();
    EXPECT_EQ(f.rowTrimmed(6), "7");
    EXPECT_EQ(f.cursor(), std::make_pair(6U, 2U));
}

TEST_F(LineReaderTest, FillingColumn80OfRow24ScrollsAtOnce) {
    // Six characters fill columns 75 to 80. Writing column 80 scrolls without waiting for a
    // seventh character, so the text is already on row 23 and the caret at the start of an empty
    // row 24. Index 74 in the row's string is column 75.
    f.at(24, 75);
    f.host.typeText("abcdef");
    f.host.typeKey(kEnter);
    read();
    EXPECT_EQ(f.rowText(23).substr(74), "abcdef");
    EXPECT_EQ(f.rowTrimmed(24), "");
    EXPECT_EQ(f.cursor(), std::make_pair(24U, 1U));
}

TEST_F(LineReaderTest, AnEntryBegunOnRow25ContinuesOnRow24AndStepsBackToRow23) {
    // Filling row 25 does not scroll it: the text stays there while the caret goes on at row 24,
    // column 1. Left steps back from that position, not to the cell of the f, which gives row 23,
    // column 80.
    f.at(25, 75);
    f.host.typeText("abcdef");
    f.host.typingPause();
    f.host.typeKey(kLeft);
    f.host.typingPause();
    f.host.typeKey(kEnter);
    read();
    EXPECT_EQ(f.rowText(25).substr(74), "abcdef");
    EXPECT_EQ(f.cursor(), std::make_pair(23U, 80U));
}

TEST_F(LineReaderTest, EnterInsideAWrappedTextLeavesTheOutputAtTheCaret) {
    f.at(1, 1);
    f.host.typeText(std::string(100, 'q'));
    f.host.typingPause();
    f.host.typeKey(kHome);
    f.host.typingPause();
    f.host.typeKey(kEnter);
    EXPECT_EQ(read().lineLength, 100U);
    EXPECT_EQ(f.cursor(), std::make_pair(1U, 1U));
}

// Changes inside a text that spans rows redraw the tail across the wrap and blank what the
// line lost.
std::string alphabet(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

TEST_F(LineReaderTest, DeletingAndInsertingAcrossAWrapRedrawTheTail) {
    const std::string text = alphabet(100);
    f.at(1, 1);
    f.host.typeText(text);
    f.host.typingPause();
    f.host.typeKeys({kHome, kDel, kIns, {'X', 0}, {'Y', 0}, kEnter});
    EXPECT_EQ(textOf(read()), "XY" + text.substr(1));
    // Del takes one letter and the insertions add two, so the line has 101 characters: X, Y and 78
    // letters fill row 1, and the 21 letters from index 79 on follow on row 2.
    EXPECT_EQ(f.rowText(1), "XY" + text.substr(1, 78));
    EXPECT_EQ(f.rowTrimmed(2), text.substr(79));
}

TEST_F(LineReaderTest, EscBlanksEveryCellOfAWrappedText) {
    f.at(1, 41);
    f.host.typeText(alphabet(100));
    f.host.typingPause();
    // The text covers 40 cells of row 1 and 60 of row 2. The caret is two cells before the end
    // when Esc comes, so the blanking has to reach past the caret as well as back over the wrap to
    // column 41.
    f.host.typeKeys({kLeft, kLeft, kEsc});
    f.host.typeText("z");
    f.host.typeKey(kEnter);
    EXPECT_EQ(textOf(read()), "z");
    EXPECT_EQ(f.rowTrimmed(1), blanks(40) + "z");
    EXPECT_EQ(f.rowTrimmed(2), "");
}

TEST_F(LineReaderTest, CtrlTSwitchesTheKeyLineAndItStaysSwitched) {
    // The switch is kept in the console and outlives the read that changed it, so a second Ctrl-T
    // in a new entry turns it off again.
    f.host.typeKeys({kCtrlT, kEnter});
    read();
    EXPECT_TRUE(f.rt.console.keyLineShown());
    f.host.typeKeys({kCtrlT, kEnter});
    read();
    EXPECT_FALSE(f.rt.console.keyLineShown());
}

TEST_F(LineReaderTest, CtrlCAndCtrlBreakStopTheProgram) {
    for (platform::KeyCode key : {kCtrlC, kCtrlBreak}) {
        InputFixture fx;
        LineReader lr(fx.rt);
        fx.at(5, 1);
        fx.host.typeText("12");
        fx.host.typingPause();
        // The caret goes back onto the 1 before the break key arrives. Break text written there
        // would cover the 12 that the last check looks for, so the output has to move to the end
        // of the typed text first.
        fx.host.typeKey(kHome);
        fx.host.typingPause();
        fx.host.typeKeys({key, {'z', 0}});
        EXPECT_THROW(lr.readLine(), lifetime::ProgramExit);
        EXPECT_EQ(fx.rt.errors.currentCode, error::kBreak);
        EXPECT_FALSE(fx.rt.console.lineEntryMode());
        EXPECT_EQ(fx.host.keysLeft(), 0U) << "the keyboard is flushed";
        EXPECT_THAT(fx.rowTrimmed(5), ::testing::StartsWith("12"));
    }
}

// The cursor shown while a key is awaited: overwrite shape, block in insert mode, hidden after.
class ShapeRecordingHost : public platform::HeadlessHost {
public:
    platform::KeyCode readKey() override {
        shapes.push_back(pc->display().cursorShape);
        return HeadlessHost::readKey();
    }
    // Filled in once both objects exist, because the Pc is itself built on this host. It must be
    // set before the first key is read, since readKey takes the cursor shape through it.
    platform::Pc* pc = nullptr;
    std::vector<platform::CursorShape> shapes;
};

TEST(LineReaderCursor, OverwriteAndInsertShapesWhileWaiting) {
    ShapeRecordingHost host;
    platform::Pc pc(host, host.handles());
    host.pc = &pc;
    lifetime::RunTime rt(pc, arith::Backend::Software);
    rt.console.readStartState();
    host.typeKey(kIns);
    host.typingPause();
    host.typeKey(kIns);
    host.typingPause();
    host.typeKey(kEnter);
    LineReader(rt).readLine();
    // One shape for each key awaited: overwrite at the start, insert after the first Ins,
    // overwrite again after the second.
    const std::vector<platform::CursorShape> expected = {{7, 7}, {4, 7}, {7, 7}};
    EXPECT_EQ(host.shapes, expected);
    EXPECT_TRUE(pc.display().cursorShape.hidden());
}

// --- Redirected standard input and output ----------------------------------------------

TEST_F(LineReaderTest, RedirectedInputLinesEndWithCrLfOrAHostLineFeed) {
    f.redirect(true, false);
    f.host.feedStandardInput("12\r\n-3\n\nx\r\r\n");
    std::vector<std::string> lines;
    // A line feed behind a CR is skipped by the next read, not by the one the CR ended. The fifth
    // read therefore stops at the second CR after x with an empty line, and the last line feed is
    // the one byte left over.
    for (int i = 0; i < 5; ++i) lines.push_back(textOf(read()));
    EXPECT_THAT(lines, ::testing::ElementsAre("12", "-3", "", "x", ""));
    EXPECT_EQ(f.host.inputLeft(), 1U);
}

TEST_F(LineReaderTest, RedirectedInputStoresZeroAsFEhAndDropsFEh) {
    f.redirect(true, false);
    // The length is given because the literal holds a zero byte, which would otherwise end it: a,
    // 0, b, FEh, c and CR make six. The zero is stored as FEh, while the FEh that came in is
    // dropped with the single beep.
    f.host.feedStandardInput(std::string("a\0b\xfe" "c\r", 6));
    EXPECT_EQ(textOf(read()), "a\xfe" "bc");
    EXPECT_EQ(f.host.bells(), 1);
}

// A read of redirected input that fails abandons the line with the run-time error its fault
// stands for, and leaves line-entry output.
TEST_F(LineReaderTest, AFailedReadOfRedirectedInputRaisesTheErrorOfItsFault) {
    using platform::DeviceError;
    struct Case {
        DeviceError fault;
        // The same fault can lead to two errors: a drive that is not ready gives kDiskNotReady on
        // a disk and kDeviceTimeout elsewhere.
        bool onDisk;
        std::uint16_t code;
    };
    const Case cases[] = {
        {DeviceError::WriteProtected, true, error::kPermissionDenied},
        {DeviceError::SharingViolation, true, error::kPermissionDenied},
        {DeviceError::LockViolation, false, error::kPermissionDenied},
        {DeviceError::UnknownUnit, false, error::kDeviceUnavailable},
        {DeviceError::DriveNotReady, true, error::kDiskNotReady},
        {DeviceError::DriveNotReady, false, error::kDeviceTimeout},
        {DeviceError::UnknownMedia, true, error::kDiskMediaError},
        {DeviceError::UnknownMedia, false, error::kDeviceIoError},
        {DeviceError::OutOfPaper, false, error::kOutOfPaper},
        {DeviceError::WriteFault, false, error::kDeviceFault},
        {DeviceError::ReadFault, true, error::kDeviceIoError},
        {DeviceError::GeneralFailure, false, error::kDeviceIoError},
    };
    for (const Case& c : cases) {
        InputFixture fixture;
        LineReader lineReader{fixture.rt};
        fixture.redirect(true, false);
        fixture.at(2, 1);
        fixture.host.feedStandardInput("7\r");
        EXPECT_EQ(textOf(lineReader.readLine()), "7");  // the first line reads normally
        fixture.host.feedStandardInput("12");
        fixture.host.failNextRead({c.fault, c.onDisk});
        EXPECT_EQ(test::errorOf([&] { lineReader.readLine(); }), c.code)
            << "fault " << static_cast<int>(c.fault) << (c.onDisk ? " on disk" : "");
        EXPECT_FALSE(fixture.rt.console.lineEntryMode());
        EXPECT_EQ(fixture.host.inputLeft(), 2U) << "the failed read took no byte";
    }
}

// The lines an input gives, until its end raises error 62 at a read with nothing typed.
std::vector<std::string> linesUntilTheEnd(LineReader& reader) {
    std::vector<std::string> lines;
    // The longest input here gives four lines, so ten rounds are enough, and a reader that never
    // raises the error fails the test instead of looping forever.
    for (int i = 0; i < 10; ++i) {
        try {
            lines.push_back(textOf(reader.readLine()));
        } catch (const RunError& e) {
            EXPECT_EQ(e.code, error::kInputPastEndOfFile);
            return lines;
        }
    }
    ADD_FAILURE() << "the end of the input raised no error";
    return lines;
}

TEST_F(LineReaderTest, ALastLineWithoutItsLineEndIsALineAndOnlyNothingTypedIsPastTheEnd) {
    struct Case {
        std::string input;
        std::vector<std::string> lines;
    };
    // What counts at the end of the input is the text left in the line, not the bytes that came.
    // After ab and Ctrl-U nothing is left and that read raises error 62; 12 and a Backspace leave
    // 1, which is returned before the next read raises it.
    const Case cases[] = {
        {"1\n-3\n2\nn", {"1", "-3", "2", "n"}},
        {"n", {"n"}},
        {"abc\x1d\x1d", {"abc"}},         // the caret moved left: the whole line still
        {"\t", {"        "}},             // tab blanks are characters
        {"12\x08", {"1"}},                // edited to the end
        {"1\r\n", {"1"}},                 // the line feed of a CR LF is no line
        {"1\n", {"1"}},
        {"1\r", {"1"}},
        {"", {}},
        {"1\nab\x15", {"1"}},             // typed and erased: nothing is left
        {"1\n\xfe", {"1"}},               // beeps and is dropped
        {"1\n\n", {"1", ""}},            // an empty line with its line end is a line
    };
    for (const Case& c : cases) {
        InputFixture g;
        LineReader r{g.rt};
        g.redirect(true, false);
        g.host.feedStandardInput(c.input);
        EXPECT_EQ(linesUntilTheEnd(r), c.lines) << ::testing::PrintToString(c.input);
        EXPECT_FALSE(g.rt.console.lineEntryMode());
    }
}

// The missing line end acts as the line end would have: the same screen, the same cursor.
TEST(LineReaderEnd, ALastLineWithoutItsLineEndEndsAsItsLineEndWould) {
    const auto entered = [](const std::string& input) {
        InputFixture g;
        LineReader r{g.rt};
        g.redirect(true, false);
        g.at(2, 1);
        g.host.feedStandardInput(input);
        const std::string line = textOf(r.readLine());
        return std::make_tuple(line, g.rowTrimmed(2), g.cursor());
    };
    for (const std::string input : {"abc\x1d\x1d", "abc", "\x01x\x1d"}) {
        const auto withoutEnd = entered(input);
        EXPECT_EQ(withoutEnd, entered(input + "\r")) << ::testing::PrintToString(input);
        // Two runs could agree and both show too little, so the row's length is checked too: each
        // byte except \x1d, which moves the caret left, fills one cell. "abc" with two of them is
        // 5 bytes less 2, or 3 cells.
        EXPECT_EQ(std::get<1>(withoutEnd).size(), input.size() - static_cast<std::size_t>(std::count(input.begin(), input.end(), '\x1d')));
    }
}

TEST_F(LineReaderTest, TheEndOfRedirectedInputWithNothingTypedRaisesError62WithTheCaretAtTheEnd) {
    f.redirect(true, false);
    f.at(2, 1);
    f.host.feedStandardInput("ab\x15");  // typed, then erased with Ctrl-U
    try {
        read();
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, error::kInputPastEndOfFile);
    }
    // The erased text must be gone from the screen and the caret back where the entry began when
    // the error is raised.
    EXPECT_EQ(f.rowTrimmed(2), "");
    EXPECT_EQ(f.cursor(), std::make_pair(2U, 1U));
    EXPECT_FALSE(f.rt.console.lineEntryMode());
}

TEST_F(LineReaderTest, OutputRedirectedEchoesOnTheScreenAndWritesTheLineAtEnter) {
    f.redirect(false, true);
    f.at(3, 1);
    f.host.typeText("4.5");
    f.host.typeKey(kEnter);
    read();
    EXPECT_EQ(f.rowTrimmed(3), "4.5");
    EXPECT_EQ(f.host.standardOutputText(), "4.5");
}

TEST_F(LineReaderTest, BothRedirectedShowNothingWhileEditing) {
    f.redirect(true, true);
    f.at(3, 1);
    f.host.feedStandardInput("4.5\r\n");
    read();
    // Redirecting the input as well takes the echo away: with only the output redirected, the same
    // text does appear on row 3.
    EXPECT_EQ(f.rowTrimmed(3), "");
    EXPECT_EQ(f.host.standardOutputText(), "4.5");
}

}  // namespace
}  // namespace rootfind::input
