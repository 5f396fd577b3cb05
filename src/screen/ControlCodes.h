#pragma once
// The character codes that the Console carries out instead of showing, and the byte protocol
// of line-entry output, for the Console that obeys them and the line reader that sends them.

#include <cstdint>

namespace rootfind::screen {

// Codes from 32 on always show their glyph.
inline constexpr std::uint8_t kFirstGlyph = 32;

// Control codes: outside line entry each carries out its action; every other code below 32
// shows its glyph.
inline constexpr std::uint8_t kBell = 7;
inline constexpr std::uint8_t kTab = 9;             // blanks to the next column 9, 17, 25, ...
inline constexpr std::uint8_t kLineFeed = 10;       // a line end, as carriage return
inline constexpr std::uint8_t kHome = 11;           // the window's first row, column 1
inline constexpr std::uint8_t kClearWindow = 12;    // the window blanked, the cursor home
inline constexpr std::uint8_t kCarriageReturn = 13;  // a line end (also during line entry)
inline constexpr std::uint8_t kCursorRight = 28;    // inside the window, over the row end
inline constexpr std::uint8_t kCursorLeft = 29;     // inside the window, back over the row start
inline constexpr std::uint8_t kCursorUp = 30;       // inside the window
inline constexpr std::uint8_t kCursorDown = 31;     // inside the window

constexpr bool isControl(std::uint8_t c) {
    switch (c) {
        case kBell:
        case kTab:
        case kLineFeed:
        case kHome:
        case kClearWindow:
        case kCarriageReturn:
        case kCursorRight:
        case kCursorLeft:
        case kCursorUp:
        case kCursorDown:
            return true;
        default:
            return false;
    }
}

// Line-entry output: every code shows its glyph but a carriage return, and the prefix makes
// the code after it an action: the prefix again writes the glyph 255, kEntryRubOut steps back
// one cell and blanks it, kEntryKeyLine switches the key line, a control code carries out its
// action; any other code after the prefix does nothing.
inline constexpr std::uint8_t kEntryPrefix = 0xFF;
inline constexpr std::uint8_t kEntryRubOut = 8;
inline constexpr std::uint8_t kEntryKeyLine = 21;

}  // namespace rootfind::screen
