// When the console's window is kept at the end: the one process on a console with a window,
// at the program's own end, both standard handles the console; and which key events close it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/windows/WindowAtEnd.h"

namespace rootfind::platform::windows {
namespace {

// A table test of keepsWindow: one row must be kept, and each other row spoils that state and must
// be refused.
TEST(WindowAtEnd, KeptOnlyWhereItClosesWithTheProgramAndSomeoneIsThere) {
    struct Case {
        const char* what;
        ConsoleAtEnd at;
        bool kept;
    };
    // Each case the program alone on a console with a window, both handles the console, at
    // its own end, but for what the case changes.
    const auto with = [](auto change) {
        // Only the process count is set below. The other fields keep the initial values
        // ConsoleAtEnd gives them, and these must describe a window worth keeping: the first row
        // changes nothing and expects true.
        ConsoleAtEnd at{};
        at.processes = 1;
        // Runs after the count is set, so a row can replace it: the shell's row turns 1 into 2.
        change(at);
        return at;
    };
    // Most refused rows change a single field, so a failure points at one condition. The count of
    // 0 matters beside 2 and 3: a check for "fewer than 2" would pass those and wrongly keep the
    // window when the call failed.
    const std::vector<Case> cases = {
        {"Explorer, a shortcut, the Run box: the program's own console", with([](auto&) {}), true},
        {"cmd or PowerShell: the shell shares the console", with([](auto& a) { a.processes = 2; }), false},
        {"a batch file's cmd and a parent shell", with([](auto& a) { a.processes = 3; }), false},
        {"the count unknown (the call failed)", with([](auto& a) { a.processes = 0; }), false},
        {"standard input a file or a pipe", with([](auto& a) { a.inputIsConsole = false; }), false},
        {"standard output a file or a pipe", with([](auto& a) { a.outputIsConsole = false; }), false},
        {"both redirected", with([](auto& a) { a.inputIsConsole = a.outputIsConsole = false; }), false},
        {"a console without a window (CREATE_NO_WINDOW)", with([](auto& a) { a.hasWindow = false; }), false},
        {"Wine: a Unix terminal's console, which stays", with([](auto& a) { a.wine = true; }), false},
        {"the output's reader gone", with([](auto& a) { a.end = RunEnd::OutputClosed; }), false},
        {"the window closed, logoff, shutdown", with([](auto& a) { a.end = RunEnd::ConsoleClosing; }), false},
        {"closing, from a shell", with([](auto& a) { a.end = RunEnd::ConsoleClosing; a.processes = 2; }), false},
    };
    for (const Case& c : cases) EXPECT_EQ(keepsWindow(c.at), c.kept) << c.what;
}

// Builds the record by hand, so no console is needed. The scan code stays 0, so closesWindow has
// to decide without it.
KEY_EVENT_RECORD keyEvent(WORD virtualKey, wchar_t character, bool down, DWORD state = 0) {
    KEY_EVENT_RECORD event{};
    event.bKeyDown = down ? TRUE : FALSE;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = virtualKey;
    event.uChar.UnicodeChar = character;
    event.dwControlKeyState = state;
    return event;
}

TEST(WindowAtEnd, AKeyPressedClosesItAModifierOrAReleaseDoesNot) {
    struct Case {
        const char* what;
        KEY_EVENT_RECORD event;
        bool closes;
    };
    // The rows are paired so that no single field but the key code and the direction can decide.
    // F1 and Shift both carry character 0, yet only F1 closes; Ctrl-C and Ctrl alone both carry
    // LEFT_CTRL_PRESSED, yet only Ctrl-C closes; Enter pressed and Enter released differ only in
    // bKeyDown.
    const std::vector<Case> cases = {
        {"a letter", keyEvent('X', L'x', true), true},
        {"Enter", keyEvent(VK_RETURN, L'\r', true), true},
        {"Escape", keyEvent(VK_ESCAPE, 0x1B, true), true},
        {"Space", keyEvent(VK_SPACE, L' ', true), true},
        {"F1", keyEvent(VK_F1, 0, true), true},
        {"Ctrl-C (processed input off)", keyEvent('C', 0x03, true, LEFT_CTRL_PRESSED), true},
        {"Ctrl-Break as a key event", keyEvent(VK_CANCEL, 0x03, true, LEFT_CTRL_PRESSED), true},
        {"a character with no key (VK_PACKET)", keyEvent(VK_PACKET, L'\u00e9', true), true},
        {"the release of the Enter that answered N", keyEvent(VK_RETURN, L'\r', false), false},
        {"a letter's release", keyEvent('X', L'x', false), false},
        {"Shift alone", keyEvent(VK_SHIFT, 0, true, SHIFT_PRESSED), false},
        {"Ctrl alone", keyEvent(VK_CONTROL, 0, true, LEFT_CTRL_PRESSED), false},
        {"Alt alone (Alt-Tab away)", keyEvent(VK_MENU, 0, true, LEFT_ALT_PRESSED), false},
        {"the Windows key", keyEvent(VK_LWIN, 0, true), false},
        {"Caps Lock", keyEvent(VK_CAPITAL, 0, true), false},
        {"Num Lock", keyEvent(VK_NUMLOCK, 0, true), false},
    };
    // EXPECT lets the remaining rows run after a failure, and the row's text says which one
    // failed.
    for (const Case& c : cases) EXPECT_EQ(closesWindow(c.event), c.closes) << c.what;
}

}  // namespace
}  // namespace rootfind::platform::windows
