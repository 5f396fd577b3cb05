/*
 * Pins down how the console places characters, moves its cursor, scrolls and writes to redirected
 * output. Each test builds its own ScreenFixture, drives the console through it and then reads
 * back cells, cursor or host. The rows above the last form a window that scrolls and clears, while
 * the last row stays apart and keeps its text. The console and the fixture's cell and rowText
 * count from 1, whereas VideoState's cursor and display().at count from 0.
 */
#include "screen/Console.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "errors/RunError.h"
#include "ScreenFixture.h"

namespace rootfind::screen {
namespace {

using testing::blanks;
using testing::ScreenFixture;

// The row count includes the last row, so the scrolling window is one row shorter.
struct Shape {
    std::uint8_t columns;
    std::uint8_t rows;
    platform::Adapter adapter;
};

// The rules hold for every geometry the display may be found in.
constexpr Shape kShapes[] = {
    {80, 25, platform::Adapter::Vga},
    {40, 25, platform::Adapter::Cga},
    {80, 43, platform::Adapter::Ega},
    {80, 50, platform::Adapter::Vga},
};

platform::VideoState videoOf(const Shape& s) {
    platform::VideoState v;
    // Modes 1 and 3 are the PC's colour text modes of 40 and 80 columns.
    v.mode = s.columns == 40 ? 1 : 3;
    v.columns = s.columns;
    v.rows = s.rows;
    v.adapter = s.adapter;
    return v;
}

// After exactly 80 characters the cursor stands at column 81 of the same row, a place past the
// edge, and only the next character moves on to the following row. Wrapping at once would make a
// line end after a full row leave an empty row.
TEST(Console, FullRowLeavesPendingWrapUntilTheNextCharacter) {
    for (const Shape& shape : kShapes) {
        ScreenFixture f(videoOf(shape));
        const std::string row(shape.columns, 'x');
        f.console.setCursor(3, 1);
        f.put(row);
        EXPECT_EQ(f.console.cursorRow(), 3) << int{shape.columns};
        EXPECT_EQ(f.console.cursorColumn(), shape.columns + 1);
        EXPECT_EQ(f.console.outputColumn(), shape.columns);

        f.put("y");
        EXPECT_EQ(f.cell(4, 1).code, 'y');
        EXPECT_EQ(f.console.cursorRow(), 4);
        EXPECT_EQ(f.console.cursorColumn(), 2);

        // A line end after a full row moves down one row only.
        f.console.setCursor(6, 1);
        f.put(row);
        f.console.endLine();
        EXPECT_EQ(f.console.cursorRow(), 7);
        EXPECT_EQ(f.console.cursorColumn(), 1);
    }
}

// With 25 rows, a line end on row 25 scrolls rows 1 to 24: the text of row 24 moves to 23, row 24
// becomes blank in the current attribute, and the cursor lands there instead of below the page.
TEST(Console, LineEndOnLastRowScrollsTheWindowOnly) {
    for (const Shape& shape : kShapes) {
        ScreenFixture f(videoOf(shape));
        const std::uint8_t last = shape.rows;
        f.console.setColours(1, 2, 0x21);
        f.console.setCursor(static_cast<std::uint8_t>(last - 1), 1);
        f.put("bottom of window");
        f.console.setCursor(last, 1);
        f.put("last row");
        f.console.endLine();

        EXPECT_EQ(f.console.cursorRow(), last - 1) << int{last};
        EXPECT_EQ(f.console.cursorColumn(), 1);
        EXPECT_EQ(f.rowText(last - 2U).substr(0, 16), "bottom of window");
        EXPECT_EQ(f.rowText(last - 1U), blanks(shape.columns));
        EXPECT_EQ(f.cell(last - 1U, 1).attribute, 0x21);
        EXPECT_EQ(f.rowText(last).substr(0, 8), "last row");
    }
}

// Six characters fit in columns 75 to 80. The wrap then scrolls the window, so "old 24" goes up to
// row 23 and the other four start row 24, leaving the cursor in column 5.
TEST(Console, TextOnLastRowRunningPastTheEdgeContinuesOnTheWindowBottom) {
    ScreenFixture f;
    f.console.setCursor(24, 1);
    f.put("old 24");
    f.console.setCursor(25, 75);
    f.put("0123456789");
    EXPECT_EQ(f.rowText(25).substr(74), "012345");
    EXPECT_EQ(f.rowText(24).substr(0, 4), "6789");
    EXPECT_EQ(f.rowText(23).substr(0, 6), "old 24");
    EXPECT_EQ(f.console.cursorRow(), 24);
    EXPECT_EQ(f.console.cursorColumn(), 5);

    // Every further wrap scrolls again.
    f.put(std::string(80, 'z'));
    // From column 5, 76 of the 80 characters fill row 24; the remaining four cause another scroll
    // and start the new row.
    EXPECT_EQ(f.rowText(23).substr(0, 4), "6789");
    EXPECT_EQ(f.rowText(24).substr(0, 4), "zzzz");
}

// Stops lie eight columns apart, at 9, 17 and so on. From column 80 a single space fills the row
// and leaves the cursor at 81, the pending wrap, not on the next row.
TEST(Console, TabWritesSpacesToTheNextStop) {
    struct Case {
        std::uint8_t column;
        std::uint8_t expected;
    };
    for (const Case c : {Case{1, 9}, Case{8, 9}, Case{9, 17}, Case{80, 81}}) {
        ScreenFixture f;
        f.console.setCursor(2, 1);
        // Writing one dot fewer than the column number brings the cursor to the column under test.
        f.put(std::string(c.column - 1U, '.'));
        f.console.putChar(9);
        EXPECT_EQ(f.console.cursorColumn(), c.expected) << "from column " << int{c.column};
        EXPECT_EQ(f.rowText(2).substr(c.column - 1U, c.expected - c.column), blanks(c.expected - c.column));
    }
}

TEST(Console, BellNeitherMovesNorWrites) {
    ScreenFixture f;
    f.console.setCursor(5, 7);
    const std::vector<platform::Cell> before = f.pc.display().cells;
    f.console.putChar(7);
    EXPECT_EQ(f.host.bells(), 1);
    EXPECT_EQ(f.console.cursorColumn(), 7);
    EXPECT_EQ(f.pc.display().cells, before);
}

TEST(Console, FormFeedClearsTheWindowButNotTheLastRow) {
    ScreenFixture f;
    f.console.setCursor(10, 1);
    f.put("window");
    f.console.setCursor(25, 1);
    f.put("key line");
    // The cursor is on the last row here, yet the code clears the window and sends the cursor to
    // its top.
    f.console.putChar(12);
    EXPECT_EQ(f.rowText(10), blanks(80));
    EXPECT_EQ(f.rowText(25).substr(0, 8), "key line");
    EXPECT_EQ(f.console.cursorRow(), 1);
    EXPECT_EQ(f.console.cursorColumn(), 1);
}

TEST(Console, CursorMovesStayInsideTheWindow) {
    struct Case {
        std::uint8_t row, column, code, expectedRow, expectedColumn;
    };
    // Codes 28 to 31 move right, left, up and down, and 11 goes to the top corner. Right and left
    // cross from row to row inside the window but stop at its two ends. On row 25 they stay within
    // that row, and up and down do nothing.
    const Case cases[] = {
        {5, 80, 28, 6, 1},   {24, 80, 28, 24, 80}, {25, 10, 28, 25, 11}, {25, 80, 28, 25, 80},
        {5, 1, 29, 4, 80},   {1, 1, 29, 1, 1},     {25, 1, 29, 25, 1},   {5, 3, 30, 4, 3},
        {1, 3, 30, 1, 3},    {25, 3, 30, 25, 3},   {5, 3, 31, 6, 3},     {24, 3, 31, 24, 3},
        {25, 3, 31, 25, 3},  {12, 40, 11, 1, 1},
    };
    for (const Case& c : cases) {
        ScreenFixture f;
        f.console.setCursor(c.row, c.column);
        f.console.putChar(c.code);
        EXPECT_EQ(f.console.cursorRow(), c.expectedRow) << "code " << int{c.code} << " at " << int{c.row} << "," << int{c.column};
        EXPECT_EQ(f.console.cursorColumn(), c.expectedColumn) << "code " << int{c.code} << " at " << int{c.row} << "," << int{c.column};
    }
}

// In this mode a control code shows as a glyph, and acts only when 255 comes before it. The steps
// below build on each other's cursor position, so their order matters.
TEST(Console, LineEntryModeShowsGlyphsAndTakesThe255Prefix) {
    ScreenFixture f;
    f.console.setCursor(3, 1);
    f.console.setLineEntryMode(true);
    f.put("a\x0A\x07");
    EXPECT_EQ(f.rowText(3).substr(0, 3), "a\x0A\x07");
    EXPECT_EQ(f.host.bells(), 0);
    EXPECT_EQ(f.console.cursorColumn(), 4);

    f.put("\xFF\x08");  // step back one column and blank it
    EXPECT_EQ(f.console.cursorColumn(), 3);
    EXPECT_EQ(f.cell(3, 3).code, ' ');

    // The glyph lands in column 3, which the step back has just blanked, and moves the cursor on
    // to 4 again.
    f.put("\xFF\xFF");  // a second 255 shows glyph 255
    EXPECT_EQ(f.cell(3, 3).code, 0xFF);
    EXPECT_EQ(f.console.cursorColumn(), 4);

    f.put("\xFF\x1D");  // a control action after the prefix
    EXPECT_EQ(f.console.cursorColumn(), 3);

    EXPECT_FALSE(f.console.keyLineShown());
    f.put("\xFF\x15");
    EXPECT_TRUE(f.console.keyLineShown());

    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // escape. Glyph 255 in column 3 must survive, since neither the prefix nor the letter is
    // written.
    f.put("\xFF" "A");  // any other code after the prefix does nothing
    EXPECT_EQ(f.console.cursorColumn(), 3);
    EXPECT_EQ(f.cell(3, 3).code, 0xFF);

    f.console.setCursor(3, 1);
    f.put("\xFF\x08");  // in column 1 the cell is blanked where it is
    EXPECT_EQ(f.console.cursorColumn(), 1);
    EXPECT_EQ(f.cell(3, 1).code, ' ');
}

TEST(Console, RedirectedOutputTranslatesLineEndsAndCountsTheColumn) {
    ScreenFixture f;
    f.host.setRedirected(platform::Handle::StandardOutput, true);
    f.put("AB");
    EXPECT_EQ(f.console.outputColumn(), 2U);
    // The length is given because the text holds a zero byte; the seventh character is the
    // literal's own closing zero. CR and LF each come out as a full CR LF pair, and both zeros are
    // dropped.
    f.put(std::string_view("\x0D\x0A" "C\x00" "D\x0B", 7));
    EXPECT_EQ(f.host.standardOutputText(), std::string_view("AB\r\n\r\nCD\x0B"));
    // Code 11 is passed through but sets the count back to 0, although C and D came after the last
    // line end.
    EXPECT_EQ(f.console.outputColumn(), 0U);
    f.console.putText(std::string_view("X =  2 or  1 "));
    f.console.endLine();
    // The nine bytes skipped are the ones checked above.
    EXPECT_EQ(f.host.standardOutputText().substr(9), "X =  2 or  1 \r\n");
    // The screen was never touched.
    EXPECT_FALSE(f.console.screenUsed());
}

// Holds putText to the same cells and cursor as the fixture's put, over random texts of up to 119
// characters mixed with control codes. The fixed seed repeats the same trials on each run, so a
// reported trial number can be found again.
TEST(Console, PutTextMatchesPutCharByteForByte) {
    std::mt19937 random(7);
    const std::string alphabet = std::string("abcXYZ 0123456789") + "\x07\x09\x0A\x0B\x0D\x1C\x1D\x1E\x1F\x08\x01";
    for (int trial = 0; trial < 500; ++trial) {
        ScreenFixture whole;
        ScreenFixture single;
        const auto row = static_cast<std::uint8_t>(1 + random() % 25);
        // Column 81 is included on purpose: it starts the text with a wrap already pending.
        const auto column = static_cast<std::uint8_t>(1 + random() % 81);
        std::string text(random() % 120, ' ');
        for (char& ch : text) ch = alphabet[random() % alphabet.size()];
        whole.console.setCursor(row, column);
        single.console.setCursor(row, column);
        whole.console.putText(text);
        single.put(text);
        ASSERT_EQ(whole.pc.display().cells, single.pc.display().cells) << "trial " << trial;
        ASSERT_EQ(whole.console.cursorRow(), single.console.cursorRow()) << "trial " << trial;
        ASSERT_EQ(whole.console.cursorColumn(), single.console.cursorColumn()) << "trial " << trial;
    }
}

// The failure the host reports must surface as a RunError with the matching code, not be lost in
// the write. FAIL covers the case where nothing is thrown.
TEST(Console, DeviceErrorOnRedirectedOutputRaisesItsRunError) {
    ScreenFixture f;
    f.host.setRedirected(platform::Handle::StandardOutput, true);
    f.host.failNextWrite({platform::DeviceError::OutOfPaper, false});
    try {
        f.put("x");
        FAIL() << "no error raised";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, error::kOutOfPaper);
    }
}

TEST(Console, StartOnTheLastRowScrollsBeforeTheFirstOutput) {
    platform::VideoState video;
    // Counted from 0, so this is row 25, column 6 for the console.
    video.cursorRow = 24;
    video.cursorColumn = 5;
    ScreenFixture f(video);
    f.pc.display().at(24, 0).code = 'P';  // a shell prompt on the last row
    f.pc.display().at(23, 0).code = 'Q';
    // The console already answers with row 24, where output will go, though the display has not
    // been scrolled yet.
    EXPECT_EQ(f.console.cursorRow(), 24);
    EXPECT_EQ(f.pc.display().at(23, 0).code, 'Q');  // nothing happens before the first use
    f.put("x");
    // The window has moved up by one, taking Q from row 24 to 23. The new character keeps its
    // starting column, 6, and the last row keeps its prompt.
    EXPECT_EQ(f.cell(23, 1).code, 'Q');
    EXPECT_EQ(f.cell(24, 6).code, 'x');
    EXPECT_EQ(f.cell(25, 1).code, 'P');
}

// 28 rows is not a geometry the console accepts. It reports 25 rows and a cursor in the top corner
// before any output, and after the first character the display itself has 25 rows too.
TEST(Console, UnsupportedGeometryIsReplacedAtFirstUse) {
    platform::VideoState video;
    video.rows = 28;
    video.cursorRow = 20;
    video.cursorColumn = 9;
    ScreenFixture f(video);
    EXPECT_EQ(f.console.geometry().lastRow, 25);
    EXPECT_EQ(f.console.cursorRow(), 1);
    EXPECT_EQ(f.console.cursorColumn(), 1);
    f.pc.display().at(0, 0).code = 'g';
    f.put("x");
    EXPECT_EQ(f.pc.display().rows, 25);
    EXPECT_EQ(f.cell(1, 1).code, 'x');
    EXPECT_EQ(f.cell(1, 2).code, ' ');
}

}  // namespace
}  // namespace rootfind::screen
