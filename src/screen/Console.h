#pragma once
// Console: the character screen of the run. It owns the output cursor (1-based; column
// screenColumns + 1 is the pending wrap), the colours, the scrolling text window (rows
// windowTop..windowBottom) and the last row, which never scrolls. Every print and input step
// writes through putChar, putText and endLine.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Pc.h"
#include "screen/ControlCodes.h"

namespace rootfind::screen {

// The run time's cursors: a line at the bottom of the cell (the statements' normal cursor, and
// line entry's in overwrite mode), and the block from scan line 4 down of insert mode.
constexpr platform::CursorShape lineCursor(bool monochrome) {
    const std::uint8_t bottom = platform::bottomScanLine(monochrome);
    return {bottom, bottom};
}
constexpr platform::CursorShape blockCursor(bool monochrome) { return {4, platform::bottomScanLine(monochrome)}; }

struct Geometry {
    std::uint8_t screenColumns = 80;
    std::uint8_t lastRow = 25;
    std::uint8_t windowTop = 1;
    std::uint8_t windowBottom = 24;  // always lastRow - 1
};

class Console {
public:
    explicit Console(platform::Pc& pc);

    // --- Lifecycle -------------------------------------------------------------------
    // Reads the geometry, cursor and cursor shape from the display; draws nothing.
    void readStartState();
    // Runs once, before the first screen statement or the first character written to the
    // screen: sets the text mode when it must be set anew, does the scroll that a start on
    // the last row owes, loads the palette.
    void ensureScreenReady() {
        if (!screenReady_) prepareScreen();
    }
    bool screenUsed() const { return screenReady_; }
    // At the end of the run: the screen's contents stay; the key line is switched off and the
    // cursor is shown where the Console has it, with the shape found at start.
    void restoreScreen();

    // --- Character output -------------------------------------------------------------
    bool outputRedirected() const { return pc_.redirected(platform::Handle::StandardOutput); }

    void putChar(std::uint8_t code) {
        // The common case inline: a printable character inside the row, cursor hidden.
        if (code >= kFirstGlyph && plainOutput() && cursorColumn_ <= geometry_.screenColumns) {
            storeCell(code);
        } else {
            putCharSlow(code);
        }
    }
    void putText(std::span<const std::uint8_t> text);
    void putText(std::string_view text) {
        putText({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    void endLine() { putChar(kCarriageReturn); }
    // Characters before the cursor on its row (the counted column when output is redirected).
    unsigned outputColumn() const {
        return (outputRedirected() && !lineEntry_ ? redirectedColumn_ : cursorColumn_) - 1U;
    }

    // The screen path of putChar, whatever the redirection: the echo of a line typed at the
    // keyboard and the line end after it go to the screen even when standard output is a file.
    void putScreenChar(std::uint8_t code);

    // While a line is typed every code below 32 but 13 shows its glyph, and 255 is a prefix
    // whose next code is carried out as a control action.
    void setLineEntryMode(bool on) {
        lineEntry_ = on;
        prefixPending_ = false;
    }
    bool lineEntryMode() const { return lineEntry_; }

    // --- Cursor and window ------------------------------------------------------------
    std::uint8_t cursorRow() const { return cursorRow_; }
    std::uint8_t cursorColumn() const { return cursorColumn_; }
    void setCursor(std::uint8_t row, std::uint8_t column) {
        cursorRow_ = row;
        cursorColumn_ = column;
    }
    // Shows the cursor at the output position in the shape that applies (or leaves it hidden);
    // a full row shows it at its last column.
    void placeCursor();
    // Line entry's cursor: shown at the output position in the given shape until it asks for
    // the normal rule again with useStatementCursor.
    void showCursor(platform::CursorShape shape);
    void hideCursor() { showCursor(platform::CursorShape{platform::CursorShape::kOff, 0}); }
    void useStatementCursor() {
        entryShapeActive_ = false;
        placeCursor();
    }
    platform::CursorShape overwriteShape() const;  // bottom scan line of the cell
    platform::CursorShape insertShape() const;     // block from scan line 4 to the bottom

    void nextLine();
    void scrollWindowUp();
    void clearWindow();

    // --- Colours, key line, geometry ---------------------------------------------------
    const Geometry& geometry() const { return geometry_; }
    std::uint8_t foreground() const { return foreground_; }
    std::uint8_t background() const { return background_; }
    std::uint8_t border() const { return border_; }
    std::uint8_t textAttribute() const { return textAttribute_; }
    std::uint8_t blankAttribute() const { return blankAttribute_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool keyLineShown() const { return keyLineShown_; }
    void toggleKeyLine() { keyLineShown_ = !keyLineShown_; }
    platform::CursorShape normalShape() const { return normalShape_; }

    void setColours(std::uint8_t foreground, std::uint8_t background, std::uint8_t attribute) {
        foreground_ = foreground;
        background_ = background;
        textAttribute_ = attribute;
        blankAttribute_ = attribute;
    }
    void setBorder(std::uint8_t border);
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    void setNormalShape(platform::CursorShape shape) { normalShape_ = shape; }

    // Fills row (1-based) from column 1 with blanks in blankAttribute.
    void blankRow(std::uint8_t row);

    platform::Pc& pc() { return pc_; }
    const platform::Display& display() const { return pc_.display(); }
    // Monochrome text mode on an EGA: setColor takes the background as 0 unless reverse video.
    bool monochromeOnEga() const;
    // Displays whose border the colour statement sets.
    bool borderSettable() const;

private:
    bool plainOutput() const {
        return screenReady_ && !outputRedirected() && !lineEntry_ && !cursorVisible_ && !entryShapeActive_;
    }
    // The page's cell under the output cursor, which is inside the row (the screen is ready).
    platform::Cell& cellAtCursor() {
        return cells_[(cursorRow_ - 1U) * std::size_t{geometry_.screenColumns} + cursorColumn_ - 1U];
    }
    // The firmware's cursor record follows the output cursor (a pending wrap at the last column).
    void recordCursor() {
        display_.cursorRow = static_cast<std::uint8_t>(cursorRow_ - 1U);
        display_.cursorColumn = static_cast<std::uint8_t>(std::min(cursorColumn_, geometry_.screenColumns) - 1U);
    }
    // Stores a character at the cursor, which is inside the row, and moves on one column.
    void storeCell(std::uint8_t code) {
        cellAtCursor() = platform::Cell{code, textAttribute_};
        ++cursorColumn_;
        recordCursor();
    }
    void putCharSlow(std::uint8_t code);
    void prepareScreen();
    void control(std::uint8_t code);
    void writeCell(std::uint8_t code);
    void lineEntryPut(std::uint8_t code);
    void redirectedPut(std::uint8_t code);
    bool monochromeCell() const;

    platform::Pc& pc_;
    platform::Display& display_;
    platform::Cell* cells_ = nullptr;  // the page's cells, valid from the first screen use on
    Geometry geometry_{};

    std::uint8_t cursorRow_ = 1;
    std::uint8_t cursorColumn_ = 1;
    std::uint8_t foreground_ = 7;
    std::uint8_t background_ = 0;
    std::uint8_t border_ = 0;
    std::uint8_t textAttribute_ = 0x07;
    std::uint8_t blankAttribute_ = 0x07;
    bool cursorVisible_ = false;
    bool keyLineShown_ = false;
    platform::CursorShape normalShape_ = lineCursor(false);
    platform::CursorShape savedShape_ = lineCursor(false);
    platform::CursorShape entryShape_{platform::CursorShape::kOff, 0};
    bool entryShapeActive_ = false;

    unsigned redirectedColumn_ = 1;
    bool lineEntry_ = false;
    bool prefixPending_ = false;

    bool screenReady_ = false;
    bool setModeAtFirstUse_ = false;
    bool scrollDue_ = false;
    std::uint8_t textMode_ = 3;
};

}  // namespace rootfind::screen
