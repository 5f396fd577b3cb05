/*
 * Drives a Printer over the in-memory page and checks where items land and when a line end is put
 * before one. Each test or case starts with a fresh PrinterFixture, sets the cursor or redirects
 * standard output, prints its items in order, then compares page cells or the captured output. The
 * column one item leaves decides whether the next still fits, so the order of the print calls is
 * part of what is tested.
 */
#include "output/Printer.h"

#include <gtest/gtest.h>

#include <string>

#include "OutputFixture.h"

namespace rootfind::output {
namespace {

using testing::PrinterFixture;
using testing::single;

TEST(Printer, RootsLinePutsABlankOnEachSideOfPositiveNumbers) {
    struct Case {
        float x1;
        float x2;
        const char* line;
    };
    // The first line is "X = ", " 2 ", "or " and " 1 " joined: a number brings its own blank
    // behind it, and a blank or the minus sign in front.
    const Case cases[] = {
        {2.0F, 1.0F, "X =  2 or  1 "},
        {-1.5F, 1.0F / 3.0F, "X = -1.5 or  .3333333 "},
    };
    for (const Case& c : cases) {
        PrinterFixture f;
        f.console.setCursor(11, 18);
        f.printer.printText("X = ", PrintEnd::Semicolon);
        f.printer.printNumber(single(c.x1), PrintEnd::Semicolon);
        f.printer.printText("or ", PrintEnd::Semicolon);
        f.printer.printNumber(single(c.x2), PrintEnd::NewLine);
        const std::string line = c.line;
        // Reads one cell past the expected line, so a stray character after the last blank would
        // fail.
        EXPECT_EQ(f.cells(11, 18, line.size() + 1), line + " ") << c.line;
        EXPECT_EQ(f.console.cursorRow(), 12);
        EXPECT_EQ(f.console.cursorColumn(), 1);
    }
}

TEST(Printer, ItemFitsWhenItEndsInTheLastColumn) {
    struct Case {
        float value;
        unsigned row;
        unsigned column;
    };
    // From column 75 six positions are left: " 1234 " ends in column 80, " 12345 " goes on.
    const Case cases[] = {{1234.0F, 5, 75}, {12345.0F, 6, 1}};
    for (const Case& c : cases) {
        PrinterFixture f;
        f.console.setCursor(5, 75);
        f.printer.printNumber(single(c.value), PrintEnd::Semicolon);
        std::string text = " ";
        text += std::to_string(static_cast<int>(c.value));
        text += ' ';
        EXPECT_EQ(f.cells(c.row, c.column, text.size()), text) << c.value;
        // For 1234 the row keeps 74 untouched cells, the sign's blank and four digits, 79 once the
        // trailing blank is trimmed. For 12345 row 5 must stay empty: an item is never split to
        // fill the row.
        EXPECT_EQ(f.rowText(5).size(), c.row == 5 ? 79U : 0U) << c.value;
    }
}

TEST(Printer, PendingWrapLeavesNoRoomButEndsTheLineOnce) {
    PrinterFixture f;
    f.console.setCursor(3, 1);
    f.printer.printText(std::string(80, 'x'), PrintEnd::Semicolon);
    // Column 81 means the row is full but the wrap is still to come, so the cursor stays on row 3.
    ASSERT_EQ(f.console.cursorColumn(), 81);

    f.printer.printText("", PrintEnd::Semicolon);  // length 0 fits anywhere
    EXPECT_EQ(f.console.cursorRow(), 3);
    EXPECT_EQ(f.console.cursorColumn(), 81);

    // Two characters find no room, so a line end comes first. If the pending wrap moved the cursor
    // as well, "ab" would land on row 5.
    f.printer.printText("ab", PrintEnd::Semicolon);
    EXPECT_EQ(f.rowText(4), "ab");
    EXPECT_EQ(f.console.cursorRow(), 4);
}

TEST(Printer, LongItemsStartALineUnlessTheLineIsEmpty) {
    struct Case {
        std::size_t length;
        unsigned startColumn;
        unsigned firstRow;  // where the item's first character lands
    };
    // A length cut to eight bits would turn 256 into 0, which fits anywhere; the case at column 2
    // would then start on row 2 instead of 3.
    const Case cases[] = {
        {81, 1, 2},    // longer than a line, from column 1: no line end, wraps at column 80
        {81, 5, 3},
        {256, 1, 2},
        {256, 2, 3},
        {255, 1, 2},
    };
    for (const Case& c : cases) {
        PrinterFixture f;
        f.console.setCursor(2, static_cast<std::uint8_t>(c.startColumn));
        f.printer.printText(std::string(c.length, 'y'), PrintEnd::Semicolon);
        const unsigned column = c.firstRow == 2 ? c.startColumn : 1;
        EXPECT_EQ(f.cells(c.firstRow, column, 1), "y") << c.length << " at " << c.startColumn;
        if (c.firstRow == 3) {
            EXPECT_EQ(f.rowText(2), "") << c.length << " at " << c.startColumn;
        }
    }
}

TEST(Printer, ShortItemThatDoesNotFitStartsTheNextRow) {
    PrinterFixture f;
    f.console.setCursor(7, 71);
    // Eleven characters from column 71 would need column 81, one too many.
    f.printer.printText("0123456789A", PrintEnd::Semicolon);
    EXPECT_EQ(f.rowText(7), "");
    EXPECT_EQ(f.rowText(8), "0123456789A");
}

TEST(Printer, NumberBlankIsWrittenBeforeTheLineEnds) {
    PrinterFixture f;
    f.host.setRedirected(platform::Handle::StandardOutput, true);
    f.printer.printText("X = ", PrintEnd::Semicolon);
    f.printer.printNumber(single(2.0F), PrintEnd::Semicolon);
    f.printer.printText("or ", PrintEnd::Semicolon);
    f.printer.printNumber(single(1.0F), PrintEnd::NewLine);
    EXPECT_EQ(f.host.standardOutputText(), "X =  2 or  1 \r\n");
}

TEST(Printer, RedirectedOutputUsesTheCountedColumn) {
    // The screen cursor does not move; the counted column alone decides the line end.
    PrinterFixture f;
    f.host.setRedirected(platform::Handle::StandardOutput, true);
    f.printer.printText(std::string(78, 'a'), PrintEnd::Semicolon);
    f.printer.printNumber(single(5.0F), PrintEnd::Semicolon);  // " 5 " needs 3, 2 left
    f.printer.printText("b", PrintEnd::NewLine);
    // The count restarts after the line end, so "b" follows " 5 " on the same line.
    EXPECT_EQ(f.host.standardOutputText(), std::string(78, 'a') + "\r\n 5 b\r\n");
    EXPECT_EQ(f.console.cursorRow(), 1);
    EXPECT_EQ(f.console.cursorColumn(), 1);
}

}  // namespace
}  // namespace rootfind::output
