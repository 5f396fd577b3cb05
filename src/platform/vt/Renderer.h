#pragma once
// Renderer: the text page shown in a terminal with standard control sequences, sent as the
// difference from what the terminal already shows.
//
// The renderer keeps a copy of the terminal's cells (what it has sent) and, for each page it
// records, produces only the cells that differ, with the shortest cursor moves, a colour change only where
// the colours change, an erase for blank runs where erased cells take the background colour,
// and page scrolls as scrolls inside a scrolling region. Nothing of what the terminal showed
// before the run is drawn over until the program writes there; the first blanking of the page
// clears the whole terminal.
//
// A terminal smaller than the page shows the part of it around the page's cursor (a Viewport);
// a larger one shows the page at its top-left. What the renderer keeps covers only the cells it draws: the
// part of the terminal that shows the page, whatever the terminal's size.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Viewport.h"

namespace rootfind::platform::vt {

enum class ColourMode : std::uint8_t {
    Monochrome,  // the terminal's own colours; bright as bold, black on colour as reverse
    Sixteen,     // the PC colours on the terminal's sixteen
    TrueColour,  // the exact PC palette in 24-bit colour
};

struct RenderOptions {
    ColourMode colours = ColourMode::Sixteen;
    bool brightIsBold = false;        // only eight colours: bright foregrounds through bold
    bool utf8 = true;                 // glyphs as UTF-8; otherwise ASCII stand-ins
    bool backgroundErase = true;      // erased cells take the current background (bce)
    bool synchronizedOutput = false;  // frames wrapped in mode 2026
    bool cursorShapes = true;         // the cursor shape can be set (DECSCUSR)
};

class Renderer {
public:
    // cursorRow and cursorColumn: where the terminal's cursor stands (0-based).
    Renderer(RenderOptions options, TerminalSize terminal, unsigned cursorRow = 0,
             unsigned cursorColumn = 0);

    // A region of the page scrolls up by lines rows (0: it is blanked). Called before the page
    // memory moves; the scroll is produced at once, the rows' new contents when the page is
    // recorded next.
    void scrolled(const Display& before, Region region, std::uint8_t lines);
    // Records the page: the frame that brings the terminal in line with it, cursor included,
    // kept as bytes for takeOutput; the host presents it by sending them.
    void record(const Display& page);
    void bell() { out_ += '\a'; }

    // The terminal changed size; its contents are no longer known.
    void resize(TerminalSize terminal);
    // The terminal's contents are no longer known (after a stop, say): drawn anew.
    void repaint();

    // The bytes produced so far, to be sent in one write.
    std::string takeOutput();

    // Bytes that give the terminal its own colours, scrolling region, cursor shape and a visible
    // cursor, with the cursor where the page's cursor was last shown. Changes nothing here.
    std::string restoreSequence() const;
    // The restore sequence was sent: the renderer's idea of the terminal's modes follows.
    void restored();

    bool owned() const { return owned_; }
    unsigned viewportTop() const { return view_.top; }
    unsigned viewportLeft() const { return view_.left; }

private:
    static constexpr std::int8_t kDefault = -1;  // the terminal's own colour
    static constexpr std::int8_t kAny = -2;      // a blank's foreground: never seen

    struct Style {
        std::int8_t foreground = kDefault;
        std::int8_t background = kDefault;
        bool bold = false;
        bool blink = false;
        bool reverse = false;
        friend bool operator==(const Style&, const Style&) = default;
    };
    struct Shown {
        std::uint8_t glyph = 0x20;
        Style style{};
        bool known = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    // A blank in the terminal's own colours: what a clear leaves, and the page before the
    // program writes.
    static constexpr Style kBlankStyle{kAny, kDefault, false, false, false};
    static constexpr Shown kBlank{0x20, kBlankStyle, true};

    // One SGR sequence: the parameters that change the style in force, or a reset followed by
    // the parameters that set the target's attributes.
    struct StyleSequence {
        std::string params;
        bool reset = false;
        std::string parameters() const;
    };

    Shown shownOf(Cell cell) const;
    Style styleOf(Cell cell, bool blank) const;
    bool canErase(const Shown& want) const;
    Shown erasedCell() const;

    Shown& shadow(unsigned row, unsigned column) { return shadow_[row * gridColumns_ + column]; }
    const Shown& shadow(unsigned row, unsigned column) const {
        return shadow_[row * gridColumns_ + column];
    }
    void fitGrid(unsigned pageRows, unsigned pageColumns);
    void layOutGrid(unsigned rows, unsigned columns, Shown fill);

    void findChangedRows(const Display& page);
    void touchRows(unsigned first, unsigned last);
    void eraseBelowWhereCheaper(const Display& page);
    unsigned rowCost(const Display& page, unsigned row, const Shown* against) const;
    void recordRow(const Display& page, unsigned row);
    void placeCursor(const Display& page);

    void moveTo(unsigned row, unsigned column);
    std::string moveSequence(unsigned row, unsigned column) const;
    bool verticalMoveAllowed(unsigned from, unsigned to) const;
    void setStyle(const Style& want);
    StyleSequence styleSequence(const Style& from, bool fromKnown, const Style& to) const;
    void appendColour(std::string& params, std::int8_t colour, bool background) const;
    void put(const Shown& cell, unsigned row, unsigned column);
    std::size_t glyphLength(std::uint8_t glyph) const;
    void setScrollRegion(unsigned top, unsigned bottom);
    void forgetCells();
    void clearTerminal();
    void homed();

    RenderOptions options_;
    TerminalSize terminal_;
    // The terminal's cells that show the page (its top-left rows and columns), row by row:
    // what the renderer has sent there. Cells beyond the page are never drawn, so not kept.
    std::vector<Shown> shadow_;
    unsigned gridRows_ = 0;
    unsigned gridColumns_ = 0;
    TerminalSize page_{};  // the page last seen; the 80 x 25 text page until one is

    // Rows to look at in the next record: the page row changed since the last record, or the
    // terminal row was scrolled, erased or lost since. Every other row shows its page row.
    std::vector<bool> changed_;
    std::vector<bool> touched_;
    std::vector<Cell> lastPage_;
    unsigned lastTop_ = 0;
    unsigned lastLeft_ = 0;
    bool owned_ = false;
    Viewport view_;              // the part of the page the terminal shows

    // The terminal's state as the bytes sent so far leave it.
    unsigned cursorRow_ = 0;
    unsigned cursorColumn_ = 0;
    bool cursorKnown_ = true;
    bool pendingWrap_ = false;   // a glyph went into the last column: only absolute moves
    Style style_{};
    bool styleKnown_ = false;
    unsigned regionTop_ = 0;
    unsigned regionBottom_ = 0;
    bool regionSet_ = false;
    bool cursorVisible_ = true;
    bool cursorVisibilityKnown_ = true;
    int cursorShape_ = 0;        // DECSCUSR value; 0: the terminal's own
    unsigned shownCursorRow_ = 0;  // where the page's cursor was last placed, terminal rows
    unsigned shownCursorColumn_ = 0;

    std::string out_;
};

}  // namespace rootfind::platform::vt
