/*
 * Carries out the colour, clear and locate statements on the Console passed in, and keeps no state
 * of its own between calls. Each of the three statements first calls ensureScreenReady and then
 * tests its arguments. The helpers below treat omitted values as legal, and a bad value leaves
 * through illegalFunctionCall. clearScreen also uses writeKeyLine to redraw the last row when the
 * key line is on.
 */
#include "screen/ScreenStatements.h"

#include <algorithm>

#include "errors/RunError.h"

namespace rootfind::screen {

namespace {

// Never returns, so the code after a failed check can rely on the value being in range.
[[noreturn]] void illegalFunctionCall() { raiseError(error::kIllegalFunctionCall); }

// A position past the end reads as an omitted argument, so a caller may pass a shorter list.
Argument argumentAt(std::span<const Argument> arguments, std::size_t index) {
    return index < arguments.size() ? arguments[index] : Argument{};
}

// Every given value of a statement lies in 0..255.
void checkByteRange(std::span<const Argument> arguments) {
    for (const Argument& a : arguments) {
        if (a && (*a < 0 || *a > 255)) illegalFunctionCall();
    }
}

}  // namespace

void setColor(Console& console, std::span<const Argument> arguments) {
    console.ensureScreenReady();
    const bool anyGiven = std::any_of(arguments.begin(), arguments.end(), [](const Argument& a) { return a.has_value(); });
    // An empty list and a list of omitted values both end here.
    if (!anyGiven) illegalFunctionCall();
    checkByteRange(arguments);
    if (arguments.size() > 3 && argumentAt(arguments, 2)) illegalFunctionCall();
    const Argument fg = argumentAt(arguments, 0);
    const Argument bg = argumentAt(arguments, 1);
    const Argument border = argumentAt(arguments, 2);
    // Foreground reaches 31 because 16 is a flag on top of the sixteen colours. Background may be
    // up to 15, though only its low three bits enter the attribute.
    if ((fg && *fg > 31) || (bg && *bg > 15) || (border && *border > 15)) illegalFunctionCall();

    const auto foreground = static_cast<std::uint8_t>(fg.value_or(console.foreground()));
    // Not const, as the monochrome rule can force it to 0: foreground 7 on background 1 becomes 7
    // on 0, while 0 on 7 is kept.
    auto background = static_cast<std::uint8_t>(bg.value_or(console.background()));
    // Monochrome text on an EGA has no background colours, only reverse video.
    if (console.monochromeOnEga() && !((foreground & 7) == 0 && (background & 7) == 7)) background = 0;

    // Background in bits 4 to 6, foreground in bits 0 to 3, the foreground's 16 flag in bit 7.
    // Foreground 30 on background 1 gives 0x10 | 0x0E | 0x80 = 0x9E.
    const auto attribute = static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15) |
                                                     ((foreground & 16) != 0 ? 0x80 : 0));
    console.setColours(foreground, background, attribute);
    if (console.borderSettable()) {
        console.setBorder(static_cast<std::uint8_t>(border.value_or(console.border())));
    }
}

void writeKeyLine(Console& console) {
    // Each label field is eight columns wide, so 80 columns hold ten keys and 40 columns hold
    // five.
    const unsigned labels = console.geometry().screenColumns / 8U;
    for (unsigned key = 1; key <= labels; ++key) {
        if (key >= 10) console.putScreenChar(static_cast<std::uint8_t>('0' + key / 10));
        console.putScreenChar(static_cast<std::uint8_t>('0' + key % 10));
        for (unsigned i = key >= 10 ? 2 : 1; i < 8; ++i) console.putScreenChar(' ');
    }
}

// Kind 0 blanks every row, kind 2 only the window, and no argument the window plus the last row.
// If the key line is shown, kind 0 and no argument rewrite it instead of blanking the last row.
void clearScreen(Console& console, std::int16_t kind) {
    console.ensureScreenReady();
    if (kind != kClearNoArgument && (kind < 0 || kind > 2)) illegalFunctionCall();
    if (kind == 1) return;  // the graphics viewport: nothing in a text mode

    const Geometry& g = console.geometry();
    if (kind == 0) {
        // Stops short of lastRow, which the shared step below handles.
        for (unsigned row = 1; row < g.lastRow; ++row) console.blankRow(static_cast<std::uint8_t>(row));
    } else {
        console.clearWindow();
    }
    if (kind != 2) {
        // The last row, with the cursor saved around it.
        const std::uint8_t row = console.cursorRow();
        const std::uint8_t column = console.cursorColumn();
        if (console.keyLineShown()) {
            console.setCursor(g.lastRow, 1);
            writeKeyLine(console);
        } else {
            console.blankRow(g.lastRow);
        }
        console.setCursor(row, column);
    }
    // Home is the top of the window, not row 1, even after kind 0.
    console.setCursor(g.windowTop, 1);
    console.placeCursor();
}

void locate(Console& console, std::span<const Argument> arguments) {
    console.ensureScreenReady();
    if (arguments.size() > 5) illegalFunctionCall();
    checkByteRange(arguments);

    const Argument row = argumentAt(arguments, 0);
    const Argument column = argumentAt(arguments, 1);
    const Argument visible = argumentAt(arguments, 2);
    const Argument start = argumentAt(arguments, 3);
    const Argument stop = argumentAt(arguments, 4);

    // The cursor arguments are stored before the position is checked.
    if (visible) {
        if (*visible > 1) illegalFunctionCall();
    }
    if ((start && *start > 31) || (stop && *stop > 31)) illegalFunctionCall();
    // A stop line has no meaning without a start line, so it is refused before anything is stored.
    if (stop && !start) illegalFunctionCall();
    if (visible) console.setCursorVisible(*visible == 1);
    if (start) {
        const auto first = static_cast<std::uint8_t>(*start);
        // A start line alone gives a one-line cursor: start 7 becomes the shape 7 to 7.
        console.setNormalShape(platform::CursorShape{first, stop ? static_cast<std::uint8_t>(*stop) : first});
    }

    const Geometry& g = console.geometry();
    // An omitted row or column keeps its current value.
    std::uint8_t newRow = console.cursorRow();
    std::uint8_t newColumn = console.cursorColumn();
    if (row) {
        const auto r = static_cast<unsigned>(*row);
        // With a window of rows 1 to 24 and lastRow 25, row 25 is accepted only while the key line
        // is hidden.
        const bool lastRowAllowed = !console.keyLineShown() && r == g.lastRow;
        if (r == 0 || r < g.windowTop || (r > g.windowBottom && !lastRowAllowed)) illegalFunctionCall();
        newRow = static_cast<std::uint8_t>(r);
    }
    if (column) {
        const auto c = static_cast<unsigned>(*column);
        if (c == 0 || c > g.screenColumns) illegalFunctionCall();
        newColumn = static_cast<std::uint8_t>(c);
    }
    // Reached only when both parts are valid, so a bad column never leaves a half-moved cursor.
    // Visibility and shape set above stay changed even then.
    console.setCursor(newRow, newColumn);
    console.placeCursor();
}

}  // namespace rootfind::screen
