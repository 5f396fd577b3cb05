// The renderer: page frames in, bytes out, and those bytes fed into a real terminal emulator
// whose cells must then show the page.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "VtermScreen.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "platform/vt/Renderer.h"

namespace rootfind::platform::vt {
namespace {

using testing::VtermScreen;

// Rows and columns count from 0 and both ends are included, so this is rows 0 to 23 at full width;
// row 24, the last of a 25-row page, stays outside and must survive a scroll of the window.
constexpr Region kWindow{0, 0, 23, 79};
// The low four bits are the foreground (1, blue) and the next three the background (2, green). In
// 16 colours the terminal numbers blue 4 and green 2, hence the 34 and 42 in the expected bytes
// below.
constexpr std::uint8_t kBlueOnGreen = 0x21;

// A host whose page is shown through the renderer in an emulator: what a Pc does to the page
// reaches the emulator exactly as it would reach a terminal.
class RenderedHost : public HeadlessHost {
public:
    // The page's starting cursor is set to the position the renderer is told, clamped to the 25x80
    // page. The Pc has to be built on this host afterwards, so that page and renderer begin with
    // the same idea of where the cursor stands.
    RenderedHost(RenderOptions renderOptions, TerminalSize size, unsigned cursorRow = 0,
                 unsigned cursorColumn = 0)
        : options(renderOptions),
          renderer(renderOptions, size, cursorRow, cursorColumn),
          screen(size.rows, size.columns) {
        start().video.cursorRow = static_cast<std::uint8_t>(std::min(cursorRow, 24U));
        start().video.cursorColumn = static_cast<std::uint8_t>(std::min(cursorColumn, 79U));
    }
    // Each call replaces sent, so after a record it holds the bytes of that frame alone, and a
    // frame without changes leaves it empty.
    void record(const Display& display) override {
        renderer.record(display);
        sent = renderer.takeOutput();
        screen.feed(sent);
    }
    // Only passed on: no output is taken here, so the bytes of a scroll reach the emulator, and
    // sent, with the next record.
    void scrolled(const Display& display, Region region, std::uint8_t lines) override {
        renderer.scrolled(display, region, lines);
    }
    // The renderer supplies which part of the page is in view and whether it owns the terminal
    // yet; the emulator's cells alone can't tell either.
    std::string difference(const Display& page) const {
        return screen.differenceFrom(page, options, renderer.viewportTop(), renderer.viewportLeft(),
                                     renderer.owned());
    }

    RenderOptions options;
    Renderer renderer;
    VtermScreen screen;
    std::string sent;
};

// Cells are stored straight into the page, so the cursor stays where it was and nothing wraps: the
// text has to fit in its row.
void write(Pc& pc, unsigned row, unsigned column, std::string_view text, std::uint8_t attribute) {
    for (char c : text) pc.display().at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

// What the console's clearing does: the window blanked by the scroll service, the last row
// written with blanks.
void clearScreen(Pc& pc, std::uint8_t attribute) {
    pc.scrollUp(0, attribute, kWindow);
    for (unsigned c = 0; c < 80; ++c) pc.display().at(24, c) = Cell{0x20, attribute};
    pc.setCursorPosition(0, 0);
}

// Start and stop lines of the cursor. A difference of 2 or more counts as a block, so {4, 7} is a
// block and {7, 7} an underline; the renderer sends them as shapes 1 and 3.
constexpr CursorShape kHidden{0x20, 0};
constexpr CursorShape kNormal{7, 7};
constexpr CursorShape kInsert{4, 7};

struct Config {
    const char* name;
    RenderOptions options;
    TerminalSize size;
};

// Fields not named here keep the defaults of RenderOptions; a test that needs another one, such as
// synchronizedOutput, sets it on the result.
RenderOptions with(ColourMode colours, bool bce = true, bool brightIsBold = false, bool utf8 = true) {
    RenderOptions o;
    o.colours = colours;
    o.backgroundErase = bce;
    o.brightIsBold = brightIsBold;
    o.utf8 = utf8;
    return o;
}

// "" when every cell of the emulator beyond the page (right of column 80, below row 25) has the
// terminal's own colours; otherwise the first that has not.
std::string beyondThePage(const VtermScreen& screen, TerminalSize size) {
    for (unsigned r = 0; r < size.rows; ++r) {
        // Rows of the page are checked from column 80 on, rows below it from column 0. A terminal
        // of 80x25 or smaller has no such cells and passes at once.
        for (unsigned c = r < 25 ? 80 : 0; c < size.columns; ++c) {
            const VtermScreen::Seen seen = screen.at(r, c);
            // Reverse counts as well as the background, as a reversed cell looks coloured even in
            // the default colours. Characters are not compared.
            if (seen.background != -1 || seen.reverse) {
                return "row " + std::to_string(r) + " column " + std::to_string(c) + " background " +
                       std::to_string(seen.background);
            }
        }
    }
    return "";
}

TEST(Renderer, RandomFramesShowThePageInTheEmulator) {
    const Config configs[] = {
        {"16 colours 80x25", with(ColourMode::Sixteen), {25, 80}},
        {"16 colours, no bce", with(ColourMode::Sixteen, false), {25, 80}},
        {"8 colours, bright as bold", with(ColourMode::Sixteen, true, true), {25, 80}},
        {"24-bit", with(ColourMode::TrueColour), {25, 80}},
        {"monochrome", with(ColourMode::Monochrome), {25, 80}},
        {"ASCII", with(ColourMode::Sixteen, true, false, false), {25, 80}},
        {"80x24", with(ColourMode::Sixteen), {24, 80}},
        {"60x20", with(ColourMode::Sixteen), {20, 60}},
        {"larger, 100x30", with(ColourMode::Sixteen), {30, 100}},
        {"wider, 24-bit, 120x25", with(ColourMode::TrueColour), {25, 120}},
        {"wider, monochrome, 90x26", with(ColourMode::Monochrome), {26, 90}},
    };
    for (const Config& config : configs) {
        SCOPED_TRACE(config.name);
        // The cursor starts on row 3, as after a shell's output, so the frames before the first
        // clearing are also compared, under the rules for a terminal not yet owned.
        RenderedHost host(config.options, config.size, 3, 0);
        Pc pc(host, host.handles());
        // The seed is fixed and set anew for each configuration, and numbers are reduced with %
        // rather than a library distribution, so all configurations see the same steps and a
        // reported step can be run again.
        std::mt19937 random(12345);
        const auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
        for (int step = 0; step < 400; ++step) {
            const unsigned what = pick(20);
            // One step in six takes any attribute byte, including blink, bright and black on
            // colour; the rest keep the usual colour, so that runs of equal attributes occur too.
            const auto attribute = static_cast<std::uint8_t>(pick(6) == 0 ? random() : kBlueOnGreen);
            if (what == 0) {
                clearScreen(pc, attribute);
            } else if (what == 1) {
                pc.scrollUp(1, attribute, kWindow);
            } else if (what == 2) {
                // Each of the three shapes comes up about one time in three.
                pc.setCursorShape(pick(3) == 0 ? kHidden : (pick(2) == 0 ? kNormal : kInsert));
            } else {
                // A run of 0 to 11 cells, cut off at the right edge. One code in four is any byte,
                // control codes and line graphics included; the others are lower-case letters.
                const unsigned row = pick(25);
                unsigned column = pick(80);
                for (unsigned n = pick(12); n > 0 && column < 80; --n, ++column) {
                    const auto code = static_cast<std::uint8_t>(pick(4) == 0 ? random() : 'a' + pick(26));
                    pc.display().at(row, column) = Cell{code, attribute};
                }
                // A run that reaches the edge leaves column at 80, which is no position on the
                // page, so the cursor is held at 79.
                pc.setCursorPosition(static_cast<std::uint8_t>(row),
                                     static_cast<std::uint8_t>(std::min(column, 79U)));
            }
            // About a third of the steps go unrecorded, so the next frame has to combine several
            // writes, scrolls and clearings made in any order.
            if (pick(3) != 0) {
                pc.record();
                ASSERT_EQ(host.difference(pc.display()), "") << "step " << step;
                ASSERT_EQ(beyondThePage(host.screen, config.size), "") << "step " << step;
            }
        }
    }
}

// A fixture with the entry screen's state: the page blanked in blue on green and shown.
class OwnedPage : public ::testing::Test {
protected:
    // The cursor is hidden before the first frame, so that frame sends no cursor shape. It leaves
    // the terminal's cursor at the top left with green as the background in force, which the exact
    // byte strings in the tests below rely on. host comes before pc in the class because pc is
    // built on it.
    explicit OwnedPage(RenderOptions options = with(ColourMode::Sixteen), TerminalSize size = {25, 80})
        : host(options, size), pc(host, host.handles()) {
        clearScreen(pc, kBlueOnGreen);
        pc.setCursorShape(kHidden);
        pc.record();
    }
    RenderedHost host;
    Pc pc;
};

TEST_F(OwnedPage, FirstBlankClearsTheTerminalInOneErase) {
    // A host of its own, since the fixture's first frame has already been sent and had its cursor
    // hidden.
    RenderedHost fresh(with(ColourMode::Sixteen), {25, 80});
    Pc other(fresh, fresh.handles());
    clearScreen(other, kBlueOnGreen);
    other.record();
    // No move is needed, as the cursor is already at the top left, and no foreground, as blanks
    // show none. Green is set before the erase so that the erased cells take it; then comes the
    // underline shape of the page's initial cursor.
    EXPECT_EQ(fresh.sent, "\x1b[0;42m\x1b[J\x1b[3 q");
}

TEST_F(OwnedPage, UnchangedPageSendsNothing) {
    pc.record();
    EXPECT_EQ(host.sent, "");
}

TEST_F(OwnedPage, TypedCharacterAtTheCursorIsOneByte) {
    write(pc, 9, 19, "Enter a value for a = ", kBlueOnGreen);
    pc.setCursorPosition(9, 41);
    pc.setCursorShape(kNormal);
    // This frame leaves the terminal's cursor at row 9, column 41 with blue on green in force. The
    // 7 then needs neither move nor colour, and printing it carries the cursor to column 42, where
    // the page has it.
    pc.record();
    write(pc, 9, 41, "7", kBlueOnGreen);
    pc.setCursorPosition(9, 42);
    pc.record();
    EXPECT_EQ(host.sent, "7");
    EXPECT_EQ(host.difference(pc.display()), "");
}

TEST_F(OwnedPage, ColoursAreSentOnlyWhereTheyChange) {
    write(pc, 4, 9, "Welcome", kBlueOnGreen);
    write(pc, 6, 9, "to", kBlueOnGreen);
    pc.record();
    // Terminal positions count from 1, so row 4, column 9 is sent as 5;10. Green is already in
    // force, so only the blue foreground is added, and the second word needs no colour at all.
    EXPECT_EQ(host.sent, "\x1b[5;10H\x1b[34mWelcome\x1b[7;10Hto");
}

TEST_F(OwnedPage, ShortGapIsWrittenOverRatherThanMovedAcross) {
    write(pc, 4, 9, "X = 2 or 1", kBlueOnGreen);
    pc.record();
    write(pc, 4, 13, "3", kBlueOnGreen);
    write(pc, 4, 15, "and", kBlueOnGreen);
    pc.record();
    // The first text ends with the cursor on column 19, and six columns back is 13. Column 14
    // holds an unchanged space: writing it again costs one byte, less than any move across it.
    EXPECT_EQ(host.sent, "\x1b[6D3 and");
}

TEST_F(OwnedPage, WindowScrollIsAScrollInsideAScrollingRegion) {
    for (unsigned r = 0; r < 24; ++r) write(pc, r, 0, "row text", kBlueOnGreen);
    write(pc, 24, 19, "Would you like to go again (y/n) ? ", kBlueOnGreen);
    pc.record();
    pc.scrollUp(1, kBlueOnGreen, kWindow);
    // The cursor is hidden, so this move must add nothing to the expected bytes.
    pc.setCursorPosition(23, 0);
    pc.record();
    // The margins enclose rows 1 to 24, the cursor goes to the bottom one, and an index there
    // scrolls. The literal is split because the D would otherwise be read as part of the
    // hexadecimal escape.
    EXPECT_EQ(host.sent, "\x1b[1;24r\x1b[24H\x1b" "D");
    EXPECT_EQ(host.difference(pc.display()), "");
    EXPECT_EQ(host.screen.rowText(24).substr(19, 35), "Would you like to go again (y/n) ? ");
}

TEST_F(OwnedPage, CursorShownHiddenAndShaped) {
    pc.setCursorPosition(9, 41);
    pc.setCursorShape(kNormal);
    pc.record();
    // The fixture never sent a shape, so it goes out with this first showing. Position and shape
    // come before the cursor is made visible, so it does not appear in the wrong place or form.
    EXPECT_EQ(host.sent, "\x1b[10;42H\x1b[3 q\x1b[?25h");
    pc.setCursorShape(kInsert);
    pc.record();
    EXPECT_EQ(host.sent, "\x1b[1 q");
    EXPECT_EQ(host.screen.cursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    pc.setCursorShape(kHidden);
    pc.record();
    // Hiding sends neither position nor shape.
    EXPECT_EQ(host.sent, "\x1b[?25l");
    EXPECT_FALSE(host.screen.cursorVisible());
}

TEST_F(OwnedPage, BlinkIsShownAsBlink) {
    // 0xA1 is 0x21 with the top bit set: blue on green as before, and blinking. The bit must not
    // turn into a bright background.
    write(pc, 2, 2, "blink", 0xA1);
    pc.record();
    EXPECT_TRUE(host.screen.at(2, 2).blink);
    EXPECT_EQ(host.difference(pc.display()), "");
}

TEST(Renderer, WithoutBackgroundEraseBlanksAreWrittenAsSpaces) {
    RenderedHost host(with(ColourMode::Sixteen, false), {25, 80});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    pc.record();
    // The bytes are searched as well as the cells, because the emulator does erase with the
    // current background and would show a green page even if the erases had been sent.
    EXPECT_EQ(host.sent.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(host.sent.find("\x1b[J"), std::string::npos);
    EXPECT_EQ(host.difference(pc.display()), "");
}

// Without background erase the rows a scroll brings in take the terminal's own background,
// but reverse video still in force from the page's last reverse cells some terminals erase
// with (the emulator does): it is switched off first.
TEST(Renderer, ScrollWithoutBackgroundEraseBringsInNoReverseVideo) {
    RenderedHost host(with(ColourMode::Monochrome, false), {25, 80});
    Pc pc(host, host.handles());
    // Black on white, which monochrome shows as reverse video; the 0x0F of the scroll below has a
    // black background and so must not be reversed.
    clearScreen(pc, 0x70);
    pc.record();
    pc.scrollUp(1, 0x0F, kWindow);
    pc.record();
    EXPECT_FALSE(host.screen.at(23, 0).reverse);
    EXPECT_EQ(host.difference(pc.display()), "");
}

TEST(Renderer, MonochromeSendsNoColours) {
    RenderedHost host(with(ColourMode::Monochrome), {25, 80});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    write(pc, 4, 9, "Welcome", kBlueOnGreen);
    write(pc, 5, 9, "bright", 0x2F);
    write(pc, 6, 9, "reverse", 0x70);
    // Hidden so that no cursor shape is sent: its sequence begins with [3 and would be taken for a
    // colour in the search below. The rows and columns written are also ones whose positions
    // contain none of the searched strings.
    pc.setCursorShape(kHidden);
    pc.record();
    for (const char* colour : {"[3", ";3", "[4", ";4", "[9", ";9"}) {
        EXPECT_EQ(host.sent.find(colour), std::string::npos) << colour;
    }
    EXPECT_TRUE(host.screen.at(5, 9).bold);
    EXPECT_TRUE(host.screen.at(6, 9).reverse);
    EXPECT_EQ(host.difference(pc.display()), "");
}

TEST(Renderer, SynchronizedOutputWrapsFramesOfSeveralMoves) {
    RenderOptions options = with(ColourMode::Sixteen);
    options.synchronizedOutput = true;
    RenderedHost host(options, {25, 80});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    write(pc, 4, 9, "Welcome", kBlueOnGreen);
    pc.record();
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the frame begins with the opening sequence. The closing one is 8 bytes long and has to be
    // the last thing sent.
    EXPECT_EQ(host.sent.rfind("\x1b[?2026h", 0), 0U);
    EXPECT_EQ(host.sent.substr(host.sent.size() - 8), "\x1b[?2026l");
}

TEST(Renderer, PreviousOutputStaysUntilTheFirstBlank) {
    RenderedHost host(with(ColourMode::Sixteen), {25, 80}, 3, 0);
    // Fed past the renderer, as the shell's output would be. Three lines leave the cursor at row
    // 3, column 0, which is what the renderer was told at its construction.
    host.screen.feed("$ previous command\r\nits output\r\n$ rootfind\r\n");
    Pc pc(host, host.handles());
    const std::string_view text = "Soft arithmetic\r\n";
    (void)pc.writeStandardOutput(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    pc.record();
    EXPECT_EQ(host.screen.rowText(0).substr(0, 18), "$ previous command");
    EXPECT_EQ(host.screen.rowText(3).substr(0, 16), "Soft arithmetic ");
    EXPECT_EQ(host.screen.at(3, 0).foreground, -1) << "white on black is the terminal's own";

    // The blanking makes the renderer take over the whole terminal: the shell's lines go, and
    // green (2) replaces the terminal's own background.
    clearScreen(pc, kBlueOnGreen);
    pc.record();
    EXPECT_EQ(host.screen.rowText(0), std::string(80, ' '));
    EXPECT_EQ(host.screen.at(0, 0).background, 2);
}

TEST(Renderer, StartOnTheLastRowScrollsTheTerminalsRowsUp) {
    RenderedHost host(with(ColourMode::Sixteen), {25, 80}, 24, 0);
    for (int r = 0; r < 24; ++r) host.screen.feed("line " + std::to_string(r) + "\r\n");
    host.screen.feed("$ rootfind");
    Pc pc(host, host.handles());
    pc.scrollUp(1, 0x07, kWindow);
    pc.setCursorPosition(23, 0);
    pc.record();
    EXPECT_EQ(host.screen.rowText(0).substr(0, 6), "line 1");
    EXPECT_EQ(host.screen.rowText(22).substr(0, 7), "line 23");
    EXPECT_EQ(host.screen.rowText(23), std::string(80, ' '));
    // Row 24 is outside the scrolled window, so the prompt stays where it was.
    EXPECT_EQ(host.screen.rowText(24).substr(0, 10), "$ rootfind");
}

TEST(Renderer, SmallerTerminalFollowsTheCursor) {
    RenderedHost host(with(ColourMode::Sixteen), {24, 80});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    write(pc, 9, 19, "Enter a value for a = ", kBlueOnGreen);
    pc.setCursorPosition(9, 41);
    pc.record();
    // Rows 0 to 23 are in view and the cursor is on row 9, so there is no reason to shift.
    EXPECT_EQ(host.renderer.viewportTop(), 0U);
    write(pc, 24, 19, "Would you like to go again (y/n) ? ", kBlueOnGreen);
    pc.setCursorPosition(24, 54);
    pc.setCursorShape(kNormal);
    pc.record();
    // Row 24 only comes into view if the view moves down by one; it then stands on terminal row
    // 23, as 24 - 1 = 23.
    EXPECT_EQ(host.renderer.viewportTop(), 1U);
    EXPECT_EQ(host.screen.rowText(23).substr(19, 35), "Would you like to go again (y/n) ? ");
    EXPECT_EQ(host.screen.cursorRow(), 23U);
    EXPECT_EQ(host.difference(pc.display()), "");
}

TEST(Renderer, NarrowTerminalFollowsTheCursorAcross) {
    RenderedHost host(with(ColourMode::Sixteen), {25, 40});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    write(pc, 9, 19, "Enter a value for a = 12345", kBlueOnGreen);
    pc.setCursorPosition(9, 46);
    pc.setCursorShape(kNormal);
    pc.record();
    // Column 46 is outside the 40 columns in view, and the view is moved until the cursor is at
    // its middle: 46 - 20 = 26. The text begins at column 19, so its first 7 characters fall off
    // the left.
    EXPECT_EQ(host.renderer.viewportLeft(), 26U);
    EXPECT_EQ(host.screen.rowText(9).substr(0, 20), " value for a = 12345");
    EXPECT_EQ(host.screen.cursorColumn(), 20U);
    EXPECT_EQ(host.difference(pc.display()), "");
    // Columns 26 to 65 are in view, so 41 needs no shift. Staying put avoids redrawing the
    // terminal for each small move.
    pc.setCursorPosition(9, 41);
    pc.record();
    EXPECT_EQ(host.renderer.viewportLeft(), 26U) << "no shift while the cursor is in view";
}

TEST(Renderer, RestoreLeavesTheTerminalsOwnModesAndTheCursorAtThePagesCursor) {
    RenderedHost host(with(ColourMode::Sixteen), {25, 80});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    // This scroll and the block cursor are there to change the terminal's margins and cursor
    // shape, so that the restore has something to undo; hiding the cursor afterwards adds a third.
    pc.scrollUp(1, kBlueOnGreen, kWindow);
    pc.setCursorShape(kInsert);
    pc.setCursorPosition(12, 5);
    pc.record();
    pc.setCursorShape(kHidden);
    pc.setCursorPosition(23, 0);
    pc.record();
    const std::string restore = host.renderer.restoreSequence();
    host.screen.feed(restore);
    EXPECT_TRUE(host.screen.cursorVisible());
    EXPECT_EQ(host.screen.cursorRow(), 23U);
    EXPECT_EQ(host.screen.cursorColumn(), 0U);
    EXPECT_NE(restore.find("\x1b[r"), std::string::npos) << "scrolling region reset";
    EXPECT_NE(restore.find("\x1b[0 q"), std::string::npos) << "cursor shape reset";
    // A character printed now shows which colours are in force: it lands on the cursor's cell, row
    // 23, column 0, and must have the terminal's own.
    host.screen.feed("z");
    EXPECT_EQ(host.screen.at(23, 0).foreground, -1);
    EXPECT_EQ(host.screen.at(23, 0).background, -1);
}

// A stop in a terminal larger than the page: what the shell writes meanwhile below the page
// (or beside it) is gone once the program continues, as after the first blank.
TEST(Renderer, ContinueInALargerTerminalClearsWhatWasWrittenBesideThePage) {
    RenderedHost host(with(ColourMode::Sixteen), {30, 100});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    write(pc, 24, 19, "Would you like to go again (y/n) ? ", kBlueOnGreen);
    pc.setCursorPosition(24, 54);
    pc.record();
    // The order is that of a stop and a continue: the restore bytes go out, the renderer is told
    // so, the shell writes, and only then is a repaint asked for. The repaint's bytes reach the
    // emulator with the record that follows.
    host.screen.feed(host.renderer.restoreSequence());
    host.renderer.restored();
    // The new line takes the cursor from row 24 to row 25, just below the page, and 1;85 is row 0,
    // column 84, beside it.
    host.screen.feed("\r\n[1]+  Stopped                 rootfind\r\n$ fg\r\n\x1b[1;85Hbeside");
    host.renderer.repaint();
    pc.record();
    EXPECT_EQ(host.difference(pc.display()), "");
    for (unsigned r = 0; r < 30; ++r) {
        EXPECT_EQ(host.screen.rowText(r).substr(r < 25 ? 80 : 0), std::string(r < 25 ? 20 : 100, ' ')) << r;
    }
}

// Scrolls of the window in a terminal wider than the page: the rows scrolled in are erased
// with the terminal's own background beyond column 80, the page's colours only within it.
TEST(Renderer, ScrollInAWiderTerminalLeavesTheColumnsBeyondThePageAlone) {
    const Config configs[] = {
        {"16 colours, 100x30", with(ColourMode::Sixteen), {30, 100}},
        {"24-bit, 81x25", with(ColourMode::TrueColour), {25, 81}},
        {"no bce, 132x25", with(ColourMode::Sixteen, false), {25, 132}},
    };
    for (const Config& config : configs) {
        SCOPED_TRACE(config.name);
        RenderedHost host(config.options, config.size);
        Pc pc(host, host.handles());
        clearScreen(pc, kBlueOnGreen);
        pc.record();
        // 30 scrolls are more than the window's 24 rows, so the first lines written have left at
        // the top by the end.
        for (unsigned line = 0; line < 30; ++line) {
            write(pc, 23, 0, "line " + std::to_string(line), kBlueOnGreen);
            pc.scrollUp(1, kBlueOnGreen, kWindow);
            pc.setCursorPosition(23, 0);
            pc.record();
            ASSERT_EQ(host.difference(pc.display()), "") << "line " << line;
            ASSERT_EQ(beyondThePage(host.screen, config.size), "") << "line " << line;
        }
        EXPECT_NE(host.screen.at(23, 79).background, -1) << "the page's own row keeps its colour";
    }
}

// A mode change to a smaller page: what the old page showed beyond the new one's edge is
// erased, whether or not the program owned the terminal yet.
TEST(Renderer, SmallerPageLeavesNothingOfTheOldOneBeyondItsEdge) {
    for (const bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "owned" : "before the first blank");
        RenderedHost host(with(ColourMode::Sixteen), {30, 80});
        Pc pc(host, host.handles());
        // Mode, columns, rows. Of the 43 rows the terminal shows 30, so row 27 is visible now but
        // lies below the 25 rows of the next page, as column 60 lies beyond its 40 columns.
        pc.setMode(3, 80, 43);
        if (owned) pc.scrollUp(0, kBlueOnGreen, Region{0, 0, 42, 79});
        write(pc, 5, 60, "stale", kBlueOnGreen);
        write(pc, 27, 0, "rows", kBlueOnGreen);
        pc.record();
        pc.setMode(1, 40, 25);
        pc.scrollUp(0, kBlueOnGreen, Region{0, 0, 24, 39});
        pc.record();
        EXPECT_EQ(host.difference(pc.display()), "");
        for (unsigned r = 0; r < 30; ++r) {
            EXPECT_EQ(host.screen.rowText(r).substr(r < 25 ? 40 : 0), std::string(r < 25 ? 40 : 80, ' ')) << r;
        }
    }
}

// A scroll after a mode change to fewer columns, before the next frame: the rows it brings in
// are erased in the terminal's own colours beyond the new page's edge.
TEST(Renderer, ScrollAfterAModeChangeKeepsThePagesColoursInsideIt) {
    RenderedHost host(with(ColourMode::Sixteen), {25, 80});
    Pc pc(host, host.handles());
    clearScreen(pc, kBlueOnGreen);
    pc.record();
    pc.setMode(1, 40, 25);
    // Both scrolls arrive while the last frame drawn is still 80 columns wide, so the renderer has
    // to take the width from the page it is handed, not from what it drew before.
    pc.scrollUp(0, kBlueOnGreen, Region{0, 0, 24, 39});
    pc.scrollUp(1, kBlueOnGreen, Region{0, 0, 23, 39});
    pc.record();
    EXPECT_EQ(host.difference(pc.display()), "");
    // Column 40 is the first one beyond the new page.
    for (unsigned r = 0; r < 25; ++r) EXPECT_EQ(host.screen.at(r, 40).background, -1) << r;
}

// Margins set before the program owned the terminal (its start on the last row scrolls
// inside them) are reset at a resize, as the renderer then takes them to be.
TEST(Renderer, ResizeBeforeTheFirstBlankResetsTheMargins) {
    RenderedHost host(with(ColourMode::Sixteen), {25, 80}, 24, 0);
    Pc pc(host, host.handles());
    // Sets margins around the first 24 rows, although nothing has been blanked yet.
    pc.scrollUp(1, 0x07, kWindow);
    write(pc, 24, 0, "last", kBlueOnGreen);
    pc.setCursorPosition(24, 4);
    pc.record();
    // The emulator and the renderer each have to be told of the new size, as neither learns it
    // from the other.
    host.screen.resize(25, 100);
    host.renderer.resize({25, 100});
    pc.record();
    // Now the whole page scrolls. Were the margins still around 24 rows, row 24 would stay behind
    // and "last" would not arrive on row 23.
    pc.scrollUp(1, 0x07, Region{0, 0, 24, 79});
    pc.record();
    EXPECT_EQ(host.screen.rowText(23).substr(0, 4), "last");
    EXPECT_EQ(host.difference(pc.display()), "");
}

// What the renderer keeps is bounded by the page, not the window: the largest window a
// terminal can report, at the start and after resizes, is drawn like any other.
TEST(Renderer, AnyWindowSizeIsDrawnWithoutKeepingTheWindow) {
    const TerminalSize sizes[] = {{65535, 65535}, {65535, 80}, {25, 65535}, {10000, 10000}};
    for (const TerminalSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        // No emulator here: one of 65535x65535 would need more than four thousand million cells.
        // The renderer is driven directly, with the scrolls reported by hand that RenderedHost
        // would pass on.
        Renderer renderer(with(ColourMode::Sixteen), size, 3, 0);
        HeadlessHost headless;
        Pc pc(headless, headless.handles());
        clearScreen(pc, kBlueOnGreen);
        renderer.scrolled(pc.display(), kWindow, 0);
        write(pc, 4, 9, "Welcome", kBlueOnGreen);
        renderer.record(pc.display());
        // Reports a scroll that the page itself did not make, so the following record meets a page
        // that differs from the scrolled terminal.
        renderer.scrolled(pc.display(), kWindow, 1);
        renderer.record(pc.display());
        renderer.resize(TerminalSize{25, 80});
        renderer.record(pc.display());
        renderer.resize(size);
        renderer.record(pc.display());
        // Taken once, after all four records, where the resizes in between make the page be drawn
        // again.
        const std::string out = renderer.takeOutput();
        EXPECT_NE(out.find("Welcome"), std::string::npos);
        EXPECT_LT(out.size(), 20000U) << "only the page's cells are drawn";
    }
}

TEST(Renderer, BellReachesTheTerminal) {
    RenderedHost host(with(ColourMode::Sixteen), {25, 80});
    Pc pc(host, host.handles());
    pc.directConsoleOutput(0x07);
    // RenderedHost passes on no bell, so the test rings the renderer itself; the byte reaches the
    // emulator with the next record. A count of exactly 1 also shows that the character given to
    // the Pc is not sent a second time.
    host.renderer.bell();
    pc.record();
    EXPECT_EQ(host.screen.bells(), 1);
}

}  // namespace
}  // namespace rootfind::platform::vt
