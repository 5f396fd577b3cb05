/*
 * Turns a stream of character codes into cells on the text page, cursor moves and window scrolls,
 * or into bytes on standard output when that is redirected. readStartState has to run first: it
 * fixes the geometry and notes a mode change or scroll that prepareScreen carries out at the first
 * screen use, when the cell pointer is also set. Codes then take one of three routes: redirected
 * bytes, normal screen output, or line entry, which goes to the screen despite redirection. The
 * routes share one 1-based cursor, and a column one past the row end means a wrap still owed.
 */
#include "screen/Console.h"

#include <algorithm>

#include "errors/DeviceErrors.h"

namespace rootfind::screen {

namespace {

// A mode that fails this test, such as 4, makes readStartState schedule a fresh text mode instead
// of keeping the display as found.
constexpr bool isTextMode(std::uint8_t mode) { return mode <= 3 || platform::isMonochromeMode(mode); }

// Decides whether the row count found at start can be kept. 43 rows on an Mcga, for example, is
// refused, so the run falls back to 25 rows and a new mode.
bool rowsSupported(std::uint8_t rows, platform::Adapter adapter) {
    using platform::Adapter;
    switch (rows) {
        case 25:
            return true;
        case 43:
            return adapter == Adapter::Ega || adapter == Adapter::Vga;
        case 50:
            return adapter == Adapter::Vga;
        default:
            return false;
    }
}

// The border colour the display is given: a bright background (8 to 15) adds 16.
constexpr std::uint8_t displayedBorder(std::uint8_t border, std::uint8_t background) {
    constexpr std::uint8_t kFirstBrightColour = 8;
    return static_cast<std::uint8_t>(border + (background >= kFirstBrightColour ? 16 : 0));
}

bool paletteProgrammable(platform::Adapter adapter) {
    using platform::Adapter;
    return adapter == Adapter::Ega || adapter == Adapter::Vga || adapter == Adapter::Mcga;
}

}  // namespace

// Both members are references, so the Pc must outlive the Console.
Console::Console(platform::Pc& pc) : pc_(pc), display_(pc.display()) {}

// Reads the display as it is now (output before the first screen use, such as the text of
// the software-arithmetic setting, may have moved its cursor).
void Console::readStartState() {
    const platform::Display& video = pc_.display();
    const std::uint8_t rows = video.rows;
    const bool textMode = isTextMode(video.mode);
    const bool geometryKept =
        textMode && (video.columns == 80 || video.columns == 40) && rowsSupported(rows, video.adapter);

    geometry_.screenColumns = video.columns;
    geometry_.lastRow = geometryKept ? rows : 25;
    geometry_.windowTop = 1;
    geometry_.windowBottom = static_cast<std::uint8_t>(geometry_.lastRow - 1);

    // The adapter counts as well as the mode: a Hercules found in a graphics mode still needs the
    // monochrome text mode and cursor.
    const bool monochrome = platform::isMonochromeMode(video.mode) || video.adapter == platform::Adapter::Mda ||
                            video.adapter == platform::Adapter::Hercules;
    textMode_ = monochrome ? platform::kMonochromeTextMode : (video.columns == 40 ? 1 : 3);
    normalShape_ = lineCursor(monochrome);
    // A start line below the stop line means a hidden cursor; the normal shape is saved instead,
    // so that restoreScreen ends with a visible one.
    savedShape_ = video.cursorShape.start > video.cursorShape.stop ? normalShape_ : video.cursorShape;

    if (!geometryKept) {
        setModeAtFirstUse_ = true;
        cursorRow_ = 1;
        cursorColumn_ = 1;
        return;
    }
    // The display counts from 0, the Console from 1. The column is capped at the row's width, so
    // the run does not begin with a pending wrap.
    cursorRow_ = static_cast<std::uint8_t>(video.cursorRow + 1);
    cursorColumn_ = static_cast<std::uint8_t>(std::min<unsigned>(video.cursorColumn + 1U, geometry_.screenColumns));
    // The last row lies outside the scrolling window. A start on row 25 of 25 becomes row 24 with
    // a scroll owed, which waits for prepareScreen because nothing may be drawn yet.
    if (cursorRow_ >= geometry_.lastRow) {
        cursorRow_ = geometry_.windowBottom;
        scrollDue_ = true;
    }
}

void Console::prepareScreen() {
    screenReady_ = true;
    // The mode is set before the cell pointer is taken and before the owed scroll, so both apply
    // to the page that the run will use.
    if (setModeAtFirstUse_) pc_.setMode(textMode_, geometry_.screenColumns, geometry_.lastRow);
    cells_ = pc_.display().cells.data();
    if (scrollDue_) scrollWindowUp();
    if (paletteProgrammable(pc_.display().adapter)) pc_.loadPalette();
}

void Console::restoreScreen() {
    if (paletteProgrammable(pc_.display().adapter)) pc_.loadPalette();
    keyLineShown_ = false;
    entryShapeActive_ = false;
    // placeCursor would choose the shape by the statement rules, so the position is recorded alone
    // and the saved shape is set directly.
    recordCursor();
    pc_.setCursorShape(savedShape_);
}

// --- Character output ----------------------------------------------------------------

void Console::putCharSlow(std::uint8_t code) {
    // Line entry overrides redirection, so the echo of typed text reaches the screen.
    if (outputRedirected() && !lineEntry_) {
        redirectedPut(code);
    } else {
        putScreenChar(code);
    }
}

void Console::putScreenChar(std::uint8_t code) {
    ensureScreenReady();
    if (lineEntry_) {
        lineEntryPut(code);
    } else if (isControl(code)) {
        control(code);
        placeCursor();
    } else {
        writeCell(code);
    }
}

void Console::putText(std::span<const std::uint8_t> text) {
    if (text.empty()) return;
    // The smallest code tells whether any control code is there (a loop without an early
    // exit, so that it runs over many bytes at once).
    std::uint8_t smallest = 0xFF;
    for (std::uint8_t c : text) smallest = std::min(smallest, c);
    const bool plain = smallest >= kFirstGlyph;
    if (plain && !lineEntry_) {
        if (outputRedirected()) {
            if (auto fault = pc_.writeStandardOutput(text)) raiseError(error::deviceErrorCode(*fault));
            redirectedColumn_ += static_cast<unsigned>(text.size());
            return;
        }
        // The whole text must fit in the row. At column 1 of 80, 80 codes give 0 + 80 and fit,
        // leaving column 81 as a pending wrap; at column 81 even one code gives 81 and takes the
        // loop below, where writeCell wraps.
        if (cursorColumn_ - 1U + text.size() <= geometry_.screenColumns) {
            // Must precede cellAtCursor, since the cell pointer is null until the screen is
            // prepared.
            ensureScreenReady();
            platform::Cell* cell = &cellAtCursor();
            const std::uint8_t attribute = textAttribute_;
            const std::uint8_t* const codes = text.data();
            const std::size_t length = text.size();
            for (std::size_t i = 0; i < length; ++i) cell[i] = platform::Cell{codes[i], attribute};
            cursorColumn_ = static_cast<std::uint8_t>(cursorColumn_ + text.size());
            recordCursor();
            if (cursorVisible_ || entryShapeActive_) placeCursor();
            return;
        }
    }
    for (std::uint8_t code : text) putChar(code);
}

// A printable character: a pending wrap is taken first, then the cell is stored.
void Console::writeCell(std::uint8_t code) {
    // Wrapping is put off until another character arrives, so text that exactly fills the bottom
    // row does not scroll the window by itself.
    if (cursorColumn_ > geometry_.screenColumns) nextLine();
    storeCell(code);
    if (cursorVisible_ || entryShapeActive_) placeCursor();
}

void Console::control(std::uint8_t code) {
    const Geometry& g = geometry_;
    const bool inWindow = cursorRow_ >= g.windowTop && cursorRow_ <= g.windowBottom;
    switch (code) {
        case kBell:
            pc_.directConsoleOutput(kBell);
            break;
        case kTab:  // tab stops at columns 9, 17, 25, ...
            // At least one blank is written, so a tab at column 9 goes on to 17. From column 75 of
            // 80 it stops at 81, the pending wrap; a further tab wraps first and ends at column 9
            // of the next row.
            do {
                writeCell(' ');
            } while ((cursorColumn_ - 1U) % 8U != 0);
            break;
        case kLineFeed:
        case kCarriageReturn:
            nextLine();
            break;
        case kHome:
            cursorRow_ = g.windowTop;
            cursorColumn_ = 1;
            break;
        case kClearWindow:
            clearWindow();
            cursorRow_ = g.windowTop;
            cursorColumn_ = 1;
            break;
        // At the row end the cursor goes to column 1 of the next row, but on the window's bottom
        // row it stays put: cursor moves do not scroll. On the last row, outside the window, only
        // moves within the row work.
        case kCursorRight:
            if (cursorColumn_ < g.screenColumns) {
                ++cursorColumn_;
            } else if (inWindow && cursorRow_ < g.windowBottom) {
                ++cursorRow_;
                cursorColumn_ = 1;
            }
            break;
        case kCursorLeft:
            if (cursorColumn_ > 1) {
                --cursorColumn_;
            } else if (inWindow && cursorRow_ > g.windowTop) {
                --cursorRow_;
                cursorColumn_ = g.screenColumns;
            }
            break;
        case kCursorUp:
            if (inWindow && cursorRow_ > g.windowTop) --cursorRow_;
            break;
        case kCursorDown:
            if (inWindow && cursorRow_ < g.windowBottom) ++cursorRow_;
            break;
        default:
            break;
    }
}

void Console::lineEntryPut(std::uint8_t code) {
    // Two-state protocol: without a pending prefix only a carriage return acts, and other codes
    // show their glyph. The flag is cleared before the second code is handled, so a prefix covers
    // exactly one code.
    if (!prefixPending_) {
        if (code == kEntryPrefix) {
            prefixPending_ = true;
        } else if (code == kCarriageReturn) {
            control(code);
            placeCursor();
        } else {
            writeCell(code);
        }
        return;
    }
    prefixPending_ = false;
    if (code == kEntryPrefix) {
        writeCell(kEntryPrefix);
    } else if (code == kEntryRubOut) {  // step back and blank the cell
        // Stepping back first also brings a pending wrap from column 81 to 80, inside the row as
        // cellAtCursor requires. At column 1 the cursor stays and that cell is blanked; it does
        // not climb to the previous row.
        if (cursorColumn_ > 1) --cursorColumn_;
        cellAtCursor() = platform::Cell{0x20, textAttribute_};
        placeCursor();
    } else if (code == kEntryKeyLine) {
        toggleKeyLine();
    } else if (isControl(code)) {
        control(code);
        placeCursor();
    }
}

// Redirected output: 0 is dropped, 13 and 10 become CR LF; the column is counted.
void Console::redirectedPut(std::uint8_t code) {
    if (code == 0) return;
    std::uint8_t bytes[2] = {code, kLineFeed};
    std::size_t count = 1;
    if (code == kCarriageReturn || code == kLineFeed) {
        bytes[0] = kCarriageReturn;
        count = 2;
    }
    if (auto fault = pc_.writeStandardOutput({bytes, count})) raiseError(error::deviceErrorCode(*fault));
    // Codes 10 to 13 put the count back to 1, though 11 and 12 go out as single bytes. Any other
    // code, a tab included, counts as one column.
    redirectedColumn_ = (code >= kLineFeed && code <= kCarriageReturn) ? 1U : redirectedColumn_ + 1U;
}

// --- Cursor and window ---------------------------------------------------------------

void Console::placeCursor() {
    recordCursor();
    platform::CursorShape shape{platform::CursorShape::kOff, 0};
    // The line-entry shape wins over the visibility setting, so hideCursor can hide a cursor that
    // statements have made visible, until useStatementCursor.
    if (entryShapeActive_) {
        shape = entryShape_;
    } else if (cursorVisible_) {
        shape = normalShape_;
    }
    pc_.setCursorShape(shape);
}

void Console::showCursor(platform::CursorShape shape) {
    entryShape_ = shape;
    entryShapeActive_ = true;
    placeCursor();
}

bool Console::monochromeCell() const { return platform::isMonochromeMode(pc_.display().mode); }

platform::CursorShape Console::overwriteShape() const { return lineCursor(monochromeCell()); }

platform::CursorShape Console::insertShape() const { return blockCursor(monochromeCell()); }

void Console::nextLine() {
    cursorColumn_ = 1;
    // From the last row the cursor first moves to the window's bottom row, and the test below then
    // scrolls: on 25 rows, row 25 ends as row 24, column 1, with the last row's text untouched.
    if (cursorRow_ == geometry_.lastRow) cursorRow_ = geometry_.windowBottom;
    if (cursorRow_ == geometry_.windowBottom) {
        scrollWindowUp();
    } else {
        ++cursorRow_;
    }
}

void Console::scrollWindowUp() {
    const Geometry& g = geometry_;
    const bool singleRow = g.windowTop == g.windowBottom;
    // A count of 0 blanks the whole region, as in clearWindow; a one-row window has no row to move
    // up. The region is 0-based and inclusive: rows 1 to 24 of 80 columns become 0 to 23 and 0 to
    // 79.
    pc_.scrollUp(singleRow ? 0 : 1, blankAttribute_,
                 platform::Region{static_cast<std::uint8_t>(g.windowTop - 1), 0,
                                  static_cast<std::uint8_t>(g.windowBottom - 1),
                                  static_cast<std::uint8_t>(g.screenColumns - 1)});
}

void Console::clearWindow() {
    const Geometry& g = geometry_;
    pc_.scrollUp(0, blankAttribute_,
                 platform::Region{static_cast<std::uint8_t>(g.windowTop - 1), 0,
                                  static_cast<std::uint8_t>(g.windowBottom - 1),
                                  static_cast<std::uint8_t>(g.screenColumns - 1)});
}

// The row must be at least 1, as the unsigned subtraction would wrap on 0. The output cursor is
// not moved.
void Console::blankRow(std::uint8_t row) {
    std::span<platform::Cell> cells = pc_.display().row(row - 1U);
    std::fill(cells.begin(), cells.end(), platform::Cell{0x20, blankAttribute_});
}

// Keeps the border as given and sends the derived value: border 4 on background 9 is shown as 20.
// The background is read at this moment and setColours does not resend the border, so new colours
// have to be set first.
void Console::setBorder(std::uint8_t border) {
    border_ = border;
    pc_.setBorder(displayedBorder(border, background_));
}

bool Console::monochromeOnEga() const {
    return platform::isMonochromeMode(pc_.display().mode) && pc_.display().adapter == platform::Adapter::Ega;
}

bool Console::borderSettable() const {
    const platform::DisplayClass c = pc_.display().displayClass;
    return c == platform::DisplayClass::Monochrome || c == platform::DisplayClass::Colour200;
}

}  // namespace rootfind::screen
