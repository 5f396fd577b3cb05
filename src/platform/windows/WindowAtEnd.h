#pragma once
// WindowAtEnd: whether the console's window is kept on screen when the program ends, and which
// key events close it then. Pure: the console host gathers the facts (GetConsoleProcessList,
// GetConsoleWindow, the standard handles, how the run ended) and does the waiting.
//
// A console program started from Explorer, a shortcut or the Run box gets a console of its own,
// whose window closes the moment the program ends; started from a shell it shares the shell's
// console, which stays. So the final screen is kept until a key where the program is the one
// process on its console, and only there.

#include <windows.h>

namespace rootfind::platform::windows {

// How the run ends, as far as the window is concerned.
enum class RunEnd {
    Program,         // the program's own end: the go-again answer N, an error report or Break after
                     // its key, a start-up fault
    OutputClosed,    // standard output's reader has gone: the quiet end
    ConsoleClosing,  // the window closed, logoff or shutdown: the window is going anyway
};

struct ConsoleAtEnd {
    RunEnd end = RunEnd::Program;
    bool inputIsConsole = true;   // standard input is the console, not a file or a pipe
    bool outputIsConsole = true;  // standard output is the console
    bool hasWindow = true;        // GetConsoleWindow gives one (none: CREATE_NO_WINDOW, headless)
    // Under Wine a program started from a Unix terminal is the one process on the console Wine
    // makes for it, and the terminal stays when it ends; Wine's consoles are not told apart.
    bool wine = false;
    DWORD processes = 0;  // GetConsoleProcessList's count, this process included; 0: unknown
};

// True where the window closes with the program and someone is there to read it: the program's
// own end, both standard handles the console (a run with either redirected is driven by
// something else, and a batch run must never wait), a window to show, and no other process on
// the console.
constexpr bool keepsWindow(const ConsoleAtEnd& at) {
    return at.end == RunEnd::Program && at.inputIsConsole && at.outputIsConsole && at.hasWindow && !at.wine &&
           at.processes == 1;
}

// Whether a key event ends the wait for the window: a key pressed, not a release (the release
// of the Enter that answered the last question comes after the end) and not a modifier or lock
// key alone (Alt of Alt-Tab, Shift). A character with no key (VK_PACKET, an input method)
// counts as a key.
constexpr bool closesWindow(const KEY_EVENT_RECORD& event) {
    if (event.bKeyDown == 0) return false;
    switch (event.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return false;
    default:
        return true;
    }
}

}  // namespace rootfind::platform::windows
