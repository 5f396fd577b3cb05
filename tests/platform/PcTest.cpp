#include "platform/Pc.h"

#include <gtest/gtest.h>

#include <string>

#include "../common/PageText.h"
#include "platform/HeadlessHost.h"

namespace rootfind::platform {
namespace {

// Rows here count from 0, as the firmware counts them.
std::string rowText(const Display& d, unsigned row) { return test::rowText(d, row + 1); }

void consoleOut(Pc& pc, std::string_view text) {
    for (char ch : text) pc.directConsoleOutput(static_cast<std::uint8_t>(ch));
}

TEST(DirectConsoleOutput, TeletypeWritesAtTheCursorInTheCellsOwnColours) {
    HeadlessHost host;
    Pc pc(host);
    Display& d = pc.display();
    d.at(3, 0).attribute = 0x21;
    d.at(3, 1).attribute = 0x4E;
    pc.setCursorPosition(3, 0);
    consoleOut(pc, "ab\r\nc\a");
    EXPECT_EQ(d.at(3, 0), (Cell{'a', 0x21}));
    EXPECT_EQ(d.at(3, 1), (Cell{'b', 0x4E}));
    EXPECT_EQ(d.at(4, 0).code, 'c');
    EXPECT_EQ(d.cursorRow, 4);
    EXPECT_EQ(d.cursorColumn, 1);
    EXPECT_EQ(host.bells(), 1);
}

TEST(DirectConsoleOutput, LineFeedOnTheLastRowScrollsTheWholeDisplay) {
    HeadlessHost host;
    Pc pc(host);
    Display& d = pc.display();
    d.at(0, 0).code = 'T';
    d.at(24, 0).code = 'L';
    pc.setCursorPosition(24, 5);
    consoleOut(pc, "\n");
    EXPECT_EQ(d.cursorRow, 24);
    EXPECT_EQ(d.cursorColumn, 5);
    EXPECT_EQ(rowText(d, 23)[0], 'L');
    EXPECT_EQ(rowText(d, 24), std::string(80, ' '));
    EXPECT_NE(rowText(d, 0)[0], 'T');

    // Writing past the last column wraps to the next row the same way.
    pc.setCursorPosition(24, 78);
    consoleOut(pc, "xyz");
    EXPECT_EQ(rowText(d, 23).substr(78), "xy");
    EXPECT_EQ(d.at(24, 0).code, 'z');
}

TEST(DirectConsoleOutput, GoesToRedirectedStandardOutputUnchanged) {
    HeadlessHost host;
    host.setRedirected(Handle::StandardOutput, true);
    Pc pc(host);
    consoleOut(pc, "Overflow\r\n\a");
    EXPECT_EQ(host.standardOutputText(), "Overflow\r\n\a");
    EXPECT_EQ(host.bells(), 0);
}

TEST(ScrollUp, MovesOnlyTheRegionAndBlanksTheNewRows) {
    HeadlessHost host;
    Pc pc(host);
    Display& d = pc.display();
    for (unsigned r = 0; r < 25; ++r) d.row(r)[0].code = static_cast<std::uint8_t>('A' + r);
    pc.scrollUp(2, 0x17, Region{1, 0, 23, 79});
    EXPECT_EQ(d.at(0, 0).code, 'A');
    EXPECT_EQ(d.at(1, 0).code, 'D');
    EXPECT_EQ(d.at(21, 0).code, 'X');
    EXPECT_EQ(d.at(22, 0), (Cell{' ', 0x17}));
    EXPECT_EQ(d.at(23, 0), (Cell{' ', 0x17}));
    EXPECT_EQ(d.at(24, 0).code, 'Y');

    pc.scrollUp(0, 0x21, Region{0, 0, 23, 79});  // 0 rows: the region is blanked
    EXPECT_EQ(d.at(0, 0), (Cell{' ', 0x21}));
    EXPECT_EQ(d.at(24, 0).code, 'Y');
}

TEST(Keyboard, FlushAndReadWaitsForAKeyThatGivesACharacter) {
    HeadlessHost host;
    Pc pc(host);
    host.typeText("old");
    host.typingPause();
    host.typeKeys({KeyCode{0, 0x3B}, KeyCode{0, 0x48}, KeyCode{'k', 0x25}});
    EXPECT_EQ(pc.flushAndReadCharacter(), 'k');
    EXPECT_EQ(host.keysLeft(), 0U);
}

}  // namespace
}  // namespace rootfind::platform
