/*
 * Runs the colour, clear and cursor-placing statements on a console and checks what each leaves
 * behind. The arguments travel as a list whose length matters: an entry may be absent yet still
 * hold its place. Results are read from the console's own state and from the display's cells,
 * while errorOf turns a refused call into its error number, with 0 for a call that went through.
 * The tables build a fresh fixture for each case, so nothing carries over from one to the next.
 */
#include "screen/ScreenStatements.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../common/Errors.h"
#include "errors/RunError.h"
#include "ScreenFixture.h"

namespace rootfind::screen {
namespace {

using testing::blanks;
using testing::ScreenFixture;

constexpr Argument kAbsent{};

void color(Console& c, std::initializer_list<Argument> args) { setColor(c, std::vector<Argument>(args)); }
void place(Console& c, std::initializer_list<Argument> args) { locate(c, std::vector<Argument>(args)); }

using test::errorOf;

TEST(SetColor, ComputesTheAttributeFromForegroundAndBackground) {
    struct Case {
        std::int16_t foreground, background;
        std::uint8_t attribute;
    };
    // The foreground's low four bits come first, the background's low three bits sit above them,
    // and a foreground of 16 or more sets bit 7. So 17,2 gives 0x01 + 0x20 + 0x80 = 0xA1, and 15,9
    // gives 0x1F because 9 loses its top bit.
    for (const Case c : {Case{1, 2, 0x21}, Case{17, 2, 0xA1}, Case{15, 9, 0x1F}, Case{31, 15, 0xFF}, Case{0, 7, 0x70}}) {
        ScreenFixture f;
        color(f.console, {c.foreground, c.background});
        EXPECT_EQ(f.console.textAttribute(), c.attribute) << c.foreground << "," << c.background;
        EXPECT_EQ(f.console.blankAttribute(), c.attribute);
    }
}

TEST(SetColor, RejectsBadArgumentsBeforeChangingAnything) {
    // 32 and 16 are the first values past the foreground and background ranges. An empty list and
    // one of three absent entries are refused as well.
    const std::vector<std::vector<Argument>> bad = {
        {32, 2}, {1, 16}, {1, 2, 16}, {-1, 2}, {1, -1}, {}, {kAbsent, kAbsent, kAbsent}, {256},
        {1, 2, 3, 4},  // a fourth argument after a given third
    };
    for (const auto& args : bad) {
        ScreenFixture f;
        // Valid colours go in first, giving 0x14, so that a partly stored refusal would show: {1,
        // 16} must not leave foreground 1 behind.
        color(f.console, {4, 1});
        EXPECT_EQ(errorOf([&] { setColor(f.console, args); }), error::kIllegalFunctionCall) << "arguments: " << args.size();
        EXPECT_EQ(f.console.textAttribute(), 0x14);
        EXPECT_EQ(f.console.foreground(), 4);
    }
}

TEST(SetColor, AbsentArgumentsKeepTheirValuesAndNothingOnScreenChanges) {
    ScreenFixture f;
    f.put("before");
    color(f.console, {1, 2});
    color(f.console, {kAbsent, 6});
    // Foreground 1 is kept from the first call and background 6 replaces 2. The cell written
    // earlier still has its old attribute, since a colour change affects later output only.
    EXPECT_EQ(f.console.textAttribute(), 0x61);
    EXPECT_EQ(f.cell(1, 1).attribute, 0x07);
}

TEST(SetColor, BorderIsSetOnlyOnMonochromeAndLowResolutionDisplays) {
    platform::VideoState cga;
    cga.adapter = platform::Adapter::Cga;
    cga.displayClass = platform::DisplayClass::Colour200;
    ScreenFixture low(cga);
    color(low.console, {1, 9, 4});
    EXPECT_EQ(low.console.border(), 4);
    EXPECT_EQ(low.pc.display().border, 4 + 16);  // a bright background adds 16

    // With the default video state the border argument is accepted without an error but reaches
    // neither the console nor the display.
    ScreenFixture vga;
    color(vga.console, {1, 2, 4});
    EXPECT_EQ(vga.console.border(), 0);
    EXPECT_EQ(vga.pc.display().border, 0);
}

TEST(SetColor, MonochromeTextOnEgaKeepsOnlyReverseVideo) {
    platform::VideoState mono;
    mono.mode = 7;
    mono.adapter = platform::Adapter::Ega;
    mono.displayClass = platform::DisplayClass::Monochrome;
    ScreenFixture f(mono);
    // Colours 1,2 would give 0x21 on a colour display; here the background is dropped. Only the
    // pair 0,7 keeps its background.
    color(f.console, {1, 2});
    EXPECT_EQ(f.console.textAttribute(), 0x01);
    color(f.console, {0, 7});
    EXPECT_EQ(f.console.textAttribute(), 0x70);
}

TEST(ClearScreen, BlanksEveryCellInTheNewColoursAndHomesTheCursor) {
    ScreenFixture f;
    // Text on row 25 proves that the clear reaches the last row too while the key line is off.
    f.console.setCursor(25, 1);
    f.put("remains");
    color(f.console, {1, 2});
    clearScreen(f.console, kClearNoArgument);
    for (const platform::Cell& c : f.pc.display().cells) {
        ASSERT_EQ(c, (platform::Cell{0x20, 0x21}));
    }
    EXPECT_EQ(f.console.cursorRow(), 1);
    EXPECT_EQ(f.console.cursorColumn(), 1);
}

TEST(ClearScreen, KindsOfTheStatement) {
    struct Case {
        std::int16_t kind;
        bool windowBlank, lastRowBlank, homed;
        std::uint16_t error;
    };
    // Kind 0 clears everything, 1 leaves the text alone, and 2 clears row 10 but spares row 25.
    // Other numbers raise error 5 and must change nothing.
    const Case cases[] = {
        {0, true, true, true, 0},    {1, false, false, false, 0}, {2, true, false, true, 0},
        {3, false, false, false, 5}, {-2, false, false, false, 5},
    };
    for (const Case& c : cases) {
        ScreenFixture f;
        f.console.setCursor(10, 1);
        f.put("window");
        f.console.setCursor(25, 1);
        f.put("last");
        // The cursor starts away from 1,1, otherwise the homed column could not tell a moved
        // cursor from one left alone.
        f.console.setCursor(12, 7);
        EXPECT_EQ(errorOf([&] { clearScreen(f.console, c.kind); }), c.error) << "kind " << c.kind;
        EXPECT_EQ(f.rowText(10) == blanks(80), c.windowBlank) << "kind " << c.kind;
        EXPECT_EQ(f.rowText(25) == blanks(80), c.lastRowBlank) << "kind " << c.kind;
        EXPECT_EQ(f.console.cursorRow() == 1 && f.console.cursorColumn() == 1, c.homed) << "kind " << c.kind;
    }
}

TEST(ClearScreen, WritesTheKeyLineWhenItIsShown) {
    ScreenFixture f;
    color(f.console, {1, 2});
    f.console.toggleKeyLine();
    clearScreen(f.console, kClearNoArgument);
    // Ten labels of eight columns fill the 80 columns, so the last one starts at column 73.
    EXPECT_EQ(f.rowText(25),
              "1       2       3       4       5       6       7       8       9       10      ");
    EXPECT_EQ(f.cell(25, 1).attribute, 0x21);
    EXPECT_EQ(f.console.cursorRow(), 1);

    // Switching it off leaves it there until the next clear.
    f.console.toggleKeyLine();
    EXPECT_EQ(f.rowText(25).substr(0, 2), "1 ");
    clearScreen(f.console, kClearNoArgument);
    EXPECT_EQ(f.rowText(25), blanks(80));
}

TEST(Locate, AcceptsRowsOneToTwentyFiveWhileTheKeyLineIsOff) {
    struct Case {
        Argument row, column;
        std::uint16_t error;
    };
    // The accepted cases sit on the limits, row 25 and column 80, and the refused ones lie just
    // outside them or far off.
    const Case cases[] = {
        {25, 20, 0}, {1, 1, 0}, {24, 80, 0}, {26, 1, 5}, {0, 1, 5}, {1, 0, 5}, {1, 81, 5}, {-1, 1, 5}, {256, 1, 5},
    };
    for (const Case& c : cases) {
        ScreenFixture f;
        f.console.setCursor(3, 3);
        EXPECT_EQ(errorOf([&] { place(f.console, {c.row, c.column}); }), c.error) << *c.row << "," << *c.column;
        if (c.error == 0) {
            EXPECT_EQ(f.console.cursorRow(), *c.row);
            EXPECT_EQ(f.console.cursorColumn(), *c.column);
        } else {
            // For 1,0 the row alone is valid, yet the cursor stays on row 3: the column is checked
            // before the row takes effect.
            EXPECT_EQ(f.console.cursorRow(), 3);
        }
    }
}

TEST(Locate, LastRowIsRefusedWhileTheKeyLineIsShown) {
    ScreenFixture f;
    f.console.toggleKeyLine();
    EXPECT_EQ(errorOf([&] { place(f.console, {25, 20}); }), error::kIllegalFunctionCall);
    EXPECT_EQ(errorOf([&] { place(f.console, {24, 20}); }), 0);
}

TEST(Locate, AbsentRowOrColumnKeepsTheCurrentOne) {
    ScreenFixture f;
    f.console.setCursor(7, 9);
    place(f.console, {kAbsent, 30});
    EXPECT_EQ(f.console.cursorRow(), 7);
    EXPECT_EQ(f.console.cursorColumn(), 30);
    // A list that ends early counts the rest as absent, so column 30 stays.
    place(f.console, {12});
    EXPECT_EQ(f.console.cursorRow(), 12);
    EXPECT_EQ(f.console.cursorColumn(), 30);
}

TEST(Locate, CursorArgumentsAreCheckedAndStoredBeforeThePosition) {
    ScreenFixture f;
    place(f.console, {kAbsent, kAbsent, 1, 2});  // a start line alone is also the stop line
    EXPECT_TRUE(f.console.cursorVisible());
    EXPECT_EQ(f.console.normalShape(), (platform::CursorShape{2, 2}));
    EXPECT_FALSE(f.pc.display().cursorShape.hidden());

    // Valid cursor arguments stay stored although the row is refused.
    EXPECT_EQ(errorOf([&] { place(f.console, {30, 1, 0, 3, 5}); }), error::kIllegalFunctionCall);
    EXPECT_FALSE(f.console.cursorVisible());
    EXPECT_EQ(f.console.normalShape(), (platform::CursorShape{3, 5}));

    // In turn: a visibility other than 0 or 1, a start line out of range, a stop line without a
    // start line, and a sixth argument.
    for (const auto& bad : std::vector<std::vector<Argument>>{
             {1, 1, 2}, {1, 1, 0, 32}, {1, 1, 0, kAbsent, 5}, {1, 1, 0, 1, 2, 3}}) {
        ScreenFixture g;
        EXPECT_EQ(errorOf([&] { locate(g.console, bad); }), error::kIllegalFunctionCall) << bad.size();
    }
}

}  // namespace
}  // namespace rootfind::screen
