#pragma once
// What the console host translates between the PC and the Windows console, kept apart from the
// calls that do the drawing and reading: key events to the firmware's key codes, the page's
// attributes to console attributes, the PC palette to the console's colour table, the cursor's scan lines to the console's cursor size.

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Types.h"
#include "platform/Viewport.h"

namespace rootfind::platform::windows {

// The PC key a console key event gives: nothing for a release, a modifier key alone, a
// character outside code page 437 or a combination the firmware has no code for. VK_CANCEL
// (Ctrl-Break as a key event) is not a key here: the host counts it as Ctrl-Break.
std::optional<KeyCode> pcKeyOf(const KEY_EVENT_RECORD& event);

// True for the key event of Ctrl-Break.
constexpr bool isBreakEvent(const KEY_EVENT_RECORD& event) {
    return event.bKeyDown != 0 && event.wVirtualKeyCode == VK_CANCEL;
}

// The console attribute of a page cell: the same four foreground and four background bits. The
// blink bit is the bright background, as the PC shows it with blink switched off; where the
// console blinks itself (virtual-terminal processing), the cell is drawn without it and blinks
// through blinkText.
constexpr WORD consoleAttribute(Cell cell, bool consoleBlinks) {
    return static_cast<WORD>(consoleBlinks ? (cell.attribute & 0x7FU) : cell.attribute);
}

// The virtual-terminal text that shows a run of blinking cells from the console's cursor on:
// the colours as the console's sixteen (in the console's own order) and blink, set again
// where they change, the characters, and the attributes reset. It moves no cursor: the
// console's cursor positions are the window's, and the host places the cursor in the buffer.
std::wstring blinkText(std::span<const Cell> cells);

// The PC's sixteen colours as a console colour table: COLORREF (0x00BBGGRR), in the order of the
// attribute's colour numbers, which is the console's own.
std::array<COLORREF, 16> pcColourTable();

// Whether the environment asks for no colours of the program's own (NO_COLOR set and not
// empty, the name in any case as Windows reads it): the console's colour table is then left
// as the user has it.
bool leavesColoursAlone(std::span<const std::string> environment);

// The console's cursor: its size as the percentage of the cell the scan lines cover (1-100),
// and whether it shows. A cell has 8 scan lines in colour, 14 on a monochrome display; a start
// below the stop wraps round to a block.
CONSOLE_CURSOR_INFO consoleCursor(CursorShape shape, bool monochrome);

// A rectangle of page cells, 0-based and inclusive.
struct CellRectangle {
    unsigned top = 0, left = 0, bottom = 0, right = 0;
    friend constexpr bool operator==(const CellRectangle&, const CellRectangle&) = default;
};

// The rectangles to write so that the console, showing shown (the page's cells, row by row),
// shows frame in the view: each run of rows that changed, from the first changed column of any
// of them to the last. Cells outside the view are not looked at.
std::vector<CellRectangle> changedRectangles(std::span<const Cell> shown, const Display& frame, const Viewport& view);

}  // namespace rootfind::platform::windows
