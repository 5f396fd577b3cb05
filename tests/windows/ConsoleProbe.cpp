// A tiny console program for the Windows test rig: what a console host relies on, shown where a
// driver outside can read it. Row 1 gives the window's size; row 10 a line of cells in blue on
// green, written with WriteConsoleOutputW at a fixed place (the cursor untouched); row 12 the
// count of key-down events from ReadConsoleInputW (processed input off) and the virtual scan
// codes of the last 16 ("+" after one with the enhanced flag), as "keys 3: 1E 48 3B"; row 13 the last control event (Ctrl-C, Ctrl-Break), which
// does not end it. Escape ends it, with the number of keys before it as the exit code.

#include <windows.h>

#include <cstdio>
#include <deque>
#include <string>

namespace {

constexpr WORD kBlueOnGreen = FOREGROUND_BLUE | BACKGROUND_GREEN;
constexpr WORD kEscapeScanCode = 0x01;
constexpr std::size_t kCodesShown = 16;  // " XX+" each: they fit in a row

HANDLE gOutput = INVALID_HANDLE_VALUE;

void writeCells(HANDLE output, SHORT row, SHORT column, const std::wstring& text, WORD attribute) {
    std::basic_string<CHAR_INFO> cells;
    for (const wchar_t c : text) {
        CHAR_INFO cell{};
        cell.Char.UnicodeChar = c;
        cell.Attributes = attribute;
        cells.push_back(cell);
    }
    const COORD size{static_cast<SHORT>(cells.size()), 1};
    SMALL_RECT region{column, row, static_cast<SHORT>(column + size.X - 1), row};
    WriteConsoleOutputW(output, cells.data(), size, COORD{0, 0}, &region);
}

std::wstring windowSize(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) return L"no console";
    wchar_t text[64];
    std::swprintf(text, 64, L"window %dx%d", info.srWindow.Right - info.srWindow.Left + 1,
                  info.srWindow.Bottom - info.srWindow.Top + 1);
    return text;
}

BOOL WINAPI onControlEvent(DWORD event) {
    wchar_t text[32];
    std::swprintf(text, 32, L"control event %lu", event);
    writeCells(gOutput, 12, 0, text, kBlueOnGreen);
    return TRUE;
}

}  // namespace

int main() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    gOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD inputMode = 0;
    if (!GetConsoleMode(input, &inputMode)) return 255;
    // Ctrl-C as a key, no line editing or echo by the console.
    SetConsoleMode(input, ENABLE_EXTENDED_FLAGS);
    SetConsoleCtrlHandler(onControlEvent, TRUE);

    writeCells(gOutput, 0, 0, windowSize(gOutput), kBlueOnGreen);
    // Code page 437's C9h and CDh, the corner and the double line.
    writeCells(gOutput, 9, 4, L"cells at row 10 \u2554\u2550", kBlueOnGreen);

    std::deque<std::wstring> codes;
    int count = 0;
    for (;;) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) break;
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (key.wVirtualScanCode == kEscapeScanCode) break;
        wchar_t code[8];
        std::swprintf(code, 8, L" %02X%ls", key.wVirtualScanCode,
                      (key.dwControlKeyState & ENHANCED_KEY) != 0 ? L"+" : L"");
        codes.push_back(code);
        if (codes.size() > kCodesShown) codes.pop_front();
        ++count;
        wchar_t line[80];
        std::swprintf(line, 80, L"keys %d:", count);
        std::wstring text = line;
        for (const std::wstring& c : codes) text += c;
        writeCells(gOutput, 11, 0, text + std::wstring(80 - text.size(), L' '), kBlueOnGreen);
    }

    SetConsoleCtrlHandler(onControlEvent, FALSE);
    SetConsoleMode(input, inputMode);
    return count;
}
