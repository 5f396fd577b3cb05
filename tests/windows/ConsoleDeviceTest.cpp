// The console host on the console the test runs in: processed input switched off while it
// runs, the page's cells and cursor shape as the console's, and the modes, cursor and colours
// put back as found at the end (and at a closed output pipe), the PC palette as the colour
// table for the run and the user's after it, blinking cells at their buffer cells, the page
// on the console where standard input or output is a pipe. It needs a
// console: the driver runs it under Wine in a tmux pane (Wine's console without a terminal has
// none of these calls).

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/CodePage437.h"
#include "platform/Display.h"
#include "platform/MakeHost.h"
#include "platform/PcKeys.h"
#include "platform/BatchDevice.h"
#include "platform/Pc.h"
#include "platform/StandardStreams.h"
#include "platform/windows/ConsoleDevice.h"
#include "platform/windows/ConsoleMapping.h"
#include "platform/vt/Renderer.h"

namespace rootfind::platform::windows {
namespace {

class InConsole : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
        screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        DWORD mode = 0;
        ASSERT_NE(GetConsoleMode(keyboard_, &mode), 0) << "the console's input: error " << GetLastError();
        ASSERT_NE(GetConsoleMode(screen_, &mode), 0) << "the console's screen: error " << GetLastError();
        takeUsersTable();
    }
    void TearDown() override {
        CloseHandle(keyboard_);
        CloseHandle(screen_);
    }
    std::unique_ptr<ConsoleDevice> host() {
        ConsoleSetup setup;
        setup.keyboard = keyboard_;
        setup.screen = screen_;
        setup.colourTable = tableCalls();
        return std::make_unique<ConsoleDevice>(setup);
    }
    DWORD inputMode() const {
        DWORD mode = 0;
        GetConsoleMode(keyboard_, &mode);
        return mode;
    }
    CONSOLE_CURSOR_INFO cursor() const {
        CONSOLE_CURSOR_INFO info{};
        GetConsoleCursorInfo(screen_, &info);
        return info;
    }
    WORD attribute() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        return info.wAttributes;
    }

    // The scheme the console of Windows 10 and Windows Terminal give by default: a user's
    // table, as the PC's is not.
    static constexpr ColourTable kUsersTable = {
        0x0C0C0C, 0xDA3700, 0x0EA113, 0xDD963A, 0x1F0FC5, 0x981788, 0x009CC1, 0xCCCCCC,
        0x767676, 0xFF783B, 0x0CC616, 0xD6D661, 0x5648E7, 0x9E00B4, 0xA5F1F9, 0xF2F2F2,
    };
    // The colour table as the host's calls to the console leave it. Wine's console keeps none
    // (it takes a table and reads back zeros), so the calls go to a table of the test's own;
    // where the console keeps one, the console's.
    static inline ColourTable table_{};
    static bool readTable(HANDLE, ColourTable& table) {
        table = table_;
        return true;
    }
    static bool writeTable(HANDLE, const ColourTable& table) {
        table_ = table;
        return true;
    }
    ColourTable colourTable() const {
        if (!consoleKeepsTable_) return table_;
        ColourTable table{};
        readColourTable(screen_, table);
        return table;
    }
    ColourTableCalls tableCalls() const {
        return consoleKeepsTable_ ? ColourTableCalls{} : ColourTableCalls{readTable, writeTable};
    }
    // The console's own table set to the user's, and whether it then reads back.
    void takeUsersTable() {
        table_ = kUsersTable;
        ColourTable back{};
        consoleKeepsTable_ = writeColourTable(screen_, kUsersTable) && readColourTable(screen_, back) && back == kUsersTable;
    }
    bool consoleKeepsTable_ = false;
    SMALL_RECT windowShown() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        return info.srWindow;
    }
    HANDLE keyboard_ = INVALID_HANDLE_VALUE;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
};

TEST_F(InConsole, ModesCursorAndColoursArePutBackAsFound) {
    const DWORD foundInput = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    ASSERT_NE(SetConsoleMode(keyboard_, foundInput), 0);
    const CONSOLE_CURSOR_INFO foundCursor{25, TRUE};
    ASSERT_NE(SetConsoleCursorInfo(screen_, &foundCursor), 0);
    ASSERT_NE(SetConsoleTextAttribute(screen_, 0x1E), 0);
    const DWORD foundOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
    ASSERT_NE(SetConsoleMode(screen_, foundOutput), 0);

    auto console = host();
    EXPECT_EQ(inputMode() & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0U)
        << "Ctrl-C is a key, no line editing or echo of the console's own";
    EXPECT_NE(inputMode() & ENABLE_WINDOW_INPUT, 0U) << "buffer-size events come";

    // A page with the insert cursor (the lower half of the cell), then one with it switched off.
    Display page;
    page.at(0, 0) = Cell{'A', 0x21};
    page.cursorShape = CursorShape{4, 7};
    console->record(page);
    console->pause(std::chrono::milliseconds(0));
    EXPECT_EQ(cursor().dwSize, 50U);
    EXPECT_NE(cursor().bVisible, FALSE);
    page.cursorShape = CursorShape{0x26, 7};
    console->record(page);
    console->pause(std::chrono::milliseconds(0));
    EXPECT_EQ(cursor().bVisible, FALSE);

    console->finish();
    EXPECT_EQ(inputMode() & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT),
              foundInput);
    EXPECT_EQ(cursor().dwSize, 25U);
    EXPECT_NE(cursor().bVisible, FALSE);
    EXPECT_EQ(attribute(), 0x1E);
    EXPECT_EQ(colourTable(), kUsersTable);
    DWORD outputMode = 0;
    GetConsoleMode(screen_, &outputMode);
    EXPECT_EQ(outputMode, foundOutput);
}

// Where the console draws with its colour table (Wine's console writes virtual-terminal text as
// text), the table is the PC's for the run, read back while it runs, and the user's after it,
// the window where it was. NO_COLOR leaves the user's table alone.
TEST_F(InConsole, TheColourTableIsThePcsForTheRunAndTheUsersAfterIt) {
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        bool pcColours;
    };
    const std::vector<Case> cases = {
        {"no NO_COLOR", {"TERM=xterm"}, true},
        {"NO_COLOR", {"NO_COLOR=1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SMALL_RECT window = windowShown();
        ConsoleSetup setup;
        setup.keyboard = keyboard_;
        setup.screen = screen_;
        setup.environment = c.environment;
        setup.colourTable = tableCalls();
        ConsoleDevice console(setup);
        if (console.showsBlink()) GTEST_SKIP() << "a console that acts on virtual-terminal text is drawn with it";
        Display page;
        page.at(0, 0) = Cell{'A', 0x21};
        console.record(page);
        console.pause(std::chrono::milliseconds(0));
        EXPECT_EQ(colourTable(), c.pcColours ? pcColourTable() : kUsersTable) << "during the run";
        console.finish();
        EXPECT_EQ(colourTable(), kUsersTable) << "after the run";
        const SMALL_RECT after = windowShown();
        EXPECT_EQ(after.Left, window.Left);
        EXPECT_EQ(after.Top, window.Top);
        EXPECT_EQ(after.Right, window.Right);
        EXPECT_EQ(after.Bottom, window.Bottom);
    }
}

// Where the console acts on virtual-terminal text (decided for it here: Wine's console writes the
// sequences as text), the page is the VT renderer's bytes, as the terminal host sends them for
// the same frames: the PC palette in 24-bit colour (the console's own sixteen with NO_COLOR),
// the first blanking, text, blink, the cursor's shapes, a scroll, and the restore at the end.
TEST_F(InConsole, WithVirtualTerminalTextThePassIsTheRenderersBytes) {
    struct Case {
        const char* what;
        std::vector<std::string> environment;
        vt::ColourMode colours;
    };
    const std::vector<Case> cases = {
        {"24-bit", {}, vt::ColourMode::TrueColour},
        {"NO_COLOR", {"NO_COLOR=1"}, vt::ColourMode::Sixteen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring written;
        ConsoleSetup setup;
        setup.keyboard = keyboard_;
        setup.screen = screen_;
        setup.environment = c.environment;
        setup.colourTable = tableCalls();
        setup.virtualTerminal = true;
        setup.writeText = [&written](std::wstring_view text) { written += text; };
        auto console = std::make_unique<ConsoleDevice>(setup);
        ASSERT_TRUE(console->showsBlink());
        EXPECT_EQ(colourTable(), kUsersTable) << "the colour table is not the console's to change";

        const SMALL_RECT window = windowShown();
        vt::RenderOptions options;
        options.colours = c.colours;
        vt::Renderer renderer(options, TerminalSize{static_cast<unsigned>(window.Bottom - window.Top + 1),
                                                    static_cast<unsigned>(window.Right - window.Left + 1)},
                              console->startState().video.cursorRow, console->startState().video.cursorColumn);
        std::string expected;
        Display page;
        const auto show = [&] {
            console->record(page);
            console->pause(std::chrono::milliseconds(0));
            renderer.record(page);
            expected += renderer.takeOutput();
        };
        const auto scroll = [&](Region region, std::uint8_t lines) {
            console->scrolled(page, region, lines);
            renderer.scrolled(page, region, lines);
        };
        const auto write = [&page](unsigned row, std::string_view text, std::uint8_t attribute) {
            for (unsigned i = 0; i < text.size(); ++i) {
                page.at(row, i) = Cell{static_cast<std::uint8_t>(text[i]), attribute};
            }
        };
        scroll(Region{}, 0);
        for (Cell& cell : page.cells) cell = Cell{' ', 0x21};
        show();
        write(2, "a = 1", 0x21);
        write(3, "\xdb\xb2 blinking", 0xA1);
        page.cursorRow = 3;
        page.cursorColumn = 4;
        page.cursorShape = CursorShape{4, 7};
        show();
        scroll(Region{1, 0, 24, 79}, 1);
        std::copy(page.cells.begin() + 2 * 80, page.cells.end(), page.cells.begin() + 80);
        std::fill(page.cells.end() - 80, page.cells.end(), Cell{' ', 0x21});
        write(24, "X1 = 1", 0x1E);
        page.cursorShape = CursorShape{0x26, 7};
        show();
        console->finish();
        expected += renderer.restoreSequence();

        std::string got(written.size() * 3, '\0');
        got.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, written.data(), static_cast<int>(written.size()),
                                                                got.data(), static_cast<int>(got.size()), nullptr, nullptr)));
        EXPECT_EQ(got, expected);
        if (c.colours == vt::ColourMode::TrueColour) {
            EXPECT_NE(got.find("48;2;0;170;0"), std::string::npos) << "the PC's green background";
        }
    }
}

// The console holds the cursor's size as the percentage of the cell the page's shape covers:
// overwrite's bottom line, insert's lower half, the firmware's two lines, and the monochrome
// cell's fourteen lines.
TEST_F(InConsole, TheCursorSizeIsTheShapesShareOfTheCell) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        CursorShape shape;
        DWORD size;
    };
    const Case cases[] = {
        {"overwrite", 3, CursorShape{bottomScanLine(false), bottomScanLine(false)}, 13},
        {"insert", 3, CursorShape{4, bottomScanLine(false)}, 50},
        {"the firmware's", 3, modeSetCursor(false), 25},
        {"monochrome overwrite", 7, CursorShape{bottomScanLine(true), bottomScanLine(true)}, 7},
        {"monochrome insert", 7, CursorShape{4, bottomScanLine(true)}, 64},
    };
    auto console = host();
    for (const Case& c : cases) {
        Display page;
        page.mode = c.mode;
        page.cursorShape = c.shape;
        console->record(page);
        console->pause(std::chrono::milliseconds(0));
        EXPECT_EQ(cursor().dwSize, c.size) << c.what;
        EXPECT_NE(cursor().bVisible, FALSE) << c.what;
    }
    console->finish();
}

// The window closed, logoff and shutdown put the console back at once, before Windows ends the
// process; the console cannot be made to send them here, so the handler is given them.
TEST_F(InConsole, CloseLogoffAndShutdownPutTheConsoleBack) {
    const DWORD foundInput = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    for (const DWORD event : {DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_LOGOFF_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}}) {
        ASSERT_NE(SetConsoleMode(keyboard_, foundInput), 0);
        const CONSOLE_CURSOR_INFO foundCursor{25, TRUE};
        ASSERT_NE(SetConsoleCursorInfo(screen_, &foundCursor), 0);
        ASSERT_NE(SetConsoleTextAttribute(screen_, 0x1E), 0);

        auto console = host();
        Display page;
        page.at(0, 0) = Cell{'A', 0x21};
        page.cursorShape = CursorShape{0x26, 7};  // switched off
        console->record(page);
        console->pause(std::chrono::milliseconds(0));
        ASSERT_EQ(cursor().bVisible, FALSE) << "event " << event;
        ASSERT_EQ(colourTable(), pcColourTable()) << "event " << event;

        EXPECT_EQ(onConsoleControl(event), FALSE) << "Windows ends the process after event " << event;
        EXPECT_EQ(inputMode() & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT),
                  foundInput)
            << "event " << event;
        EXPECT_EQ(cursor().dwSize, 25U) << "event " << event;
        EXPECT_NE(cursor().bVisible, FALSE) << "event " << event;
        EXPECT_EQ(attribute(), 0x1E) << "event " << event;
        EXPECT_EQ(colourTable(), kUsersTable) << "event " << event;
        console->finish();
    }
}

// The page's cells reach the console's buffer at the window's top-left, in their attributes.
TEST_F(InConsole, ThePageIsInTheConsolesCells) {
    auto console = host();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_NE(GetConsoleScreenBufferInfo(screen_, &info), 0);
    Display page;
    page.at(2, 3) = Cell{0xC9, 0x1E};
    page.at(2, 4) = Cell{'x', 0x21};
    console->record(page);
    console->pause(std::chrono::milliseconds(0));
    CHAR_INFO cells[2]{};
    SMALL_RECT from{static_cast<SHORT>(info.srWindow.Left + 3), static_cast<SHORT>(info.srWindow.Top + 2),
                    static_cast<SHORT>(info.srWindow.Left + 4), static_cast<SHORT>(info.srWindow.Top + 2)};
    ASSERT_NE(ReadConsoleOutputW(screen_, cells, COORD{2, 1}, COORD{0, 0}, &from), 0);
    EXPECT_EQ(cells[0].Char.UnicodeChar, L'\u2554');
    EXPECT_EQ(cells[0].Attributes, 0x1E);
    EXPECT_EQ(cells[1].Char.UnicodeChar, L'x');
    EXPECT_EQ(cells[1].Attributes, 0x21);
    console->finish();
}

// A scroll of rows 1-24 moves the console's cells up at once, row 25 left in place; the next
// frame writes only the row it uncovered.
TEST_F(InConsole, AScrollMovesTheCellsAndLeavesRow25) {
    auto console = host();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_NE(GetConsoleScreenBufferInfo(screen_, &info), 0);
    Display page;
    for (unsigned r = 0; r < 25; ++r) page.at(r, 0) = Cell{static_cast<std::uint8_t>('A' + r), 0x21};
    console->record(page);
    console->pause(std::chrono::milliseconds(0));
    const auto firstColumn = [&] {
        std::vector<CHAR_INFO> cells(25);
        SMALL_RECT from{info.srWindow.Left, info.srWindow.Top, info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + 24)};
        ReadConsoleOutputW(screen_, cells.data(), COORD{1, 25}, COORD{0, 0}, &from);
        std::wstring column;
        for (const CHAR_INFO& cell : cells) column += cell.Char.UnicodeChar;
        return column;
    };
    ASSERT_EQ(firstColumn(), L"ABCDEFGHIJKLMNOPQRSTUVWXY");

    const ConsoleOutputCount before = console->outputCount();
    console->scrolled(page, Region{0, 0, 23, 79}, 1);
    EXPECT_EQ(firstColumn().substr(0, 23), L"BCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(firstColumn()[24], L'Y') << "row 25 stays";
    // The page as the scroll service leaves it: row 24 blank.
    for (unsigned r = 0; r < 23; ++r) page.at(r, 0) = page.at(r + 1, 0);
    page.at(23, 0) = Cell{' ', 0x21};
    console->record(page);
    console->pause(std::chrono::milliseconds(0));
    EXPECT_EQ(firstColumn(), L"BCDEFGHIJKLMNOPQRSTUVWX Y");
    EXPECT_EQ(console->outputCount().cells - before.cells, 80U) << "only the uncovered row is written";
    console->finish();
}

// The classic console's buffer: taller than the window, lines of history above it. The
// buffer and the window are put back after each test.
class TallBuffer : public InConsole {
protected:
    static constexpr SHORT kRows = 100;
    void SetUp() override {
        InConsole::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(GetConsoleScreenBufferInfo(screen_, &found_), 0);
        ASSERT_EQ(windowRows(), 25) << "the page's own window";
        ASSERT_EQ(found_.dwSize.X, 80);
        ASSERT_NE(SetConsoleScreenBufferSize(screen_, COORD{found_.dwSize.X, kRows}), 0) << "error " << GetLastError();
        FlushConsoleInputBuffer(keyboard_);  // the size event
    }
    void TearDown() override {
        moveWindowTo(0);
        SetConsoleScreenBufferSize(screen_, found_.dwSize);
        SetConsoleWindowInfo(screen_, TRUE, &found_.srWindow);
        FlushConsoleInputBuffer(keyboard_);
        InConsole::TearDown();
    }
    SHORT windowRows() const { return static_cast<SHORT>(found_.srWindow.Bottom - found_.srWindow.Top + 1); }
    bool moveWindowTo(SHORT top) {
        SMALL_RECT window{found_.srWindow.Left, top, found_.srWindow.Right, static_cast<SHORT>(top + windowRows() - 1)};
        CONSOLE_SCREEN_BUFFER_INFO info{};
        return SetConsoleWindowInfo(screen_, TRUE, &window) != 0 && GetConsoleScreenBufferInfo(screen_, &info) != 0 &&
               info.srWindow.Top == top;
    }
    void fill(wchar_t character, WORD attribute) {
        DWORD done = 0;
        const DWORD cells = static_cast<DWORD>(found_.dwSize.X) * static_cast<DWORD>(kRows);
        FillConsoleOutputCharacterW(screen_, character, cells, COORD{0, 0}, &done);
        FillConsoleOutputAttribute(screen_, attribute, cells, COORD{0, 0}, &done);
    }
    // The buffer's cells, row by row.
    std::vector<CHAR_INFO> buffer() const {
        const SHORT columns = found_.dwSize.X;
        std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * kRows);
        for (SHORT top = 0; top < kRows; top = static_cast<SHORT>(top + 25)) {
            SMALL_RECT from{0, top, static_cast<SHORT>(columns - 1), static_cast<SHORT>(top + 24)};
            ReadConsoleOutputW(screen_, cells.data() + static_cast<std::size_t>(top) * static_cast<std::size_t>(columns),
                               COORD{columns, 25}, COORD{0, 0}, &from);
        }
        return cells;
    }
    CONSOLE_SCREEN_BUFFER_INFO found_{};
};

// Blinking cells in the classic console, the window at the buffer's bottom or higher in its
// history, or moved away from the page before it is drawn: each cell at its own buffer cell,
// blinking in its colours where the console blinks (the foreground on the dark background), or
// on the bright background where it cannot, as the PC shows blink switched off; nothing else
// of the buffer touched.
TEST_F(TallBuffer, BlinkingCellsAreAtTheirBufferCellsInTheirColours) {
    struct Case {
        const char* what;
        SHORT windowTop;
        SHORT movedTo;
    };
    const SHORT bottom = static_cast<SHORT>(kRows - windowRows());
    const Case cases[] = {
        {"the window at the bottom", bottom, bottom},
        {"the window in the history", 40, 40},
        {"the window moved away", bottom, 10},
    };
    Display page;
    for (unsigned r = 0; r < 25; ++r) {
        for (unsigned c = 0; c < 80; ++c) page.at(r, c) = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 0x21};
    }
    page.at(2, 5) = Cell{'A', 0xA1};
    page.at(2, 6) = Cell{'B', 0x9C};
    page.at(2, 7) = Cell{'C', 0x9C};
    page.at(12, 0) = Cell{0xC9, 0xF4};
    page.at(24, 0) = Cell{'Z', 0xA1};
    page.at(24, 79) = Cell{'*', 0x8C};
    page.cursorRow = 10;
    page.cursorColumn = 3;
    const auto columns = static_cast<unsigned>(found_.dwSize.X);
    // The cells of the buffer that differ from what they should be, and the first of them.
    const auto differences = [&](const std::vector<CHAR_INFO>& cells, const auto& expected) {
        unsigned wrong = 0;
        std::string first;
        for (unsigned y = 0; y < static_cast<unsigned>(kRows); ++y) {
            for (unsigned x = 0; x < columns; ++x) {
                const CHAR_INFO& got = cells[y * columns + x];
                const CHAR_INFO want = expected(y, x);
                if (got.Char.UnicodeChar == want.Char.UnicodeChar && got.Attributes == want.Attributes) continue;
                if (wrong++ == 0) {
                    first = "row " + std::to_string(y) + " column " + std::to_string(x) + ": " +
                            std::to_string(got.Char.UnicodeChar) + "/" + std::to_string(got.Attributes) + " for " +
                            std::to_string(want.Char.UnicodeChar) + "/" + std::to_string(want.Attributes);
                }
            }
        }
        return std::to_string(wrong) + (wrong > 0 ? " cells wrong, the first at buffer " + first : "");
    };
    const auto untouched = [](unsigned, unsigned) {
        CHAR_INFO cell{};
        cell.Char.UnicodeChar = L'.';
        cell.Attributes = 0x07;
        return cell;
    };
    for (const Case& c : cases) {
        fill(L'.', 0x07);
        ASSERT_TRUE(moveWindowTo(c.windowTop)) << c.what;
        const COORD startCursor{7, static_cast<SHORT>(c.windowTop + 10)};
        SetConsoleCursorPosition(screen_, startCursor);
        auto console = host();
        CONSOLE_SCREEN_BUFFER_INFO started{};
        GetConsoleScreenBufferInfo(screen_, &started);
        EXPECT_EQ(started.dwCursorPosition.X, startCursor.X) << c.what << ": the cursor where it was";
        EXPECT_EQ(started.dwCursorPosition.Y, startCursor.Y) << c.what << ": the cursor where it was";
        EXPECT_EQ(differences(buffer(), untouched), "0") << c.what << ": nothing drawn before the first frame";

        ASSERT_TRUE(moveWindowTo(c.movedTo)) << c.what;
        console->record(page);
        console->pause(std::chrono::milliseconds(0));
        const auto drawn = [&](unsigned y, unsigned x) {
            const auto top = static_cast<unsigned>(c.windowTop);
            if (y < top || y >= top + 25U || x >= 80) return untouched(y, x);
            const Cell cell = page.at(y - top, x);
            CHAR_INFO shown{};
            shown.Char.UnicodeChar = static_cast<WCHAR>(glyphOf(cell.code));
            shown.Attributes = cell.blink() && console->showsBlink() ? cell.attribute & 0x7FU : cell.attribute;
            return shown;
        };
        EXPECT_EQ(differences(buffer(), drawn), "0") << c.what;
        console->finish();
    }
}

INPUT_RECORD keyRecord(WORD virtualKey, WORD scan, wchar_t character, DWORD state, bool down = true) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    record.Event.KeyEvent.wVirtualScanCode = scan;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

// Standard input or output as a pipe, the other the console: the page on the console
// (through CONIN$ or CONOUT$), the bytes through the pipe. The process's standard handles are
// put back after each test.
class Redirected : public InConsole {
protected:
    void SetUp() override {
        InConsole::SetUp();
        foundInput_ = GetStdHandle(STD_INPUT_HANDLE);
        foundOutput_ = GetStdHandle(STD_OUTPUT_HANDLE);
        ASSERT_NE(CreatePipe(&pipeRead_, &pipeWrite_, nullptr, 0), 0);
    }
    void TearDown() override {
        SetStdHandle(STD_INPUT_HANDLE, foundInput_);
        SetStdHandle(STD_OUTPUT_HANDLE, foundOutput_);
        closePipe(pipeRead_);
        closePipe(pipeWrite_);
        InConsole::TearDown();
    }
    static void closePipe(HANDLE& end) {
        if (end != nullptr) CloseHandle(end);
        end = nullptr;
    }
    // The cells of one row of the console from a column, where the window's top-left was
    // when the host started.
    std::wstring shownText(const SMALL_RECT& window, int row, int column, int count) const {
        std::vector<CHAR_INFO> cells(static_cast<std::size_t>(count));
        SMALL_RECT from{static_cast<SHORT>(window.Left + column), static_cast<SHORT>(window.Top + row),
                        static_cast<SHORT>(window.Left + column + count - 1), static_cast<SHORT>(window.Top + row)};
        ReadConsoleOutputW(screen_, cells.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0}, &from);
        std::wstring text;
        for (const CHAR_INFO& cell : cells) text += cell.Char.UnicodeChar;
        return text;
    }
    SMALL_RECT window() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        return info.srWindow;
    }
    std::string waitingInPipe() const {
        DWORD available = 0;
        if (PeekNamedPipe(pipeRead_, nullptr, 0, nullptr, &available, nullptr) == 0 || available == 0) return "";
        std::string bytes(available, '\0');
        DWORD got = 0;
        ReadFile(pipeRead_, bytes.data(), available, &got, nullptr);
        bytes.resize(got);
        return bytes;
    }
    static Display pageWith(const char* text, unsigned row, std::uint8_t attribute) {
        Display page;
        for (unsigned c = 0; text[c] != '\0'; ++c) page.at(row, c) = Cell{static_cast<std::uint8_t>(text[c]), attribute};
        return page;
    }
    HANDLE foundInput_ = nullptr;
    HANDLE foundOutput_ = nullptr;
    HANDLE pipeRead_ = nullptr;
    HANDLE pipeWrite_ = nullptr;
};

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Standard output a pipe: the page goes to the console's screen, what the program writes to
// standard output goes to the pipe, all of it before the program waits.
TEST_F(Redirected, OutputToAPipeThePageOnTheConsole) {
    ASSERT_NE(SetStdHandle(STD_INPUT_HANDLE, keyboard_), 0);
    ASSERT_NE(SetStdHandle(STD_OUTPUT_HANDLE, pipeWrite_), 0);
    const SMALL_RECT at = window();
    Host made = makeHost();
    ASSERT_NE(dynamic_cast<ConsoleDevice*>(made.device.get()), nullptr) << "the console host";
    Pc pc(std::move(made));
    EXPECT_TRUE(pc.redirected(Handle::StandardOutput));
    EXPECT_FALSE(pc.redirected(Handle::StandardInput));
    EXPECT_EQ(inputMode() & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0U) << "keys from the console";

    EXPECT_FALSE(pc.writeStandardOutput(bytesOf("X = 1\r\n")).has_value());
    pc.display() = pageWith("a = ", 4, 0x21);
    pc.pause(std::chrono::milliseconds(0));
    EXPECT_EQ(waitingInPipe(), "X = 1\r\n") << "out before the wait";
    EXPECT_EQ(shownText(at, 4, 0, 4), L"a = ");
    // And before the wait for a key.
    FlushConsoleInputBuffer(keyboard_);
    const INPUT_RECORD typed[] = {keyRecord('A', 0x1E, L'a', 0)};
    DWORD written = 0;
    ASSERT_NE(WriteConsoleInputW(keyboard_, typed, 1, &written), 0);
    EXPECT_FALSE(pc.writeStandardOutput(bytesOf("or 2\r\n")).has_value());
    EXPECT_EQ(pc.readKey().character, 'a');
    EXPECT_EQ(waitingInPipe(), "or 2\r\n") << "out before the key";
    pc.finish();
}

// Standard input a pipe: its bytes are the program's standard input, the page is on the
// console's screen.
TEST_F(Redirected, InputFromAPipeThePageOnTheConsole) {
    const std::string sent = "1\r\n-3\r\n2\n";
    DWORD written = 0;
    ASSERT_NE(WriteFile(pipeWrite_, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr), 0);
    closePipe(pipeWrite_);
    ASSERT_NE(SetStdHandle(STD_INPUT_HANDLE, pipeRead_), 0);
    ASSERT_NE(SetStdHandle(STD_OUTPUT_HANDLE, screen_), 0);
    const SMALL_RECT at = window();
    Host made = makeHost();
    ASSERT_NE(dynamic_cast<ConsoleDevice*>(made.device.get()), nullptr) << "the console host";
    Pc pc(std::move(made));
    EXPECT_TRUE(pc.redirected(Handle::StandardInput));
    EXPECT_FALSE(pc.redirected(Handle::StandardOutput));

    pc.display() = pageWith("b = ", 7, 0x21);
    std::string got;
    for (;;) {
        const ReadResult read = pc.readStandardInput();
        if (read.status != ReadResult::Status::Byte) {
            EXPECT_EQ(read.status, ReadResult::Status::End);
            break;
        }
        got += static_cast<char>(read.byte);
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(shownText(at, 7, 0, 4), L"b = ") << "shown before the read";
    pc.finish();
}

// Standard handles of the console's other kind (`rootfind < CONOUT$ > CONIN$` in cmd): the
// console still, the keys from its input buffer and the page on its screen buffer.
TEST_F(Redirected, ConsoleHandlesOfTheOtherKindAreTheConsole) {
    ASSERT_NE(SetStdHandle(STD_INPUT_HANDLE, screen_), 0);
    ASSERT_NE(SetStdHandle(STD_OUTPUT_HANDLE, keyboard_), 0);
    const SMALL_RECT at = window();
    Host made = makeHost();
    ASSERT_NE(dynamic_cast<ConsoleDevice*>(made.device.get()), nullptr) << "the console host";
    Pc pc(std::move(made));
    EXPECT_FALSE(pc.redirected(Handle::StandardInput));
    EXPECT_FALSE(pc.redirected(Handle::StandardOutput));

    pc.display() = pageWith("a = ", 4, 0x21);
    pc.pause(std::chrono::milliseconds(0));
    EXPECT_EQ(shownText(at, 4, 0, 4), L"a = ");
    FlushConsoleInputBuffer(keyboard_);
    const INPUT_RECORD typed[] = {keyRecord('A', 0x1E, L'a', 0)};
    DWORD written = 0;
    ASSERT_NE(WriteConsoleInputW(keyboard_, typed, 1, &written), 0);
    ASSERT_TRUE(pc.keyWaiting()) << "keys from the console's input";
    EXPECT_EQ(pc.readKey().character, 'a');
    pc.finish();
}

// Standard output a pipe whose reader has gone: the next write ends the run with exit code 1,
// the console put back as found first (the run is a child process on the same console).
TEST_F(Redirected, AClosedOutputPipeEndsTheRunWithTheConsolePutBack) {
    const DWORD foundInput = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    ASSERT_NE(SetConsoleMode(keyboard_, foundInput), 0);
    const CONSOLE_CURSOR_INFO foundCursor{80, TRUE};
    ASSERT_NE(SetConsoleCursorInfo(screen_, &foundCursor), 0);
    ASSERT_NE(SetConsoleTextAttribute(screen_, 0x1E), 0);
    // The run: the cursor switched off and the input mode the host's, then a write.
    const auto run = [this] {
        closePipe(pipeRead_);
        SetStdHandle(STD_INPUT_HANDLE, keyboard_);
        SetStdHandle(STD_OUTPUT_HANDLE, pipeWrite_);
        Pc pc(makeHost());
        pc.display() = pageWith("a = ", 4, 0x21);
        pc.setCursorShape(CursorShape{0x26, 7});
        pc.pause(std::chrono::milliseconds(0));
        if (cursor().dwSize == 80 || cursor().bVisible != FALSE || (inputMode() & ENABLE_PROCESSED_INPUT) != 0) std::_Exit(3);
        if (consoleKeepsTable_ && colourTable() != pcColourTable()) std::_Exit(4);
        (void)pc.writeStandardOutput(bytesOf("X = 1\r\n"));
        pc.pause(std::chrono::milliseconds(0));
        std::_Exit(2);
    };
    EXPECT_EXIT(run(),
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(inputMode() & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT),
              foundInput);
    EXPECT_EQ(cursor().dwSize, 80U);
    EXPECT_NE(cursor().bVisible, FALSE);
    EXPECT_EQ(attribute(), 0x1E);
    if (consoleKeepsTable_) {
        EXPECT_EQ(colourTable(), kUsersTable);
    }
}

// Both handles redirected: a batch run, the console left alone.
TEST_F(Redirected, BothRedirectedLeaveTheConsoleAlone) {
    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    ASSERT_NE(CreatePipe(&inputRead, &inputWrite, nullptr, 0), 0);
    CloseHandle(inputWrite);
    ASSERT_NE(SetStdHandle(STD_INPUT_HANDLE, inputRead), 0);
    ASSERT_NE(SetStdHandle(STD_OUTPUT_HANDLE, pipeWrite_), 0);
    const DWORD foundInput = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    ASSERT_NE(SetConsoleMode(keyboard_, foundInput), 0);
    const CONSOLE_CURSOR_INFO foundCursor{25, TRUE};
    ASSERT_NE(SetConsoleCursorInfo(screen_, &foundCursor), 0);
    DWORD foundOutput = 0;
    GetConsoleMode(screen_, &foundOutput);
    const SMALL_RECT at = window();
    DWORD marked = 0;
    FillConsoleOutputCharacterW(screen_, L'~', 4, COORD{at.Left, static_cast<SHORT>(at.Top + 4)}, &marked);

    Host made = makeHost();
    ASSERT_NE(dynamic_cast<BatchDevice*>(made.device.get()), nullptr) << "the batch device";
    auto pc = std::make_unique<Pc>(std::move(made));
    EXPECT_TRUE(pc->redirected(Handle::StandardInput));
    EXPECT_TRUE(pc->redirected(Handle::StandardOutput));
    pc->display() = pageWith("a = ", 4, 0x21);
    pc->setCursorShape(CursorShape{0x26, 7});
    pc->pause(std::chrono::milliseconds(0));
    EXPECT_FALSE(pc->writeStandardOutput(bytesOf("a = ")).has_value());
    EXPECT_EQ(pc->readStandardInput().status, ReadResult::Status::End);
    EXPECT_EQ(waitingInPipe(), "a = ");
    DWORD outputMode = 0;
    GetConsoleMode(screen_, &outputMode);
    EXPECT_EQ(inputMode(), foundInput);
    EXPECT_EQ(outputMode, foundOutput);
    EXPECT_EQ(cursor().dwSize, 25U);
    EXPECT_NE(cursor().bVisible, FALSE);
    EXPECT_EQ(shownText(at, 4, 0, 4), L"~~~~") << "the page is not on the console";
    pc.reset();
    CloseHandle(inputRead);
}

// The console's input events become keys in order: releases, a modifier alone and a character
// outside code page 437 give none; a paste (no virtual key) is typed; the Cancel key is
// Ctrl-Break, ahead of the keys; "is a key waiting" takes nothing away.
TEST_F(InConsole, InputEventsAreTheFirmwaresKeys) {
    auto console = host();
    FlushConsoleInputBuffer(keyboard_);
    const INPUT_RECORD records[] = {
        keyRecord('A', 0x1E, L'a', 0),
        keyRecord('A', 0x1E, L'a', 0, false),
        keyRecord(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
        keyRecord(VK_UP, 0x48, 0, ENHANCED_KEY),
        keyRecord(0, 0, L'\u20AC', 0),
        keyRecord(0, 0, L'7', 0),
        keyRecord('C', 0x2E, L'\x03', LEFT_CTRL_PRESSED),
        keyRecord(VK_CANCEL, 0x46, 0, LEFT_CTRL_PRESSED),
    };
    DWORD written = 0;
    ASSERT_NE(WriteConsoleInputW(keyboard_, records, static_cast<DWORD>(std::size(records)), &written), 0);
    ASSERT_EQ(written, std::size(records));
    EXPECT_TRUE(console->keyWaiting());
    EXPECT_TRUE(console->keyWaiting()) << "a peek";
    const KeyCode expected[] = {{0x00, 0x00}, {'a', 0x1E}, {0x00, 0x48}, {'7', 0x08}, {0x03, 0x2E}};
    for (const KeyCode key : expected) {
        const KeyCode got = console->readKey();
        EXPECT_EQ(got.character, key.character);
        EXPECT_EQ(got.scan, key.scan);
    }
    EXPECT_FALSE(console->keyWaiting());
    console->finish();
}

// Ctrl-Break as the console reports it, a control event (the console cannot be made to send
// one here, so the handler is given it), is Ctrl-Break ahead of the keys typed; Ctrl-C as an
// event, which some consoles send even with processed input off, is the Ctrl-C key.
TEST_F(InConsole, TheBreakAndInterruptEventsAreCtrlBreakAndCtrlC) {
    auto console = host();
    FlushConsoleInputBuffer(keyboard_);
    const INPUT_RECORD typed[] = {keyRecord('A', 0x1E, L'a', 0)};
    DWORD written = 0;
    ASSERT_NE(WriteConsoleInputW(keyboard_, typed, 1, &written), 0);
    EXPECT_EQ(onConsoleControl(CTRL_BREAK_EVENT), TRUE);
    EXPECT_TRUE(console->keyWaiting());
    const KeyCode first = console->readKey();
    EXPECT_EQ(first.character, 0x00);
    EXPECT_EQ(first.scan, 0x00) << "Ctrl-Break first";
    const KeyCode second = console->readKey();
    EXPECT_EQ(second.character, 'a');
    EXPECT_EQ(onConsoleControl(CTRL_C_EVENT), TRUE);
    const KeyCode third = console->readKey();
    EXPECT_EQ(third.character, 0x03);
    EXPECT_EQ(third.scan, 0x2E);
    EXPECT_FALSE(console->keyWaiting());
    console->finish();
}

// --- The window at the end -----------------------------------------------------------------

// The program's own run, where Windows' rule would apply: Wine's console in a pane holds this
// process alone and has a window (a message window), so the console host keeps the final
// screen as it does for a program started from Explorer. The test stands where the user sits,
// on another thread: it reads the title, the page and the cursor while the host waits, and types.
class WindowAtEndInConsole : public InConsole {
protected:
    static constexpr std::wstring_view kClosingTitle = L"rootfind - press a key to close this window";

    std::unique_ptr<ConsoleDevice> ownRun(bool inputIsConsole = true) {
        ConsoleSetup setup;
        setup.keyboard = keyboard_;
        setup.screen = screen_;
        setup.mayKeepWindow = true;
        auto console = std::make_unique<ConsoleDevice>(setup);
        // Redirection as the Pc gives it: the run's handles.
        handles_ = std::make_unique<StandardStreams>(nullptr, nullptr, ConsoleHandles{inputIsConsole, true});
        console->useHandles(handles_.get());
        return console;
    }
    std::unique_ptr<StandardHandles> handles_;
    std::wstring title() const {
        std::wstring text(1024, L'\0');
        text.resize(GetConsoleTitleW(text.data(), static_cast<DWORD>(text.size())));
        return text;
    }
    bool waitForTitle(std::wstring_view wanted) const {
        for (int i = 0; i < 500; ++i) {
            if (title() == wanted) return true;
            Sleep(10);
        }
        return false;
    }
    void type(std::initializer_list<INPUT_RECORD> records) const {
        DWORD written = 0;
        WriteConsoleInputW(keyboard_, std::data(records), static_cast<DWORD>(records.size()), &written);
    }
    // The page's last frame: a blue-on-green row and the cursor at row 24, column 1 in the
    // overwrite shape, as the program leaves it after the answer N.
    static Display lastPage() {
        Display page;
        for (unsigned c = 0; c < 10; ++c) page.at(23, c) = Cell{static_cast<std::uint8_t>('0' + c), 0x21};
        page.cursorRow = 23;
        page.cursorColumn = 0;
        page.cursorShape = CursorShape{6, 7};
        return page;
    }
    // Whether finish returns within the time (released by a key after it, so that a wrong wait
    // fails the test rather than hanging it).
    static bool endsWithin(ConsoleDevice& console, DWORD milliseconds, HANDLE keyboard) {
        std::atomic<bool> ended{false};
        std::thread watchdog([&] {
            for (DWORD waited = 0; waited < milliseconds && !ended; waited += 10) Sleep(10);
            const INPUT_RECORD release = keyRecord('Q', 0x10, L'q', 0);
            DWORD written = 0;
            while (!ended) {
                WriteConsoleInputW(keyboard, &release, 1, &written);
                Sleep(50);
            }
        });
        const auto start = GetTickCount64();
        console.finish();
        const bool inTime = GetTickCount64() - start < milliseconds;
        ended = true;
        watchdog.join();
        return inTime;
    }
};

TEST_F(WindowAtEndInConsole, TheFinalScreenStaysUntilAKeyWithTheTitleTelling) {
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const auto pressing = [this](INPUT_RECORD key) { return [this, key] { type({key}); }; };
    const std::vector<Case> cases = {
        {"a key", pressing(keyRecord('X', 0x2D, L'x', 0))},
        {"Ctrl-C, a key with processed input off", pressing(keyRecord('C', 0x2E, L'\x03', LEFT_CTRL_PRESSED))},
        {"Ctrl-Break, a control event", [] { onConsoleControl(CTRL_BREAK_EVENT); }},
        {"Ctrl-C as a control event", [] { onConsoleControl(CTRL_C_EVENT); }},
    };
    ASSERT_NE(SetConsoleTitleW(L"the user's title"), 0);
    // A Ctrl-C typed after a wrong early end meets processed input again: ignored, so that
    // the test fails rather than the process ending.
    SetConsoleCtrlHandler(nullptr, TRUE);
    for (const Case& c : cases) {
        FlushConsoleInputBuffer(keyboard_);
        auto console = ownRun();
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ASSERT_NE(GetConsoleScreenBufferInfo(screen_, &info), 0);
        const Display page = lastPage();
        console->record(page);
        console->pause(std::chrono::milliseconds(0));
        // Typed ahead: the answer's key and its release to come, a Ctrl-Break not yet taken.
        type({keyRecord(VK_RETURN, 0x1C, L'\r', 0)});
        onConsoleControl(CTRL_BREAK_EVENT);

        std::atomic<bool> ended{false};
        bool titled = false;
        bool waitedPastTypedAhead = false;
        bool waitedPastReleaseAndShift = false;
        std::vector<CHAR_INFO> row(10);
        CONSOLE_SCREEN_BUFFER_INFO during{};
        CONSOLE_CURSOR_INFO cursorDuring{};
        std::thread user([&] {
            titled = waitForTitle(kClosingTitle);
            Sleep(200);
            waitedPastTypedAhead = !ended;
            SMALL_RECT from{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + 23),
                            static_cast<SHORT>(info.srWindow.Left + 9), static_cast<SHORT>(info.srWindow.Top + 23)};
            ReadConsoleOutputW(screen_, row.data(), COORD{10, 1}, COORD{0, 0}, &from);
            GetConsoleScreenBufferInfo(screen_, &during);
            GetConsoleCursorInfo(screen_, &cursorDuring);
            type({keyRecord(VK_RETURN, 0x1C, L'\r', 0, false), keyRecord(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED)});
            Sleep(200);
            waitedPastReleaseAndShift = !ended;
            c.close();
        });
        const bool inTime = endsWithin(*console, 10000, keyboard_);
        ended = true;
        user.join();

        EXPECT_TRUE(inTime) << c.what << " ends the wait";
        EXPECT_TRUE(titled) << c.what << ": the title tells that a key closes the window";
        EXPECT_TRUE(waitedPastTypedAhead) << c.what << ": keys typed before the end are dropped";
        EXPECT_TRUE(waitedPastReleaseAndShift) << c.what << ": a release or Shift alone does not close it";
        for (unsigned i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].Char.UnicodeChar, static_cast<WCHAR>('0' + i)) << c.what << ", column " << i;
            EXPECT_EQ(row[i].Attributes, 0x21) << c.what << ", column " << i;
        }
        EXPECT_EQ(during.dwCursorPosition.X, info.srWindow.Left) << c.what << ": the cursor as the page has it";
        EXPECT_EQ(during.dwCursorPosition.Y, info.srWindow.Top + 23) << c.what;
        EXPECT_EQ(cursorDuring.dwSize, consoleCursor(page.cursorShape, false).dwSize) << c.what;
        EXPECT_NE(cursorDuring.bVisible, FALSE) << c.what;
        EXPECT_EQ(title(), L"the user's title") << c.what << ": the title put back";
    }
    SetConsoleCtrlHandler(nullptr, FALSE);
}

// No wait where the window is going anyway or the run is not the user's at the console.
TEST_F(WindowAtEndInConsole, NoWaitWhenTheWindowClosesOrInputIsRedirected) {
    {
        auto console = ownRun();
        console->record(lastPage());
        console->pause(std::chrono::milliseconds(0));
        EXPECT_EQ(onConsoleControl(CTRL_CLOSE_EVENT), FALSE);
        EXPECT_TRUE(endsWithin(*console, 2000, keyboard_)) << "the window closing";
    }
    {
        auto console = ownRun(false);
        console->record(lastPage());
        console->pause(std::chrono::milliseconds(0));
        EXPECT_TRUE(endsWithin(*console, 2000, keyboard_)) << "standard input a file or a pipe";
    }
    FlushConsoleInputBuffer(keyboard_);
}


}  // namespace
}  // namespace rootfind::platform::windows
