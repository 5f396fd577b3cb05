#include "platform/windows/ConsoleDevice.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <atomic>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include "platform/CodePage437.h"
#include "platform/PcKeys.h"
#include "platform/StandardStreams.h"
#include "platform/windows/ConsoleMapping.h"
#include "platform/windows/HandleStream.h"
#include "platform/windows/WindowAtEnd.h"

namespace rootfind::platform::windows {
namespace {

// The console as found, put back by whichever way out comes first.
struct FoundConsole {
    HANDLE keyboard = INVALID_HANDLE_VALUE;
    HANDLE screen = INVALID_HANDLE_VALUE;
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    bool haveInputMode = false;
    bool haveOutputMode = false;
    CONSOLE_CURSOR_INFO cursor{25, TRUE};
    bool haveCursor = false;
    WORD attribute = 0x07;
    bool haveAttribute = false;
    ColourTable colourTable{};  // the user's, where the run set the PC's
    bool haveColourTable = false;
    ColourTableCalls colourCalls{};
};

FoundConsole gFound;
std::atomic<bool> gRestorePending{false};
std::atomic<unsigned> gBreaks{0};
std::atomic<unsigned> gInterrupts{0};
HANDLE gWake = nullptr;  // set by the control handler so that a wait ends at once
std::atomic<RunEnd> gEnding{RunEnd::Program};

// The PC's colours for the run in place of the user's table, which is kept for the restore.
void takeColourTable(HANDLE screen, const ColourTableCalls& calls) {
    gFound.colourCalls = calls;
    gFound.haveColourTable = calls.read(screen, gFound.colourTable) && calls.write(screen, pcColourTable());
}

void restoreFound() {
    if (!gRestorePending.exchange(false)) return;
    if (gFound.haveInputMode) SetConsoleMode(gFound.keyboard, gFound.inputMode);
    if (gFound.haveOutputMode) SetConsoleMode(gFound.screen, gFound.outputMode);
    if (gFound.haveCursor) SetConsoleCursorInfo(gFound.screen, &gFound.cursor);
    if (gFound.haveColourTable) gFound.colourCalls.write(gFound.screen, gFound.colourTable);
    if (gFound.haveAttribute) SetConsoleTextAttribute(gFound.screen, gFound.attribute);
}

// A pipe's reader gone ends the process at once; the window is not kept for it.
void endOnClosedOutput() {
    gEnding = RunEnd::OutputClosed;
    restoreFound();
}

// Whether the console acts on virtual-terminal text rather than showing its characters: some
// consoles take the mode and still write the sequences as text. A save and restore of the
// cursor moves it nowhere where it is understood; where it is not, the four cells it was
// written over are put back.
bool actsOnVirtualTerminalText(HANDLE screen) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(screen, &info) == 0 || info.dwSize.X < 4) return false;
    const COORD start{0, info.dwCursorPosition.Y};
    SMALL_RECT area{0, start.Y, 3, start.Y};
    CHAR_INFO kept[4]{};
    if (ReadConsoleOutputW(screen, kept, COORD{4, 1}, COORD{0, 0}, &area) == 0) return false;
    static constexpr wchar_t kSaveAndRestore[] = L"\x1b" L"7" L"\x1b" L"8";
    DWORD written = 0;
    CONSOLE_SCREEN_BUFFER_INFO after{};
    const bool acts = SetConsoleCursorPosition(screen, start) != 0 &&
                      WriteConsoleW(screen, kSaveAndRestore, 4, &written, nullptr) != 0 &&
                      GetConsoleScreenBufferInfo(screen, &after) != 0 && after.dwCursorPosition.X == start.X &&
                      after.dwCursorPosition.Y == start.Y;
    if (!acts) {
        area = SMALL_RECT{0, start.Y, 3, start.Y};
        WriteConsoleOutputW(screen, kept, COORD{4, 1}, COORD{0, 0}, &area);
    }
    SetConsoleCursorPosition(screen, info.dwCursorPosition);
    return acts;
}

// The console's title while the final screen is kept.
constexpr wchar_t kClosingTitle[] = L"rootfind - press a key to close this window";

// Ctrl-C as the keyboard firmware gives it.
constexpr KeyCode kCtrlCKey{0x03, 0x2E};

// The input mode while the program runs: window (buffer-size) events, no processing, line
// editing or echo; the user's quick-edit and insert settings kept.
constexpr DWORD kKeptInputModes = ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;

}  // namespace

bool readColourTable(HANDLE screen, ColourTable& table) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (GetConsoleScreenBufferInfoEx(screen, &info) == 0) return false;
    std::copy(std::begin(info.ColorTable), std::end(info.ColorTable), table.begin());
    return true;
}

// Some consoles take the window's right and bottom edges as one past them, so that the window
// given back would shrink by a cell each way: it is put back where it was.
bool writeColourTable(HANDLE screen, const ColourTable& table) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (GetConsoleScreenBufferInfoEx(screen, &info) == 0) return false;
    const SMALL_RECT window = info.srWindow;
    std::copy(table.begin(), table.end(), std::begin(info.ColorTable));
    if (SetConsoleScreenBufferInfoEx(screen, &info) == 0) return false;
    CONSOLE_SCREEN_BUFFER_INFO after{};
    if (GetConsoleScreenBufferInfo(screen, &after) != 0 &&
        (after.srWindow.Right != window.Right || after.srWindow.Bottom != window.Bottom ||
         after.srWindow.Left != window.Left || after.srWindow.Top != window.Top)) {
        SetConsoleWindowInfo(screen, TRUE, &window);
    }
    return true;
}

BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_BREAK_EVENT:
            gBreaks.fetch_add(1);
            if (gWake != nullptr) SetEvent(gWake);
            return TRUE;
        case CTRL_C_EVENT:
            gInterrupts.fetch_add(1);
            if (gWake != nullptr) SetEvent(gWake);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            gEnding = RunEnd::ConsoleClosing;
            restoreFound();
            return FALSE;
        default:
            return FALSE;
    }
}

ConsoleDevice::ConsoleDevice(ConsoleSetup setup) : setup_(std::move(setup)) {
    start_.environment = setup_.environment;

    gFound = FoundConsole{};
    gFound.keyboard = setup_.keyboard;
    gFound.screen = setup_.screen;
    gFound.haveInputMode = GetConsoleMode(setup_.keyboard, &gFound.inputMode) != 0;
    gFound.haveOutputMode = GetConsoleMode(setup_.screen, &gFound.outputMode) != 0;
    gFound.haveCursor = GetConsoleCursorInfo(setup_.screen, &gFound.cursor) != 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(setup_.screen, &info) != 0) {
        gFound.attribute = info.wAttributes;
        gFound.haveAttribute = true;
    }
    gRestorePending = true;
    gEnding = RunEnd::Program;
    gBreaks = 0;
    gInterrupts = 0;
    gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
    setClosedOutputAction(endOnClosedOutput);

    if (gFound.haveInputMode) {
        SetConsoleMode(setup_.keyboard, (gFound.inputMode & kKeptInputModes) | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
    }
    // Virtual-terminal output where the console shows it: processing on or switched on, and
    // acted on. No wrap at the end of a row, so that a glyph in the buffer's last column and
    // row does not scroll the buffer.
    if (gFound.haveOutputMode) {
        const DWORD running = (gFound.outputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) &
                              ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
        virtualTerminal_ = SetConsoleMode(setup_.screen, running) != 0 &&
                         setup_.virtualTerminal.value_or(actsOnVirtualTerminalText(setup_.screen));
        if (!virtualTerminal_) SetConsoleMode(setup_.screen, gFound.outputMode);
    }
    // The PC's colours where the console draws with its colour table; NO_COLOR keeps the user's.
    if (!virtualTerminal_ && !leavesColoursAlone(setup_.environment)) takeColourTable(setup_.screen, setup_.colourTable);

    // The page's top-left cell is the window's; the cursor where the console has it.
    readWindow();
    if (GetConsoleScreenBufferInfo(setup_.screen, &info) != 0) {
        const int row = info.dwCursorPosition.Y - origin_.Y;
        const int column = info.dwCursorPosition.X - origin_.X;
        start_.video.cursorRow = static_cast<std::uint8_t>(std::clamp(row, 0, int{kPageRows} - 1));
        start_.video.cursorColumn = static_cast<std::uint8_t>(std::clamp(column, 0, int{kPageColumns} - 1));
    }
    if (virtualTerminal_) {
        // As the terminal host draws: the PC palette in 24-bit colour, or the console's own
        // sixteen where NO_COLOR keeps the user's colours.
        vt::RenderOptions options;
        options.colours = leavesColoursAlone(setup_.environment) ? vt::ColourMode::Sixteen : vt::ColourMode::TrueColour;
        renderer_.emplace(options, window_, start_.video.cursorRow, start_.video.cursorColumn);
    }
}

ConsoleDevice::~ConsoleDevice() { ConsoleDevice::finish(); }

void ConsoleDevice::finish() {
    if (finished_) return;
    finished_ = true;
    presentFrame(lastFrame());
    // Redirected output is out before the console is given back, as at every wait (the Pc
    // finishes the handles after).
    writeOutHandles();
    // The window kept shows the page and the cursor as the program left them; the terminal's
    // own look comes back after.
    if (windowClosesAtEnd()) keepWindowUntilKey();
    if (renderer_) writeText(renderer_->restoreSequence());
    restoreFound();
    setClosedOutputAction(nullptr);
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    if (gWake != nullptr) {
        CloseHandle(gWake);
        gWake = nullptr;
    }
}

Host consoleHost(ConsoleSetup setup) {
    const ConsoleHandles console{setup.inputIsConsole, setup.outputIsConsole};
    auto input = handleStream(setup.standardInput);
    auto output = handleStream(setup.standardOutput);
    return Host{std::make_unique<ConsoleDevice>(std::move(setup)),
                std::make_unique<StandardStreams>(std::move(input), std::move(output), console)};
}

// Virtual-terminal text to the screen buffer, as UTF-16 whatever the console's code page.
void ConsoleDevice::writeText(std::string_view utf8) {
    if (utf8.empty()) return;
    const int length = static_cast<int>(utf8.size());
    std::wstring text(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), static_cast<int>(text.size()));
    ++count_.calls;
    if (setup_.writeText) {
        setup_.writeText(text);
        return;
    }
    DWORD written = 0;
    WriteConsoleW(setup_.screen, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void ConsoleDevice::bell() {
    DWORD written = 0;
    WriteConsoleW(setup_.screen, L"\a", 1, &written, nullptr);
}

// --- The window at the end -----------------------------------------------------------------

// The console's own facts are asked only where the others leave a window to keep: under Wine
// and in a redirected run nothing more is called.
bool ConsoleDevice::windowClosesAtEnd() const {
    if (!setup_.mayKeepWindow) return false;
    ConsoleAtEnd at;
    at.end = gEnding.load();
    at.inputIsConsole = handleIsConsole(Handle::StandardInput);
    at.outputIsConsole = handleIsConsole(Handle::StandardOutput);
    at.wine = setup_.wine;
    at.processes = 1;
    if (!keepsWindow(at)) return false;
    at.hasWindow = GetConsoleWindow() != nullptr;
    DWORD process = 0;  // one is room enough: a larger count comes back with none stored
    at.processes = GetConsoleProcessList(&process, 1);
    return keepsWindow(at);
}

// The page stays as the program left it, cursor and all; only the title tells that a key closes
// the window. Keys typed before (the one that answered the last question, whose release is
// still to come) and a Ctrl-Break not yet taken are dropped first. A key pressed ends the wait,
// Ctrl-C (a key with processed input off) and Ctrl-Break (a control event) among them; a
// buffer-size change draws the page again.
void ConsoleDevice::keepWindowUntilKey() {
    FlushConsoleInputBuffer(setup_.keyboard);
    if (gWake != nullptr) ResetEvent(gWake);
    gBreaks = 0;
    gInterrupts = 0;
    std::wstring found(1024, L'\0');
    found.resize(GetConsoleTitleW(found.data(), static_cast<DWORD>(found.size())));
    SetConsoleTitleW(kClosingTitle);

    INPUT_RECORD records[16];
    for (bool closed = false; !closed;) {
        HANDLE handles[2] = {gWake, setup_.keyboard};
        const DWORD first = gWake != nullptr ? 0 : 1;
        const DWORD woke = WaitForMultipleObjects(2 - first, handles + first, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1 - first) break;  // a control event, or the wait failed
        DWORD got = 0;
        if (ReadConsoleInputW(setup_.keyboard, records, static_cast<DWORD>(std::size(records)), &got) == 0) break;
        bool resized = false;
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType == KEY_EVENT && closesWindow(records[i].Event.KeyEvent)) closed = true;
            resized = resized || records[i].EventType == WINDOW_BUFFER_SIZE_EVENT;
        }
        if (resized && !closed) {
            readWindow();
            shown_.clear();
            presentFrame(lastFrame());
        }
    }
    SetConsoleTitleW(found.c_str());
}

// --- The page ------------------------------------------------------------------------------

// The window as the console has it now; where the page stands in the buffer is fixed when the
// run starts.
void ConsoleDevice::readWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(setup_.screen, &info) == 0) {
        window_ = TerminalSize{};
        return;
    }
    if (!finished_ && shown_.empty() && origin_.X == 0 && origin_.Y == 0) {
        origin_ = COORD{info.srWindow.Left, info.srWindow.Top};
    }
    const int rows = std::min<int>(info.srWindow.Bottom - info.srWindow.Top + 1, info.dwSize.Y - origin_.Y);
    const int columns = std::min<int>(info.srWindow.Right - info.srWindow.Left + 1, info.dwSize.X - origin_.X);
    window_ = TerminalSize{static_cast<unsigned>(std::max(rows, 1)), static_cast<unsigned>(std::max(columns, 1))};
}

// Only the rows that differ from what the console shows, each run of them as one rectangle.
void ConsoleDevice::presentFrame(const Display* shown) {
    if (shown == nullptr) return;
    const Display& frame = *shown;
    if (renderer_) {
        renderer_->record(frame);
        writeText(renderer_->takeOutput());
        return;
    }
    const unsigned pageRows = frame.rows;
    const unsigned pageColumns = frame.columns;
    view_.fit(window_, pageRows, pageColumns);
    view_.follow(frame.cursorRow, frame.cursorColumn, pageRows, pageColumns);
    if (shown_.size() != frame.cells.size() || !(view_ == shownView_)) {
        shown_.assign(frame.cells.size(), Cell{0xFF, 0xFF});  // no cell is that: all drawn
        shownView_ = view_;
    }
    std::vector<CHAR_INFO> buffer;
    for (const CellRectangle& changed : changedRectangles(shown_, frame, view_)) {
        const unsigned width = changed.right - changed.left + 1;
        const unsigned height = changed.bottom - changed.top + 1;
        buffer.resize(static_cast<std::size_t>(width) * height);
        for (unsigned r = changed.top; r <= changed.bottom; ++r) {
            for (unsigned c = changed.left; c <= changed.right; ++c) {
                const Cell cell = frame.at(r, c);
                CHAR_INFO& out = buffer[(r - changed.top) * width + (c - changed.left)];
                out.Char.UnicodeChar = static_cast<WCHAR>(glyphOf(cell.code));
                out.Attributes = consoleAttribute(cell, false);
                shown_[r * pageColumns + c] = cell;
            }
        }
        SMALL_RECT target{bufferColumn(changed.left), bufferRow(changed.top), bufferColumn(changed.right),
                          bufferRow(changed.bottom)};
        WriteConsoleOutputW(setup_.screen, buffer.data(), COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)},
                            COORD{0, 0}, &target);
        ++count_.calls;
        count_.cells += buffer.size();
    }
    placeCursor(frame);
}

SHORT ConsoleDevice::bufferRow(unsigned pageRow) const {
    return static_cast<SHORT>(static_cast<unsigned>(origin_.Y) + pageRow - view_.top);
}

SHORT ConsoleDevice::bufferColumn(unsigned pageColumn) const {
    return static_cast<SHORT>(static_cast<unsigned>(origin_.X) + pageColumn - view_.left);
}

void ConsoleDevice::placeCursor(const Display& frame) {
    const bool monochrome = isMonochromeMode(frame.mode);
    if (!shapeShown_ || !(frame.cursorShape == shownShape_)) {
        const CONSOLE_CURSOR_INFO cursor = consoleCursor(frame.cursorShape, monochrome);
        SetConsoleCursorInfo(setup_.screen, &cursor);
        ++count_.calls;
        shownShape_ = frame.cursorShape;
        shapeShown_ = true;
    }
    const unsigned row = std::min<unsigned>(frame.cursorRow, frame.rows - 1U);
    const unsigned column = std::min<unsigned>(frame.cursorColumn, frame.columns - 1U);
    if (row < view_.top || column < view_.left) return;
    SetConsoleCursorPosition(setup_.screen, COORD{bufferColumn(column), bufferRow(row)});
    ++count_.calls;
}

// The region scrolls in the console as it will in the page, where all of it is in view. What
// the console shows moves with it, whatever it is; the rows it uncovers, and whatever else the
// page has that the console does not show yet, are drawn with the next frame.
void ConsoleDevice::scrolled(const Display& display, Region region, std::uint8_t lines) {
    if (renderer_) {
        renderer_->scrolled(display, region, lines);
        return;
    }
    if (shown_.size() != display.cells.size() || lines == 0) return;
    const unsigned columns = display.columns;
    const unsigned top = region.top;
    const unsigned bottom = std::min<unsigned>(region.bottom, display.rows - 1U);
    const unsigned left = region.left;
    const unsigned right = std::min<unsigned>(region.right, columns - 1U);
    if (top > bottom || left > right || lines > bottom - top) return;
    if (top < view_.top || bottom >= view_.top + view_.rows || left < view_.left || right >= view_.left + view_.columns) {
        return;
    }
    const auto x = [&](unsigned c) { return bufferColumn(c); };
    const auto y = [&](unsigned r) { return bufferRow(r); };
    const SMALL_RECT source{x(left), y(top + lines), x(right), y(bottom)};
    const SMALL_RECT clip{x(left), y(top), x(right), y(bottom)};
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = consoleAttribute(display.at(bottom, left), false);
    if (ScrollConsoleScreenBufferW(setup_.screen, &source, &clip, COORD{x(left), y(top)}, &fill) == 0) return;
    ++count_.calls;
    for (unsigned r = top; r <= bottom; ++r) {
        for (unsigned c = left; c <= right; ++c) {
            shown_[r * columns + c] = r + lines <= bottom ? shown_[(r + lines) * columns + c] : Cell{0xFF, 0xFF};
        }
    }
}

// --- Keys ----------------------------------------------------------------------------------

void ConsoleDevice::takeControlEvents() {
    if (const unsigned breaks = gBreaks.exchange(0); breaks > 0) typeBreak(breaks);
    for (unsigned n = gInterrupts.exchange(0); n > 0 && keyRoom() > 0; --n) typeKey(kCtrlCKey);
}

// The console's events are read only while the queue has room; the rest waits in the
// console's input queue.
void ConsoleDevice::takeEvents() {
    takeControlEvents();
    INPUT_RECORD records[64];
    bool resized = false;
    while (keyRoom() > 0) {
        DWORD waiting = 0;
        if (GetNumberOfConsoleInputEvents(setup_.keyboard, &waiting) == 0 || waiting == 0) break;
        DWORD got = 0;
        const auto want = static_cast<DWORD>(std::min<std::size_t>({keyRoom(), std::size(records), waiting}));
        if (ReadConsoleInputW(setup_.keyboard, records, want, &got) == 0 || got == 0) break;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                resized = true;
                continue;
            }
            if (record.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            const unsigned repeat = std::max<unsigned>(key.wRepeatCount, 1U);
            if (isBreakEvent(key)) {
                typeBreak(repeat);
                continue;
            }
            if (const std::optional<KeyCode> code = pcKeyOf(key)) {
                for (unsigned n = 0; n < repeat; ++n) typeKey(*code);
            }
        }
    }
    if (resized) {
        readWindow();
        shown_.clear();
        if (renderer_) renderer_->resize(window_);
        present();
    }
}

void ConsoleDevice::waitForEvents(std::optional<std::chrono::milliseconds> upTo) {
    const DWORD timeout = upTo ? static_cast<DWORD>(std::clamp<long long>(upTo->count(), 0, 0x7FFFFFFE)) : INFINITE;
    // While the queue is full only Ctrl-Break ends the wait early.
    HANDLE handles[2] = {gWake, setup_.keyboard};
    const DWORD count = keyRoom() > 0 ? 2 : 1;
    WaitForMultipleObjects(count, handles, FALSE, timeout);
    takeEvents();
}

void ConsoleDevice::dropTypedInput() {
    FlushConsoleInputBuffer(setup_.keyboard);
    gInterrupts = 0;
}

}  // namespace rootfind::platform::windows
