#include "platform/vt/Renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "platform/CodePage437.h"
#include "platform/Palette.h"

namespace rootfind::platform::vt {
namespace {

// The PC colour numbers (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white)
// as ANSI colour numbers (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t kWhiteOnBlack = 0x07;

constexpr unsigned kUnreachable = std::numeric_limits<unsigned>::max() / 4;

// The renderer's cost weights, in bytes sent: estimates that choose between ways of bringing
// the terminal in line, never limits.
constexpr unsigned kRunStartCost = 5;         // a cursor move to a run of changed cells
constexpr unsigned kEraseBelowCost = 12;      // a move to column 0, a colour change and CSI J
constexpr std::ptrdiff_t kEraseBelowMinRows = 3;  // fewer changed rows never pay for an erase below
constexpr unsigned kEraseRunMinCells = 4;     // a shorter blank run to the row's end is written
constexpr unsigned kBackspaceMoveMost = 3;    // up to three columns left: backspaces, not CSI D
constexpr std::size_t kSynchronizedMinBytes = 17;  // a smaller frame is one write anyway

// Codes shown as a plain blank: the space, 00h and FFh.
constexpr bool isBlankCode(std::uint8_t code) { return code == 0x20 || code == 0x00 || code == 0xFF; }

void appendNumber(std::string& s, unsigned n) { s += std::to_string(n); }

std::string csi(unsigned n, char final, unsigned omitWhen = 1) {
    std::string s = "\x1b[";
    if (n != omitWhen) appendNumber(s, n);
    s += final;
    return s;
}

// DECSCUSR: 1 blinking block, 3 blinking underline, as the PC's cursor blinks.
int cursorShapeOf(CursorShape shape) {
    const int lines = (shape.stop & 0x1F) - (shape.start & 0x1F);
    return lines >= 2 ? 1 : 3;
}

}  // namespace

Renderer::Renderer(RenderOptions options, TerminalSize terminal, unsigned cursorRow,
                   unsigned cursorColumn)
    : options_(options), terminal_(terminal) {
    terminal_.rows = std::max(terminal_.rows, 1U);
    terminal_.columns = std::max(terminal_.columns, 1U);
    // Until the program blanks the page, the terminal is taken to show the page as it starts
    // (blank in the terminal's own colours), so that only what the program writes is drawn.
    layOutGrid(std::min(terminal_.rows, page_.rows), std::min(terminal_.columns, page_.columns),
               kBlank);
    cursorRow_ = std::min(cursorRow, terminal_.rows - 1);
    cursorColumn_ = std::min(cursorColumn, terminal_.columns - 1);
    shownCursorRow_ = cursorRow_;
    shownCursorColumn_ = cursorColumn_;
}

// --- The cells kept --------------------------------------------------------------------------

void Renderer::layOutGrid(unsigned rows, unsigned columns, Shown fill) {
    gridRows_ = rows;
    gridColumns_ = columns;
    shadow_.assign(std::size_t{rows} * columns, fill);
    touched_.assign(rows, true);
    changed_.assign(rows, false);
}

// The grid covers the terminal's cells that show a page of this size. A page of another size
// (a mode change) lays it out anew: the cells kept stay, new ones are unknown once the program
// owns the terminal.
void Renderer::fitGrid(unsigned pageRows, unsigned pageColumns) {
    page_ = TerminalSize{std::max(pageRows, 1U), std::max(pageColumns, 1U)};
    const unsigned rows = std::min(terminal_.rows, page_.rows);
    const unsigned columns = std::min(terminal_.columns, page_.columns);
    if (rows == gridRows_ && columns == gridColumns_) return;
    const std::vector<Shown> old = std::move(shadow_);
    const unsigned oldRows = gridRows_;
    const unsigned oldColumns = gridColumns_;
    Shown fresh = kBlank;
    fresh.known = !owned_;
    layOutGrid(rows, columns, fresh);
    for (unsigned r = 0; r < std::min(rows, oldRows); ++r) {
        for (unsigned c = 0; c < std::min(columns, oldColumns); ++c) shadow(r, c) = old[r * oldColumns + c];
    }
    // The cells that showed the old page and now lie beyond the new one would keep what was
    // drawn there: erased, from the first drawn cell of each row to the old page's edge.
    for (unsigned r = 0; r < oldRows; ++r) {
        const auto first = old.begin() + static_cast<std::ptrdiff_t>(std::size_t{r} * oldColumns);
        const auto end = first + static_cast<std::ptrdiff_t>(oldColumns);
        const auto kept = static_cast<std::ptrdiff_t>(r < rows ? std::min(columns, oldColumns) : 0U);
        const auto from = std::find_if(first + kept, end, [](const Shown& s) { return !(s == kBlank); });
        if (from == end) continue;
        moveTo(r, static_cast<unsigned>(from - first));
        setStyle(kBlankStyle);
        out_ += csi(static_cast<unsigned>(end - from), 'X', 0);
    }
}

// --- What a cell looks like --------------------------------------------------------------------

Renderer::Style Renderer::styleOf(Cell cell, bool blank) const {
    Style s;
    if (!owned_ && cell.attribute == kWhiteOnBlack) {
        // Before the program takes the screen over, its white on black is the terminal's own.
        s.foreground = blank ? kAny : kDefault;
        return s;
    }
    const auto fg = static_cast<std::int8_t>(cell.foreground());
    const auto bg = static_cast<std::int8_t>(cell.background());
    s.blink = !blank && cell.blink();
    if (options_.colours == ColourMode::Monochrome) {
        // As a monochrome display shows colour attributes: black on a colour is reverse video,
        // a bright foreground is bold.
        s.reverse = (fg & 7) == 0 && bg != 0;
        s.bold = !blank && fg >= 8;
        s.foreground = blank ? kAny : kDefault;
        return s;
    }
    s.background = bg;
    s.foreground = blank ? kAny : fg;
    s.bold = !blank && options_.colours == ColourMode::Sixteen && options_.brightIsBold && fg >= 8;
    return s;
}

Renderer::Shown Renderer::shownOf(Cell cell) const {
    const bool blank = isBlankCode(cell.code);
    return Shown{blank ? std::uint8_t{0x20} : cell.code, styleOf(cell, blank), true};
}

// Erasing gives blanks in the current background where the terminal erases with it, in the
// terminal's own background otherwise; never in reverse video.
bool Renderer::canErase(const Shown& want) const {
    if (!owned_ || want.glyph != 0x20 || want.style.reverse || want.style.bold || want.style.blink) {
        return false;
    }
    return options_.backgroundErase || want.style.background == kDefault;
}

Renderer::Shown Renderer::erasedCell() const {
    Style s;
    s.foreground = kAny;
    s.background = (options_.backgroundErase && styleKnown_) ? style_.background : kDefault;
    return Shown{0x20, s, styleKnown_ || !options_.backgroundErase};
}

std::size_t Renderer::glyphLength(std::uint8_t glyph) const {
    return options_.utf8 ? utf8Glyph(glyph).size() : 1;
}

// --- Scrolls -----------------------------------------------------------------------------------

void Renderer::scrolled(const Display& before, Region region, std::uint8_t lines) {
    if (lines == 0 && !owned_) {
        // The program's first blanking of the page: the whole terminal is cleared, so that no
        // remains of earlier output stand beside or below the page.
        owned_ = true;
        fitGrid(before.rows, before.columns);
        touchRows(0, gridRows_ - 1);
        forgetCells();
        return;
    }
    if (lines == 0) return;  // the blanks come with the next frame, erased where that is cheaper

    const unsigned height = region.bottom - region.top + 1U;
    if (region.left != 0 || region.right + 1U != before.columns || lines >= height) return;
    // The view as wide and tall as the page's size has it (a mode change since the last
    // frame included); where it stands, the next frame decides.
    view_.fit(terminal_, before.rows, before.columns);
    fitGrid(before.rows, before.columns);
    const unsigned first = std::max<unsigned>(region.top, view_.top);
    const unsigned last = std::min<unsigned>(region.bottom, view_.top + view_.rows - 1);
    if (first > last || last - first + 1 <= lines) return;  // the next frame redraws what shows
    const unsigned top = first - view_.top;
    const unsigned bottom = last - view_.top;

    // The rows scrolled in are blank, in the attribute of the region's bottom row as a rule.
    const Cell bottomLeft = before.at(region.bottom, 0);
    setScrollRegion(top, bottom);
    moveTo(bottom, cursorKnown_ && !pendingWrap_ && cursorRow_ == bottom ? cursorColumn_ : 0);
    if (view_.columns == terminal_.columns && options_.backgroundErase) {
        Style blank = styleOf(bottomLeft, true);
        blank.reverse = false;  // terminals differ on erasing in reverse video
        setStyle(blank);
    } else if (view_.columns < terminal_.columns || !styleKnown_ || style_.reverse) {
        // Rows scrolled in that reach past the page's edge are erased in the terminal's own
        // colours, which is what lies beyond the page, and the next frame draws the page's part.
        // A terminal without background erase erases in its own background whatever is set;
        // reverse video, though, some terminals erase with.
        setStyle(kBlankStyle);
    }
    for (unsigned i = 0; i < lines; ++i) out_ += "\x1b" "D";  // index: up one at the margin

    touchRows(top, bottom);
    const bool clipped = region.bottom > view_.top + view_.rows - 1;
    for (unsigned r = top; r + lines <= bottom; ++r) {
        std::copy_n(&shadow(r + lines, 0), gridColumns_, &shadow(r, 0));
    }
    Shown fresh = erasedCell();
    if (clipped) fresh.known = false;
    for (unsigned r = bottom + 1 - lines; r <= bottom; ++r) {
        std::fill_n(&shadow(r, 0), gridColumns_, fresh);
    }
}

// The terminal's cells are no longer the renderer's to know. Where the page covers the whole
// terminal, the next frame draws every cell (erasing where that is cheaper); a larger
// terminal is cleared, so that nothing stands beside or below the page.
void Renderer::forgetCells() {
    if (terminal_.rows <= page_.rows && terminal_.columns <= page_.columns) {
        for (Shown& s : shadow_) s.known = false;
        return;
    }
    clearTerminal();
    std::fill(shadow_.begin(), shadow_.end(), kBlank);
}

void Renderer::clearTerminal() {
    setStyle(kBlankStyle);
    out_ += "\x1b[H\x1b[2J";
    homed();
}

// The cursor stands at the top-left cell, as a home, a clear or new margins leave it.
void Renderer::homed() {
    cursorRow_ = cursorColumn_ = 0;
    cursorKnown_ = true;
    pendingWrap_ = false;
}

void Renderer::setScrollRegion(unsigned top, unsigned bottom) {
    const bool whole = top == 0 && bottom + 1 == terminal_.rows;
    if (whole ? !regionSet_ : (regionSet_ && regionTop_ == top && regionBottom_ == bottom)) return;
    if (whole) {
        out_ += "\x1b[r";
        regionSet_ = false;
    } else {
        out_ += "\x1b[";
        appendNumber(out_, top + 1);
        out_ += ';';
        appendNumber(out_, bottom + 1);
        out_ += 'r';
        regionSet_ = true;
        regionTop_ = top;
        regionBottom_ = bottom;
    }
    homed();  // setting the margins homes the cursor
}

// --- Frames ------------------------------------------------------------------------------------

void Renderer::record(const Display& page) {
    view_.fit(terminal_, page.rows, page.columns);
    fitGrid(page.rows, page.columns);
    view_.follow(page.cursorRow, page.cursorColumn, page.rows, page.columns);
    findChangedRows(page);
    eraseBelowWhereCheaper(page);
    for (unsigned row = 0; row < view_.rows; ++row) {
        if (changed_[row]) recordRow(page, row);
    }
    placeCursor(page);
    lastPage_ = page.cells;
    lastTop_ = view_.top;
    lastLeft_ = view_.left;
    std::fill(touched_.begin(), touched_.end(), false);

    // Several moves and writes (scrolls included) in one frame: the terminal shows them at once
    // where it can.
    if (options_.synchronizedOutput && out_.size() >= kSynchronizedMinBytes) {
        out_.insert(0, "\x1b[?2026h");
        out_ += "\x1b[?2026l";
    }
}

void Renderer::findChangedRows(const Display& page) {
    changed_.assign(gridRows_, false);
    const bool sameView = lastPage_.size() == page.cells.size() && lastTop_ == view_.top && lastLeft_ == view_.left;
    for (unsigned row = 0; row < view_.rows; ++row) {
        const auto first = std::size_t{view_.top + row} * page.columns + view_.left;
        changed_[row] = touched_[row] || !sameView ||
                        !std::equal(page.cells.begin() + static_cast<std::ptrdiff_t>(first),
                                    page.cells.begin() + static_cast<std::ptrdiff_t>(first + view_.columns),
                                    lastPage_.begin() + static_cast<std::ptrdiff_t>(first));
    }
}

void Renderer::touchRows(unsigned first, unsigned last) {
    for (unsigned row = first; row <= last && row < touched_.size(); ++row) touched_[row] = true;
}

// Bytes to bring one terminal row in line with its page row: about a cursor move for each run
// of changed cells and the glyphs. against: the row as it would be after an erase, or the
// shadow when null.
unsigned Renderer::rowCost(const Display& page, unsigned row, const Shown* against) const {
    unsigned cost = 0;
    bool inRun = false;
    for (unsigned c = 0; c < view_.columns; ++c) {
        const Shown want = shownOf(page.at(view_.top + row, view_.left + c));
        const Shown& have = against != nullptr ? *against : shadow(row, c);
        if (have == want) {
            inRun = false;
            continue;
        }
        if (!have.known) return kUnreachable;  // unknown cells count as a full repaint
        if (!inRun) cost += kRunStartCost;
        inRun = true;
        cost += static_cast<unsigned>(glyphLength(want.glyph));
    }
    return cost;
}

// One erase from a row down to the bottom of the terminal, where the page fills the terminal
// below it and the erase and the cells drawn over it cost fewer bytes than the plain frame.
void Renderer::eraseBelowWhereCheaper(const Display& page) {
    if (!owned_ || view_.rows != terminal_.rows || view_.columns != terminal_.columns) return;
    const Shown blank = shownOf(page.at(view_.top + view_.rows - 1, view_.left + view_.columns - 1U));
    Shown erased{0x20, blank.style, true};
    erased.style.foreground = kAny;
    erased.style.bold = erased.style.blink = false;
    if (!canErase(erased)) return;
    if (!options_.backgroundErase) erased.style.background = kDefault;
    // One erase and a redraw over it pays only where several rows change at once.
    if (std::count(changed_.begin(), changed_.begin() + static_cast<std::ptrdiff_t>(view_.rows), true) <
        kEraseBelowMinRows) {
        return;
    }

    std::vector<unsigned> keep(view_.rows);
    std::vector<unsigned> over(view_.rows);
    for (unsigned r = 0; r < view_.rows; ++r) {
        keep[r] = changed_[r] ? rowCost(page, r, nullptr) : 0;
        over[r] = rowCost(page, r, &erased);
    }
    unsigned best = kUnreachable;
    unsigned bestRow = view_.rows;
    unsigned kept = 0;
    unsigned suffix = 0;
    for (unsigned r = 0; r < view_.rows; ++r) suffix += over[r];
    for (unsigned r = 0; r <= view_.rows; ++r) {
        const unsigned cost = r == view_.rows ? kept : kept + kEraseBelowCost + suffix;
        if (cost < best) {
            best = cost;
            bestRow = r;
        }
        if (r < view_.rows) {
            kept = std::min(kept + keep[r], kUnreachable);
            suffix -= over[r];
        }
    }
    if (bestRow == view_.rows) return;

    moveTo(bestRow, 0);
    setStyle(erased.style);
    out_ += "\x1b[J";
    std::fill(changed_.begin() + static_cast<std::ptrdiff_t>(bestRow), changed_.end(), true);
    std::fill(shadow_.begin() + static_cast<std::ptrdiff_t>(std::size_t{bestRow} * gridColumns_),
              shadow_.end(), erased);
}

void Renderer::recordRow(const Display& page, unsigned row) {
    const unsigned pageRow = view_.top + row;
    for (unsigned c = 0; c < view_.columns; ++c) {
        const Shown want = shownOf(page.at(pageRow, view_.left + c));
        if (shadow(row, c) == want) continue;

        // A blank run to the end of the row: one erase where that is shorter.
        if (canErase(want)) {
            unsigned end = c;
            while (end < view_.columns && shownOf(page.at(pageRow, view_.left + end)) == want) ++end;
            if (end == view_.columns && end - c >= kEraseRunMinCells) {
                moveTo(row, c);
                setStyle(want.style);
                if (view_.columns == terminal_.columns) {
                    out_ += "\x1b[K";
                } else {
                    out_ += csi(end - c, 'X', 0);  // stops at the page's edge
                }
                for (unsigned k = c; k < end; ++k) shadow(row, k) = want;
                return;
            }
        }

        // A short gap of cells already right costs less to write again than to move over.
        if (cursorKnown_ && !pendingWrap_ && cursorRow_ == row && cursorColumn_ < c) {
            std::size_t rewrite = 0;
            bool fits = true;
            for (unsigned k = cursorColumn_; k < c && fits; ++k) {
                const Shown& have = shadow(row, k);
                const bool sameLook = have.style == style_ ||
                                      (have.glyph == 0x20 && have.style.background == style_.background &&
                                       have.style.reverse == style_.reverse && !style_.bold &&
                                       !style_.blink);
                fits = styleKnown_ && have.known && sameLook;
                rewrite += glyphLength(have.glyph);
            }
            if (fits && rewrite <= moveSequence(row, c).size()) {
                for (unsigned k = cursorColumn_; k < c; ++k) put(shadow(row, k), row, k);
            }
        }
        moveTo(row, c);
        setStyle(want.style);
        put(want, row, c);
    }
}

void Renderer::placeCursor(const Display& page) {
    const unsigned row = std::min<unsigned>(page.cursorRow, page.rows - 1U) - view_.top;
    shownCursorRow_ = std::min(row, view_.rows - 1);
    shownCursorColumn_ = std::min<unsigned>(page.cursorColumn - std::min<unsigned>(page.cursorColumn, view_.left),
                                            view_.columns - 1U);
    if (page.cursorShape.hidden()) {
        if (cursorVisible_ || !cursorVisibilityKnown_) out_ += "\x1b[?25l";
        cursorVisible_ = false;
        cursorVisibilityKnown_ = true;
        return;
    }
    moveTo(shownCursorRow_, shownCursorColumn_);
    if (options_.cursorShapes) {
        const int shape = cursorShapeOf(page.cursorShape);
        if (shape != cursorShape_) {
            out_ += "\x1b[";
            appendNumber(out_, static_cast<unsigned>(shape));
            out_ += " q";
            cursorShape_ = shape;
        }
    }
    if (!cursorVisible_ || !cursorVisibilityKnown_) out_ += "\x1b[?25h";
    cursorVisible_ = true;
    cursorVisibilityKnown_ = true;
}

// --- Cursor moves ------------------------------------------------------------------------------

bool Renderer::verticalMoveAllowed(unsigned from, unsigned to) const {
    if (!regionSet_) return true;
    // Relative moves stop at the margins: only moves that cross none.
    const auto inside = [&](unsigned r) { return r >= regionTop_ && r <= regionBottom_; };
    if (inside(from) && inside(to)) return true;
    return (from < regionTop_ && to < regionTop_) || (from > regionBottom_ && to > regionBottom_);
}

std::string Renderer::moveSequence(unsigned row, unsigned column) const {
    std::string best = "\x1b[";
    if (row != 0 || column != 0) appendNumber(best, row + 1);
    if (column != 0) {
        best += ';';
        appendNumber(best, column + 1);
    }
    best += 'H';
    if (!cursorKnown_) return best;

    const auto consider = [&](std::string candidate) {
        if (candidate.size() < best.size()) best = std::move(candidate);
    };
    const auto horizontal = [](unsigned from, unsigned to) {
        if (to > from) return csi(to - from, 'C');
        if (to < from) {
            const unsigned n = from - to;
            return n <= kBackspaceMoveMost ? std::string(n, '\b') : csi(n, 'D');
        }
        return std::string();
    };
    std::string vertical;
    if (row != cursorRow_) {
        if (!verticalMoveAllowed(cursorRow_, row)) return best;
        vertical = row < cursorRow_ ? csi(cursorRow_ - row, 'A') : csi(row - cursorRow_, 'B');
    }
    std::string fromStart = "\r";
    if (column > 0) fromStart += csi(column, 'C');
    consider(vertical + fromStart);
    if (!pendingWrap_) {
        consider(vertical + horizontal(cursorColumn_, column));
        consider(vertical + csi(column + 1, 'G'));
    }
    return best;
}

void Renderer::moveTo(unsigned row, unsigned column) {
    if (cursorKnown_ && !pendingWrap_ && cursorRow_ == row && cursorColumn_ == column) return;
    out_ += moveSequence(row, column);
    cursorRow_ = row;
    cursorColumn_ = column;
    cursorKnown_ = true;
    pendingWrap_ = false;
}

void Renderer::put(const Shown& cell, unsigned row, unsigned column) {
    if (options_.utf8) {
        out_ += utf8Glyph(cell.glyph);
    } else {
        out_ += asciiGlyph(cell.glyph);
    }
    shadow(row, column) = cell;
    if (column + 1 < terminal_.columns) {
        cursorColumn_ = column + 1;
    } else {
        pendingWrap_ = true;  // the terminal waits to wrap; where it stands now varies
    }
}

// --- Colours -----------------------------------------------------------------------------------

void Renderer::appendColour(std::string& params, std::int8_t colour, bool background) const {
    if (!params.empty()) params += ';';
    if (colour == kDefault) {
        params += background ? "49" : "39";
        return;
    }
    const auto pc = static_cast<unsigned>(static_cast<unsigned char>(colour));
    if (options_.colours == ColourMode::TrueColour) {
        const std::uint32_t rgb = kPcPalette[pc];
        params += background ? "48;2;" : "38;2;";
        appendNumber(params, (rgb >> 16) & 0xFF);
        params += ';';
        appendNumber(params, (rgb >> 8) & 0xFF);
        params += ';';
        appendNumber(params, rgb & 0xFF);
        return;
    }
    const auto ansi = static_cast<unsigned>(kAnsiOfPc[pc & 7]);
    if (background) {
        appendNumber(params, 40 + ansi);
    } else if (pc >= 8 && !options_.brightIsBold) {
        appendNumber(params, 90 + ansi);
    } else {
        appendNumber(params, 30 + ansi);
    }
}

// What goes between CSI and the final m: the changes alone, or a reset (an empty parameter
// list) followed by every attribute the target has.
std::string Renderer::StyleSequence::parameters() const {
    if (!reset) return params;
    return params.empty() ? std::string() : "0;" + params;
}

Renderer::StyleSequence Renderer::styleSequence(const Style& from, bool fromKnown, const Style& to) const {
    std::string set;
    const auto addSet = [&set](const char* p) {
        if (!set.empty()) set += ';';
        set += p;
    };
    if (to.bold) addSet("1");
    if (to.blink) addSet("5");
    if (to.reverse) addSet("7");
    if (to.foreground != kAny && to.foreground != kDefault) appendColour(set, to.foreground, false);
    if (to.background != kDefault) appendColour(set, to.background, true);
    StyleSequence reset{std::move(set), true};
    if (!fromKnown) return reset;

    StyleSequence change{{}, false};
    const auto add = [&change](const char* p) {
        if (!change.params.empty()) change.params += ';';
        change.params += p;
    };
    if (from.bold != to.bold) add(to.bold ? "1" : "22");
    if (from.blink != to.blink) add(to.blink ? "5" : "25");
    if (from.reverse != to.reverse) add(to.reverse ? "7" : "27");
    if (to.foreground != kAny && to.foreground != from.foreground) {
        appendColour(change.params, to.foreground, false);
    }
    if (to.background != from.background) appendColour(change.params, to.background, true);
    return change.parameters().size() <= reset.parameters().size() ? change : reset;
}

void Renderer::setStyle(const Style& want) {
    if (styleKnown_ && (want.foreground == kAny || want.foreground == style_.foreground) &&
        want.background == style_.background && want.bold == style_.bold && want.blink == style_.blink &&
        want.reverse == style_.reverse) {
        return;  // already in force
    }
    Style target = want;
    const StyleSequence sequence = styleSequence(style_, styleKnown_, target);
    out_ += "\x1b[";
    out_ += sequence.parameters();
    out_ += 'm';
    if (target.foreground == kAny) {
        // A blank's foreground is never seen: the one in force stays (default after a reset).
        target.foreground = (sequence.reset || !styleKnown_) ? kDefault : style_.foreground;
    }
    style_ = target;
    styleKnown_ = true;
}

// --- Size, repaint, restore ---------------------------------------------------------------------

void Renderer::resize(TerminalSize terminal) {
    terminal_.rows = std::max(terminal.rows, 1U);
    terminal_.columns = std::max(terminal.columns, 1U);
    view_ = Viewport{};
    // Terminals differ on whether margins outlive a resize: any set here are reset.
    const bool marginsSet = regionSet_;
    regionSet_ = false;
    layOutGrid(std::min(terminal_.rows, page_.rows), std::min(terminal_.columns, page_.columns), kBlank);
    cursorKnown_ = false;
    if (owned_) {
        // Whatever the terminal made of the old contents, it is cleared and drawn anew.
        styleKnown_ = false;
        out_ += "\x1b[r";
        clearTerminal();
    } else if (marginsSet) {
        out_ += "\x1b[r";
    }
}

void Renderer::repaint() {
    // Whatever ran meanwhile may have left any colours, margins and cursor: each is set anew.
    out_ += "\x1b[r";
    regionSet_ = false;
    styleKnown_ = false;
    cursorKnown_ = false;
    cursorShape_ = -1;
    cursorVisibilityKnown_ = false;
    if (owned_) {
        forgetCells();  // and what ran may have written beside or below the page
        touchRows(0, gridRows_ - 1);
    }
}

std::string Renderer::takeOutput() {
    std::string bytes;
    bytes.swap(out_);
    return bytes;
}

std::string Renderer::restoreSequence() const {
    std::string s;
    if (!styleKnown_ || !(style_ == Style{})) s += "\x1b[m";
    if (regionSet_) s += "\x1b[r";
    if (cursorShape_ != 0) s += "\x1b[0 q";
    if (!cursorVisible_ || !cursorVisibilityKnown_) s += "\x1b[?25h";
    s += "\x1b[";
    appendNumber(s, shownCursorRow_ + 1);
    s += ';';
    appendNumber(s, shownCursorColumn_ + 1);
    s += 'H';
    return s;
}

void Renderer::restored() {
    style_ = Style{};
    styleKnown_ = true;
    regionSet_ = false;
    cursorShape_ = 0;
    cursorVisible_ = true;
    cursorVisibilityKnown_ = true;
    cursorRow_ = shownCursorRow_;
    cursorColumn_ = shownCursorColumn_;
    cursorKnown_ = true;
    pendingWrap_ = false;
}

}  // namespace rootfind::platform::vt
