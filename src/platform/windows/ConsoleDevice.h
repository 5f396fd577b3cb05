#pragma once
// ConsoleDevice: the PC's screen and keyboard in a Windows console, for people; consoleHost
// builds it with the standard handles beside it.
//
// The page is drawn in the console's active screen buffer at the window's top-left cell when
// the run starts, with the console's cell calls: only the rows that changed, a scroll as a
// scroll. Keys come from the console's input events with processed input off, so that Ctrl-C
// is a key; Ctrl-Break, which the console reports as a control event, is Ctrl-Break. A window
// smaller than the page follows the cursor. The standard handles are the process's own
// (StandardStreams over HandleStreams), redirected or not.
//
// Where the console acts on virtual-terminal text (Windows Terminal, the console of Windows 10
// 1703 and later), the page is drawn by the VT renderer that the terminal host uses, in the PC's
// colours in 24-bit colour, with blink and the cursor's shape. Elsewhere the page's sixteen
// colours are the PC's through the screen buffer's colour table, set to the PC palette for the
// run; NO_COLOR leaves the user's colours alone either way. The console's modes, cursor,
// colours and colour table are saved at the start and put back on every way out: finish (the
// Pc's end, and the destructor), the console's close, logoff and shutdown events, and a closed
// output pipe.
// Where the program is the one process on its console (started from Explorer, a shortcut, the
// Run box), the window would close as it ends: finish keeps the final screen, as the program
// left it, until a key, the console's title telling so.

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Host.h"
#include "platform/InteractiveDevice.h"
#include "platform/Viewport.h"
#include "platform/vt/Renderer.h"

namespace rootfind::platform::windows {

// The screen buffer's colour table (COLORREF, the attribute's colour numbers in order), read and
// set with the console's calls; the window stays where it was. A console may keep no table of
// its own (Wine's takes none and reads back none): the host's tests stand in for the calls.
using ColourTable = std::array<COLORREF, 16>;
bool readColourTable(HANDLE screen, ColourTable& table);
bool writeColourTable(HANDLE screen, const ColourTable& table);
struct ColourTableCalls {
    bool (*read)(HANDLE screen, ColourTable& table) = readColourTable;
    bool (*write)(HANDLE screen, const ColourTable& table) = writeColourTable;
};

struct ConsoleSetup {
    HANDLE keyboard = INVALID_HANDLE_VALUE;  // the console's input (standard input or CONIN$)
    HANDLE screen = INVALID_HANDLE_VALUE;    // its active screen buffer (standard output or CONOUT$)
    // The standard handles (consoleHost), and whether each is the console.
    HANDLE standardInput = INVALID_HANDLE_VALUE;
    HANDLE standardOutput = INVALID_HANDLE_VALUE;
    bool inputIsConsole = true;
    bool outputIsConsole = true;
    std::vector<std::string> environment;
    // The program's own run (makeHost): where its window closes with it, finish keeps the final
    // screen until a key (WindowAtEnd.h). Off for a host that a test or a tool makes.
    bool mayKeepWindow = false;
    bool wine = false;  // running under Wine (see ConsoleAtEnd::wine)
    ColourTableCalls colourTable{};
    // Whether the console acts on virtual-terminal text; tried on the console when not given.
    std::optional<bool> virtualTerminal;
    // Where the virtual-terminal text goes: the screen buffer (WriteConsoleW) when not given.
    std::function<void(std::wstring_view)> writeText;
};

// The console's control handler, installed while a ConsoleDevice runs. Ctrl-Break is Ctrl-Break;
// Ctrl-C, which some consoles report as an event even with processed input off, is the key.
// The window closed, logoff and shutdown put the console back within the time Windows allows
// and answer FALSE, so that the process then ends as Windows ends it.
BOOL WINAPI onConsoleControl(DWORD event);

// What the console host writes, for the output figures.
struct ConsoleOutputCount {
    unsigned long long calls = 0;
    unsigned long long cells = 0;
};

class ConsoleDevice : public InteractiveDevice {
public:
    explicit ConsoleDevice(ConsoleSetup setup);
    ~ConsoleDevice() override;
    ConsoleDevice(const ConsoleDevice&) = delete;
    ConsoleDevice& operator=(const ConsoleDevice&) = delete;

    // Presents the last page recorded, keeps it until a key where the window would close with
    // the program (redirected output written out first), and puts the console back as found;
    // idempotent.
    void finish() override;

    const StartState& startState() const override { return start_; }
    void scrolled(const Display& display, Region region, std::uint8_t lines) override;
    void bell() override;
    void setBreakChecking(bool on) override { breakChecking_ = on; }
    bool breakChecking() const override { return breakChecking_; }

    const ConsoleOutputCount& outputCount() const { return count_; }
    // Whether the page is drawn as virtual-terminal text (blinking cells blink in the console).
    bool showsBlink() const { return virtualTerminal_; }

private:
    void presentFrame(const Display* frame) override;
    void takeEvents() override;
    void waitForEvents(std::optional<std::chrono::milliseconds> upTo) override;
    void dropTypedInput() override;

    void readWindow();
    void writeText(std::string_view utf8);
    void placeCursor(const Display& frame);
    void takeControlEvents();
    bool windowClosesAtEnd() const;
    void keepWindowUntilKey();
    // The buffer's row and column of a page cell in view.
    SHORT bufferRow(unsigned pageRow) const;
    SHORT bufferColumn(unsigned pageColumn) const;

    ConsoleSetup setup_;
    StartState start_;
    bool breakChecking_ = false;
    bool finished_ = false;

    COORD origin_{};         // the buffer cell of the page's top-left cell in view
    TerminalSize window_{};  // the window's size in cells
    Viewport view_{};
    bool virtualTerminal_ = false;         // the console acts on virtual-terminal text
    std::optional<vt::Renderer> renderer_;  // which then draws the page

    // What the console shows of the page, cell for cell (empty: unknown, all drawn anew).
    std::vector<Cell> shown_;
    Viewport shownView_{};
    CursorShape shownShape_{};
    bool shapeShown_ = false;
    ConsoleOutputCount count_;
};

// The console's host: the device of setup and the standard handles of setup beside it.
Host consoleHost(ConsoleSetup setup);

}  // namespace rootfind::platform::windows
