// The console host's translations: the console's key events to the firmware's key codes, the
// page's attributes and cursor shapes to the console's, a blinking cell as the console's
// virtual-terminal text. Wine's console in a terminal shows neither blink nor the cursor's
// size, so these are tested here rather than in the pane.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/PcKeys.h"
#include "platform/windows/ConsoleMapping.h"

namespace rootfind::platform::windows {
namespace {

constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kRightCtrl = RIGHT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
constexpr DWORD kEnhanced = ENHANCED_KEY;
constexpr DWORD kNumLock = NUMLOCK_ON;

KEY_EVENT_RECORD keyEvent(WORD virtualKey, WORD scan, wchar_t character, DWORD state, bool down = true) {
    KEY_EVENT_RECORD event{};
    event.bKeyDown = down ? TRUE : FALSE;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = virtualKey;
    event.wVirtualScanCode = scan;
    event.uChar.UnicodeChar = character;
    event.dwControlKeyState = state;
    return event;
}

struct KeyCase {
    const char* what;
    WORD virtualKey;
    WORD scan;
    wchar_t character;
    DWORD state;
    std::optional<KeyCode> expected;
};

TEST(ConsoleKeys, KeyEventsGiveTheFirmwaresCodes) {
    const std::vector<KeyCase> cases = {
        {"a", 'A', 0x1E, L'a', 0, KeyCode{'a', 0x1E}},
        {"Shift-a", 'A', 0x1E, L'A', kShift, KeyCode{'A', 0x1E}},
        {"a with Num Lock on", 'A', 0x1E, L'a', kNumLock, KeyCode{'a', 0x1E}},
        {"1", '1', 0x02, L'1', 0, KeyCode{'1', 0x02}},
        {"Shift-1", '1', 0x02, L'!', kShift, KeyCode{'!', 0x02}},
        {"space", VK_SPACE, 0x39, L' ', 0, KeyCode{' ', 0x39}},
        {"minus", VK_OEM_MINUS, 0x0C, L'-', 0, KeyCode{'-', 0x0C}},
        {"keypad minus", VK_SUBTRACT, 0x4A, L'-', 0, KeyCode{'-', 0x4A}},
        {"Ctrl-a", 'A', 0x1E, L'\x01', kCtrl, KeyCode{0x01, 0x1E}},
        {"Ctrl-c (processed input off)", 'C', 0x2E, L'\x03', kRightCtrl, KeyCode{0x03, 0x2E}},
        {"Alt-a", 'A', 0x1E, L'a', kAlt, KeyCode{0x00, 0x1E}},
        {"Alt-x", 'X', 0x2D, L'x', kAlt, KeyCode{0x00, 0x2D}},
        {"AltGr types its character", 'Q', 0x10, L'@', kAltGr, KeyCode{'@', 0x10}},
        {"Enter", VK_RETURN, 0x1C, L'\r', 0, kEnterKey},
        {"keypad Enter", VK_RETURN, 0x1C, L'\r', kEnhanced, kEnterKey},
        {"Ctrl-Enter", VK_RETURN, 0x1C, L'\n', kCtrl, KeyCode{0x0A, 0x1C}},
        {"Backspace", VK_BACK, 0x0E, L'\b', 0, KeyCode{0x08, 0x0E}},
        {"Ctrl-Backspace", VK_BACK, 0x0E, L'\x7F', kCtrl, KeyCode{0x7F, 0x0E}},
        {"Tab", VK_TAB, 0x0F, L'\t', 0, KeyCode{0x09, 0x0F}},
        {"Shift-Tab", VK_TAB, 0x0F, L'\t', kShift, ext(0x0F)},
        {"Esc", VK_ESCAPE, 0x01, L'\x1B', 0, KeyCode{0x1B, 0x01}},
        {"grey Up", VK_UP, 0x48, 0, kEnhanced, ext(0x48)},
        {"keypad Up", VK_UP, 0x48, 0, 0, ext(0x48)},
        {"grey Left", VK_LEFT, 0x4B, 0, kEnhanced, ext(0x4B)},
        {"Right", VK_RIGHT, 0x4D, 0, kEnhanced, ext(0x4D)},
        {"Down", VK_DOWN, 0x50, 0, kEnhanced, ext(0x50)},
        {"Home", VK_HOME, 0x47, 0, kEnhanced, ext(0x47)},
        {"End", VK_END, 0x4F, 0, kEnhanced, ext(0x4F)},
        {"Insert", VK_INSERT, 0x52, 0, kEnhanced, ext(0x52)},
        {"Delete", VK_DELETE, 0x53, 0, kEnhanced, ext(0x53)},
        {"keypad Delete", VK_DELETE, 0x53, 0, 0, ext(0x53)},
        {"Page Up", VK_PRIOR, 0x49, 0, kEnhanced, ext(0x49)},
        {"Page Down", VK_NEXT, 0x51, 0, kEnhanced, ext(0x51)},
        {"Ctrl-Left", VK_LEFT, 0x4B, 0, kCtrl | kEnhanced, ext(0x73)},
        {"Ctrl-Right", VK_RIGHT, 0x4D, 0, kCtrl | kEnhanced, ext(0x74)},
        {"Ctrl-Home", VK_HOME, 0x47, 0, kCtrl | kEnhanced, ext(0x77)},
        {"Ctrl-End", VK_END, 0x4F, 0, kCtrl | kEnhanced, ext(0x75)},
        {"Alt-Up", VK_UP, 0x48, 0, kAlt | kEnhanced, ext(0x98)},
        {"F1", VK_F1, 0x3B, 0, 0, ext(0x3B)},
        {"Shift-F1", VK_F1, 0x3B, 0, kShift, ext(0x54)},
        {"Ctrl-F10", VK_F10, 0x44, 0, kCtrl, ext(0x67)},
        {"Alt-F4", VK_F4, 0x3E, 0, kAlt, ext(0x6B)},
        {"F11", VK_F11, 0x57, 0, 0, ext(0x85)},
        {"F12", VK_F12, 0x58, 0, 0, ext(0x86)},
        {"e acute (82h)", 0xDE, 0x28, L'\u00E9', 0, KeyCode{0x82, 0x28}},
        {"pound sign (9Ch)", '3', 0x04, L'\u00A3', kShift, KeyCode{0x9C, 0x04}},
        {"pasted digit, no scan code", 0, 0, L'7', 0, KeyCode{'7', 0x08}},
        {"pasted box corner (C9h)", 0, 0, L'\u2554', 0, KeyCode{0xC9, 0x00}},
        // Nothing for these.
        {"a released", 'A', 0x1E, L'a', 0, std::nullopt},
        {"Shift alone", VK_SHIFT, 0x2A, 0, kShift, std::nullopt},
        {"Ctrl alone", VK_CONTROL, 0x1D, 0, kCtrl, std::nullopt},
        {"Alt alone", VK_MENU, 0x38, 0, kAlt, std::nullopt},
        {"Caps Lock", VK_CAPITAL, 0x3A, 0, 0, std::nullopt},
        {"euro sign: not in code page 437", 'E', 0x12, L'\u20AC', kAltGr, std::nullopt},
        {"Cyrillic letter", 0, 0, L'\u0416', 0, std::nullopt},
        {"glyph of a control code (U+263A)", 0, 0, L'\u263A', 0, std::nullopt},
        {"Ctrl-Alt-Up", VK_UP, 0x48, 0, kCtrl | kAlt | kEnhanced, std::nullopt},
        {"Ctrl-Break as a key event", VK_CANCEL, 0x46, 0, kCtrl, std::nullopt},
    };
    for (const KeyCase& c : cases) {
        const bool released = std::string_view(c.what) == "a released";
        const std::optional<KeyCode> got = pcKeyOf(keyEvent(c.virtualKey, c.scan, c.character, c.state, !released));
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->character, c.expected->character) << c.what;
            EXPECT_EQ(got->scan, c.expected->scan) << c.what;
        }
    }
}

TEST(ConsoleKeys, CtrlBreakIsTheCancelKeyPressed) {
    EXPECT_TRUE(isBreakEvent(keyEvent(VK_CANCEL, 0x46, 0, kCtrl)));
    EXPECT_FALSE(isBreakEvent(keyEvent(VK_CANCEL, 0x46, 0, kCtrl, false)));
    EXPECT_FALSE(isBreakEvent(keyEvent('C', 0x2E, L'\x03', kCtrl)));
}

// The attribute's bits are the console's: blue 1, green 2, red 4, bright 8, the background
// above them. Bit 7 is the bright background where the console cannot blink (the PC with
// blink switched off), and dropped where the cell blinks through the console's own text.
TEST(ConsoleAttributes, TheBitsAreTheConsoles) {
    struct Case {
        std::uint8_t attribute;
        WORD withoutBlink;
        WORD withBlink;
    };
    const std::vector<Case> cases = {
        {0x21, FOREGROUND_BLUE | BACKGROUND_GREEN, FOREGROUND_BLUE | BACKGROUND_GREEN},
        {0x07, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
        {0x1E, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE,
         FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE},
        {0x4C, FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_RED, FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_RED},
        {0x70, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE, BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
        {0xA1, FOREGROUND_BLUE | BACKGROUND_GREEN | BACKGROUND_INTENSITY, FOREGROUND_BLUE | BACKGROUND_GREEN},
        {0x8F, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_INTENSITY,
         FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(consoleAttribute(Cell{'x', c.attribute}, false), c.withoutBlink) << int{c.attribute};
        EXPECT_EQ(consoleAttribute(Cell{'x', c.attribute}, true), c.withBlink) << int{c.attribute};
    }
}

// The PC palette as the console's colour table: COLORREF keeps red in the low byte.
TEST(ConsoleColours, TheTableIsThePcPaletteAsColorref) {
    const std::array<COLORREF, 16> expected = {
        0x000000, 0xAA0000, 0x00AA00, 0xAAAA00, 0x0000AA, 0xAA00AA, 0x0055AA, 0xAAAAAA,
        0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
    };
    EXPECT_EQ(pcColourTable(), expected);
}

// NO_COLOR set and not empty keeps the user's colours, as on Linux; the name in any case, as
// Windows reads the environment.
TEST(ConsoleColours, NoColorLeavesTheUsersColoursAlone) {
    struct Case {
        std::vector<std::string> environment;
        bool alone;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{"PATH=C:\\windows", "TERM=xterm"}, false},
        {{"NO_COLOR=1"}, true},
        {{"PATH=x", "no_color=yes"}, true},
        {{"NO_COLOR="}, false},
        {{"NO_COLORS=1"}, false},
        {{"XNO_COLOR=1"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leavesColoursAlone(c.environment), c.alone) << ::testing::PrintToString(c.environment);
    }
}

// Blinking cells: the console's colour numbers in the virtual-terminal order (red 1, blue 4),
// bright foregrounds as 90-97, blink, set again only where the colours change, the glyphs, and
// the attributes reset after them. No cursor movement: the host places the cursor in the
// buffer, where the console's own positions would count from the window.
TEST(ConsoleAttributes, BlinkingCellsAreTheConsolesBlinkingText) {
    struct Case {
        std::vector<Cell> cells;
        const wchar_t* expected;
    };
    const std::vector<Case> cases = {
        {{Cell{'A', 0xA1}}, L"\x1b[0;34;42;5mA\x1b[0m"},
        {{Cell{'*', 0x8C}}, L"\x1b[0;91;40;5m*\x1b[0m"},
        {{Cell{0xC9, 0xF4}}, L"\x1b[0;31;47;5m\u2554\x1b[0m"},
        {{Cell{0x03, 0x96}}, L"\x1b[0;33;44;5m\u2665\x1b[0m"},
        {{Cell{'A', 0xA1}, Cell{'B', 0xA1}, Cell{'C', 0xA1}}, L"\x1b[0;34;42;5mABC\x1b[0m"},
        {{Cell{'A', 0xA1}, Cell{'B', 0x9C}, Cell{'C', 0x9C}, Cell{'D', 0xA1}},
         L"\x1b[0;34;42;5mA\x1b[0;91;44;5mBC\x1b[0;34;42;5mD\x1b[0m"},
        {{}, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(blinkText(c.cells), std::wstring(c.expected));
}

// The console's cursor size is the percentage of the cell that the scan lines cover: the run
// time's underline (the bottom line) and insert cursor (the lower half), the firmware's two
// lines, a full block, and the cursor switched off.
TEST(ConsoleCursor, ScanLinesAreAPercentageOfTheCell) {
    struct Case {
        CursorShape shape;
        bool monochrome;
        DWORD size;
        bool visible;
    };
    const std::vector<Case> cases = {
        {{7, 7}, false, 13, true},   {{4, 7}, false, 50, true},  {{6, 7}, false, 25, true},
        {{0, 7}, false, 100, true},  {{12, 12}, true, 7, true},  {{6, 12}, true, 50, true},
        {{11, 12}, true, 14, true},  {{0x20, 7}, false, 100, false}, {{0x26, 0x07}, false, 25, false},
        {{7, 2}, false, 100, true},  {{0, 15}, false, 100, true},
    };
    for (const Case& c : cases) {
        const CONSOLE_CURSOR_INFO info = consoleCursor(c.shape, c.monochrome);
        EXPECT_EQ(info.dwSize, c.size) << int{c.shape.start} << "-" << int{c.shape.stop};
        EXPECT_EQ(info.bVisible != FALSE, c.visible) << int{c.shape.start} << "-" << int{c.shape.stop};
    }
}

}  // namespace
}  // namespace rootfind::platform::windows

namespace rootfind::platform::windows {
namespace {

// What is written is what changed: a run of changed rows as one rectangle from the first to
// the last changed column, rows apart as rectangles apart, nothing when nothing changed, and
// only the part of the page a smaller window shows.
TEST(ConsoleUpdates, OnlyTheChangedRowsAreWritten) {
    struct Change {
        unsigned row, column;
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;
        Viewport view;
        std::vector<CellRectangle> expected;
    };
    const Viewport whole{0, 0, 25, 80};
    const std::vector<Case> cases = {
        {"nothing", {}, whole, {}},
        {"one typed character", {{9, 42}}, whole, {{9, 42, 9, 42}}},
        {"two cells of a row", {{9, 20}, {9, 60}}, whole, {{9, 20, 9, 60}}},
        {"two rows together", {{4, 9}, {5, 30}}, whole, {{4, 9, 5, 30}}},
        {"two rows apart", {{4, 9}, {6, 30}}, whole, {{4, 9, 4, 9}, {6, 30, 6, 30}}},
        {"the corners", {{0, 0}, {24, 79}}, whole, {{0, 0, 0, 0}, {24, 79, 24, 79}}},
        {"outside the view", {{2, 5}, {20, 70}}, Viewport{10, 0, 10, 40}, {}},
        {"inside the view", {{12, 39}, {13, 0}}, Viewport{10, 0, 10, 40}, {{12, 0, 13, 39}}},
    };
    for (const Case& c : cases) {
        Display frame;
        std::vector<Cell> shown = frame.cells;
        for (const Change& change : c.changes) frame.at(change.row, change.column) = Cell{'x', 0x21};
        EXPECT_EQ(changedRectangles(shown, frame, c.view), c.expected) << c.what;
    }
}

TEST(ConsoleUpdates, ANewScreenIsOneRectangle) {
    Display frame;
    for (Cell& cell : frame.cells) cell = Cell{' ', 0x21};
    const std::vector<Cell> unknown(frame.cells.size(), Cell{0xFF, 0xFF});
    const std::vector<CellRectangle> expected = {{0, 0, 24, 79}};
    EXPECT_EQ(changedRectangles(unknown, frame, Viewport{0, 0, 25, 80}), expected);
}

}  // namespace
}  // namespace rootfind::platform::windows
