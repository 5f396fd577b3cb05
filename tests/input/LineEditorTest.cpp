// The line editor's policy as a table: the state and one key in, the new state and the screen
// work out. The display of that work is tested on the screen in LineReaderTest.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "input/LineEditor.h"
#include "LineText.h"

namespace rootfind::input {
namespace {

// Feeds hand-built editor states to editStep and checks the new line, caret and mode together with
// the list of effects, without a screen. Typed characters first collect in a group, typeAhead, and
// enter the line when the group is full, when another edit needs them there, or through
// insertTypeAhead. When editStep or endOfInput leaves eventTaken false, it has spent the step on
// the waiting group and must be called again with the same input. The group obeys insert or
// overwrite mode and goes in whole or not at all.
EditorState stateOf(std::string_view text, std::size_t caret, bool insertMode = false) {
    EditorState state;
    // The copy writes no terminator; the zero after the text has to come from the fresh
    // EditorState, and expectTerminated checks for it after the edit.
    std::copy(text.begin(), text.end(), state.line.bytes.begin());
    state.line.lineLength = text.size();
    state.line.caret = caret;
    state.insertMode = insertMode;
    return state;
}

using testing::textOf;

// Sums the effects over each step that one event needs, so a beep caused by inserting the waiting
// group is counted with the key that forced it in.
struct StepTrace {
    int beeps = 0;
    int keyLineToggles = 0;
    bool entered = false;
    bool broke = false;
    int redraws = 0;
};

// Gives the event until it is taken (a waiting group may have to go in first).
StepTrace give(EditorState& state, KeyEvent event) {
    StepTrace trace;
    // Declared outside the loop because the loop condition reads it.
    Effects effects;
    do {
        // The same event is offered again as long as the step before did not take it; dropping the
        // repeat would lose the key.
        effects = editStep(state, event);
        for (const Effect& e : effects.all()) {
            // The comparison adds 1 or 0, so the counts rise once for each matching effect.
            trace.beeps += e.kind == Effect::Kind::Beep;
            trace.keyLineToggles += e.kind == Effect::Kind::ToggleKeyLine;
            trace.entered |= e.kind == Effect::Kind::Enter;
            trace.broke |= e.kind == Effect::Kind::Break;
            trace.redraws += e.kind == Effect::Kind::Redraw;
        }
    } while (!effects.eventTaken);
    return trace;
}

constexpr KeyEvent editKey(std::uint8_t code) { return {KeyKind::Edit, code}; }

// The rules that hold after an edit: the length is within the maximum, the caret is at most one
// past the last character, and a zero byte follows the text. The buffer therefore needs one byte
// more than the longest line.
void expectTerminated(const LineBuffer& line) {
    EXPECT_LE(line.lineLength, kMaxLineLength);
    EXPECT_LE(line.caret, line.lineLength);
    EXPECT_EQ(line.bytes[line.lineLength], 0);
}

// Moves and erasures switch insert mode off, while Backspace, Del, Tab and the keys that beep or
// do nothing leave it alone.
TEST(LineEditor, EditTableFromEveryKindOfState) {
    struct Case {
        const char* context;
        std::string_view text;
        std::size_t caret;
        bool insert;
        KeyEvent key;
        std::string_view expectedText;
        std::size_t expectedCaret;
        bool expectedInsert;
        int beeps;
    };
    // Tab fills up to the next multiple of 8, counted from the caret index: from 5 it types 3
    // blanks, from 9 it types 7 and ends at 16. In overwrite mode the blanks replace what is
    // there, so a tab at 0 wipes "abc". Word moves stop only at letters and digits, so "ab_cd" has
    // two words, the second starting at 3. Special codes up to 2Bh, F12, are silent; from 2Ch they
    // beep.
    const Case cases[] = {
        {"word left inside a word goes to its start", "abc def", 5, false, editKey(edit::kWordLeft), "abc def", 4, false, 0},
        {"word left from a word's start goes to the previous word", "abc def", 4, false, editKey(edit::kWordLeft), "abc def", 0, false, 0},
        {"an underscore separates words", "ab_cd", 5, false, editKey(edit::kWordLeft), "ab_cd", 3, false, 0},
        {"punctuation separates words", "x+y", 2, false, editKey(edit::kWordLeft), "x+y", 0, false, 0},
        {"word left at index 0 stays", "abc", 0, true, editKey(edit::kWordLeft), "abc", 0, false, 0},
        {"word right goes to the next word's start", "abc  def", 1, false, editKey(edit::kWordRight), "abc  def", 5, false, 0},
        {"word right over an underscore", "ab_cd", 0, false, editKey(edit::kWordRight), "ab_cd", 3, false, 0},
        {"word right in the last word goes to the end", "abc def", 5, true, editKey(edit::kWordRight), "abc def", 7, false, 0},
        {"Ctrl-E erases from the caret to the end", "abcdef", 2, true, editKey(edit::kEraseToEnd), "ab", 2, false, 0},
        {"Ctrl-J does nothing but leave insert mode", "abc", 1, true, editKey(edit::kLineFeed), "abc", 1, false, 0},
        {"Home", "abc", 2, true, editKey(edit::kHome), "abc", 0, false, 0},
        {"End", "abc", 1, true, editKey(edit::kEnd), "abc", 3, false, 0},
        {"Esc erases the whole line", "abc", 2, true, editKey(edit::kEraseLine), "", 0, false, 0},
        {"Right inside the line", "abc", 1, true, editKey(edit::kRight), "abc", 2, false, 0},
        {"Left inside the line", "abc", 1, true, editKey(edit::kLeft), "abc", 0, false, 0},
        {"Left at index 0 does nothing", "abc", 0, false, editKey(edit::kLeft), "abc", 0, false, 0},
        {"Backspace deletes before the caret", "abc", 2, true, editKey(edit::kBackspace), "ac", 1, true, 0},
        {"Backspace at index 0 deletes under the caret", "abc", 0, false, editKey(edit::kBackspace), "bc", 0, false, 0},
        {"Backspace on an empty line", "", 0, false, editKey(edit::kBackspace), "", 0, false, 0},
        {"Tab at index 5 types 3 blanks", "abcde", 5, false, editKey(edit::kTab), "abcde   ", 8, false, 0},
        {"Tab at index 0 overwrites 8 cells", "abc", 0, false, editKey(edit::kTab), "        ", 8, false, 0},
        {"Tab in insert mode inserts and keeps the mode", "ab", 0, true, editKey(edit::kTab), "        ab", 8, true, 0},
        {"Tab counts from the caret index", "abcdefghij", 9, false, editKey(edit::kTab), "abcdefghi       ", 16, false, 0},
        {"Ins switches insert mode on", "abc", 1, false, editKey(edit::kInsert), "abc", 1, true, 0},
        {"Ins switches insert mode off", "abc", 1, true, editKey(edit::kInsert), "abc", 1, false, 0},
        {"Del deletes under the caret and keeps the mode", "abc", 1, true, editKey(edit::kDelete), "ac", 1, true, 0},
        {"Del at the end does nothing", "abc", 3, false, editKey(edit::kDelete), "abc", 3, false, 0},
        {"Ctrl-G beeps", "abc", 1, true, editKey(edit::kBell), "abc", 1, true, 1},
        {"Ctrl-L and Ctrl-Home beep", "abc", 1, false, editKey(edit::kCtrlHome), "abc", 1, false, 1},
        {"Ctrl-PgDn beeps", "abc", 1, false, editKey(edit::kCtrlPgDn), "abc", 1, false, 1},
        {"Up beeps", "abc", 1, false, editKey(edit::kUp), "abc", 1, false, 1},
        {"Down beeps", "abc", 1, true, editKey(edit::kDown), "abc", 1, true, 1},
        {"F1 does nothing", "abc", 1, true, {KeyKind::Special, 0x20}, "abc", 1, true, 0},
        {"F12 does nothing", "abc", 1, false, {KeyKind::Special, 0x2B}, "abc", 1, false, 0},
        {"Shift-F11 beeps", "abc", 1, false, {KeyKind::Special, 0x2C}, "abc", 1, false, 1},
        {"Alt-A beeps", "abc", 1, false, {KeyKind::Special, 0x41}, "abc", 1, false, 1},
        {"a refused key beeps", "abc", 1, true, {KeyKind::Refused, 0}, "abc", 1, true, 1},
    };
    for (const Case& c : cases) {
        EditorState state = stateOf(c.text, c.caret, c.insert);
        // No insertTypeAhead follows, so a tab's blanks must be in the line already, unlike typed
        // characters, which would still be waiting.
        const StepTrace trace = give(state, c.key);
        EXPECT_EQ(textOf(state.line), c.expectedText) << c.context;
        EXPECT_EQ(state.line.caret, c.expectedCaret) << c.context;
        EXPECT_EQ(state.insertMode, c.expectedInsert) << c.context;
        EXPECT_EQ(trace.beeps, c.beeps) << c.context;
        // Only Enter and Break may end the entry, and neither is in this table.
        EXPECT_FALSE(trace.entered || trace.broke) << c.context;
        expectTerminated(state.line);
    }
}

TEST(LineEditor, EnterAndBreakMoveTheCaretToTheEndFirst) {
    EditorState state = stateOf("abc", 1, true);
    Effects effects = editStep(state, editKey(edit::kEnter));
    // Stops the test on a wrong count, since the items are read by index below.
    ASSERT_EQ(effects.count, 3U);
    EXPECT_EQ(effects.items[0].kind, Effect::Kind::MarkPosition);
    // The change says that no character differs and that the caret was at 1 in a line of 3, which
    // is enough for the display to move the cursor to the end.
    EXPECT_EQ(effects.items[1], (Effect{Effect::Kind::Redraw, Change{Change::kNothingChanged, 1, 3}}));
    EXPECT_EQ(effects.items[2].kind, Effect::Kind::Enter);
    EXPECT_EQ(state.line.caret, 3U);
    EXPECT_FALSE(state.insertMode);

    state = stateOf("abc", 0);
    effects = editStep(state, editKey(edit::kBreak));
    // Break has no MarkPosition; the caret move comes first and the Break last, so the cursor is
    // at the line's end when the entry is given up.
    ASSERT_EQ(effects.count, 2U);
    EXPECT_EQ(effects.items[1].kind, Effect::Kind::Break);
    EXPECT_EQ(state.line.caret, 3U);
}

// The switch is a request to the caller: the editor draws nothing for it and, unlike for a move,
// keeps insert mode on.
TEST(LineEditor, CtrlTOnlyAsksForTheKeyLineSwitch) {
    EditorState state = stateOf("abc", 1, true);
    const StepTrace trace = give(state, editKey(edit::kKeyLine));
    EXPECT_EQ(trace.keyLineToggles, 1);
    EXPECT_EQ(trace.redraws, 0);
    EXPECT_TRUE(state.insertMode);
}

// Each change tells the display where the line changed and where the caret and the end were.
TEST(LineEditor, ChangesRecordFirstIndexOldCaretAndOldLength) {
    struct Case {
        const char* context;
        std::string_view text;
        std::size_t caret;
        KeyEvent key;
        Change expected;
    };
    // A change holds the first altered index, the old caret and the old length. Backspace at 2 in
    // "abcd" removes index 1 and gives {1, 2, 4}. The tab gives the old length 2 although the line
    // is 8 long afterwards, so the display can tell how far the old text reached.
    const Case cases[] = {
        {"backspace", "abcd", 2, editKey(edit::kBackspace), {1, 2, 4}},
        {"delete", "abcd", 2, editKey(edit::kDelete), {2, 2, 4}},
        {"erase line", "abcd", 2, editKey(edit::kEraseLine), {0, 2, 4}},
        {"erase to end", "abcd", 1, editKey(edit::kEraseToEnd), {1, 1, 4}},
        {"tab", "ab", 2, editKey(edit::kTab), {2, 2, 2}},
        {"home", "abcd", 3, editKey(edit::kHome), {Change::kNothingChanged, 3, 4}},
    };
    for (const Case& c : cases) {
        EditorState state = stateOf(c.text, c.caret);
        // One call to editStep is enough because no group is waiting, so the event is taken at
        // once.
        const Effects effects = editStep(state, c.key);
        ASSERT_EQ(effects.count, 1U) << c.context;
        EXPECT_EQ(effects.items[0].change, c.expected) << c.context;
    }
}

TEST(LineEditor, TypedCharactersWaitAsOneGroupOfAtMostSixteen) {
    EditorState state;
    beginEntry(state);
    // Sixteen characters fill the group without touching the line, whose length stays 0.
    for (char ch : std::string_view("0123456789abcdef")) give(state, {KeyKind::Char, static_cast<std::uint8_t>(ch)});
    EXPECT_EQ(state.line.lineLength, 0U);
    EXPECT_TRUE(state.typeAhead.full());

    // The 17th character finds the group full: the group goes in on a step of its own first.
    const Effects first = editStep(state, {KeyKind::Char, 'g'});
    EXPECT_FALSE(first.eventTaken);
    EXPECT_EQ(textOf(state.line), "0123456789abcdef");
    const Effects second = editStep(state, {KeyKind::Char, 'g'});
    EXPECT_TRUE(second.eventTaken);
    EXPECT_EQ(state.typeAhead.count, 1U);
    // Puts in the single waiting 'g' with one effect, so a burst costs one screen update and not
    // one per character.
    EXPECT_EQ(insertTypeAhead(state).count, 1U);
    EXPECT_EQ(textOf(state.line), "0123456789abcdefg");
    // One group went in because it was full, the other through insertTypeAhead.
    EXPECT_EQ(state.groupsInserted, 2U);
}

TEST(LineEditor, GroupsInsertOrOverwriteByTheMode) {
    struct Case {
        const char* context;
        std::string_view text;
        std::size_t caret;
        bool insert;
        std::string_view group;
        std::string_view expectedText;
        std::size_t expectedCaret;
    };
    // At caret 1 in "abcd", overwriting with "XY" replaces b and c and gives "aXYd" with the caret
    // at 3. Past the end, overwriting lengthens the line: "XYZ" at 3 replaces d and adds two
    // characters.
    const Case cases[] = {
        {"insert in the middle", "abcd", 2, true, "XY", "abXYcd", 4},
        {"overwrite in the middle", "abcd", 1, false, "XY", "aXYd", 3},
        {"overwrite runs past the end", "abcd", 3, false, "XYZ", "abcXYZ", 6},
        {"control glyphs and 255 are stored", "", 0, false, "\x01\x10\x1a\xff", "\x01\x10\x1a\xff", 4},
    };
    for (const Case& c : cases) {
        EditorState state = stateOf(c.text, c.caret, c.insert);
        // The cast keeps FFh as 255 where char is signed. At most four characters are given, so
        // they all wait in the group until insertTypeAhead.
        for (char ch : c.group) give(state, {KeyKind::Char, static_cast<std::uint8_t>(ch)});
        insertTypeAhead(state);
        EXPECT_EQ(textOf(state.line), c.expectedText) << c.context;
        EXPECT_EQ(state.line.caret, c.expectedCaret) << c.context;
        expectTerminated(state.line);
    }
}

// The limit is 255 characters. Ten characters at the end of 250 would make 260, and none of them
// goes in, not even the five that would fit.
TEST(LineEditor, AGroupThatDoesNotFitIsRefusedWholeWithOneBeep) {
    struct Case {
        const char* context;
        std::size_t length;
        std::size_t caret;
        bool insert;
        KeyEvent key;  // a Char joins the group, an Edit key is given after it
        std::size_t groupLength;
        std::size_t expectedLength;
        int beeps;
    };
    // What counts is the length that would result. Overwriting 16 cells at index 10 adds nothing,
    // so a full line accepts it, while inserting one character does not fit. The tab at 250 needs
    // 6 blanks to reach 256, one too many.
    const Case cases[] = {
        {"250 typed, a burst of 10", 250, 250, false, {}, 10, 250, 1},
        {"255 typed, one more", 255, 255, false, {}, 1, 255, 1},
        {"254 typed, one more fits", 254, 254, false, {}, 1, 255, 0},
        {"overwriting inside a full line fits", 255, 10, false, {}, 16, 255, 0},
        {"inserting inside a full line", 255, 10, true, {}, 1, 255, 1},
        {"tab on a nearly full line", 250, 250, false, editKey(edit::kTab), 0, 250, 1},
        {"Right at the end of a full line", 255, 255, false, editKey(edit::kRight), 0, 255, 1},
    };
    for (const Case& c : cases) {
        // The temporary string lives until the end of this statement, which is long enough because
        // stateOf copies its bytes.
        EditorState state = stateOf(std::string(c.length, 'x'), c.caret, c.insert);
        int beeps = 0;
        for (std::size_t i = 0; i < c.groupLength; ++i) beeps += give(state, {KeyKind::Char, 'y'}).beeps;
        // The rows with {} rely on a default KeyEvent not being an Edit event, so no key is given
        // for them.
        if (c.key.kind == KeyKind::Edit) beeps += give(state, c.key).beeps;
        const Effects last = insertTypeAhead(state);
        // A group of up to 16 characters is not tested for room until it is inserted, so its beep
        // appears here and not while typing.
        for (const Effect& e : last.all()) beeps += e.kind == Effect::Kind::Beep;
        EXPECT_EQ(state.line.lineLength, c.expectedLength) << c.context;
        EXPECT_EQ(beeps, c.beeps) << c.context;
        // A refused group is thrown away. Were it kept, each later attempt would fail and beep
        // again.
        EXPECT_TRUE(state.typeAhead.empty()) << c.context;
        expectTerminated(state.line);
    }
}

// At the end of the line Right leaves insert mode and puts a blank into the group rather than into
// the line. The 'c' joins it, and " c" goes in as one group.
TEST(LineEditor, RightAtTheEndTypesABlankThroughTheGroup) {
    EditorState state = stateOf("ab", 2, true);
    give(state, editKey(edit::kRight));
    EXPECT_EQ(state.typeAhead.count, 1U);
    EXPECT_FALSE(state.insertMode);
    give(state, {KeyKind::Char, 'c'});
    insertTypeAhead(state);
    EXPECT_EQ(textOf(state.line), "ab c");
}

// The first call inserts the waiting group: 'X' overwrites 'a' and the caret is at 1. The second
// call finds no group, moves the caret to the end and reports the event as taken.
TEST(LineEditor, EndOfInputInsertsTheGroupThenMovesToTheEnd) {
    EditorState state = stateOf("abc", 0);
    give(state, {KeyKind::Char, 'X'});
    Effects effects = endOfInput(state);
    EXPECT_FALSE(effects.eventTaken);
    effects = endOfInput(state);
    EXPECT_TRUE(effects.eventTaken);
    EXPECT_EQ(textOf(state.line), "Xbc");
    EXPECT_EQ(state.line.caret, 3U);
}

// Ten digits and two times 26 letters make 62. Checking the total over all 256 byte values shows
// that accented letters such as 84h do not count either.
TEST(IsWordChar, DigitsAndAsciiLettersOnly) {
    int count = 0;
    for (int c = 0; c < 256; ++c) count += isWordChar(static_cast<std::uint8_t>(c));
    EXPECT_EQ(count, 62);
    EXPECT_FALSE(isWordChar('_'));
    EXPECT_FALSE(isWordChar(0x84));
}

}  // namespace
}  // namespace rootfind::input
