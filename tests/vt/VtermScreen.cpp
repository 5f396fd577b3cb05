/*
 * Feeds terminal output to a libvterm emulator and checks that the screen it produces matches a
 * page of PC text cells. Bytes go in through the two feed functions; libvterm updates its cells
 * and reports cursor and bell changes to callbacks, which store them in the object. Cells are read
 * back through one function that reduces characters, colours and attributes to plain values, and
 * the row text and both comparisons are built on it. The comparison with a page translates each PC
 * attribute by the same render options the renderer was given, and needs the view's offset and the
 * ownership from the caller.
 */
#include "VtermScreen.h"

#include <algorithm>
#include <array>
#include <string>
#include <sstream>
#include <string_view>

#include "platform/CodePage437.h"

namespace rootfind::platform::vt::testing {
namespace {

// The PC has blue in bit 0 and red in bit 2, ANSI the other way round, so 1 becomes 4 and 3
// becomes 6, while 0, 2, 5 and 7 stay as they are.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
// Red, green and blue bytes, indexed by the PC's colour number. Entry 6 is brown: its green is
// half of what the pattern of the others would give.
constexpr std::array<int, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Gives every kind of colour one int to compare: -1 for the terminal's own, the index for a
// palette colour, and 0x1000000 plus the value for RGB, so that RGB black is not mistaken for
// palette entry 0. The default is tested first, since a default colour carries an ordinary colour
// value as well.
int colourOf(const VTermColor& c, bool background) {
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&c) : VTERM_COLOR_IS_DEFAULT_FG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return 0x1000000 + (c.rgb.red << 16) + (c.rgb.green << 8) + c.rgb.blue;
}

// Encodes code points up to U+FFFF in one to three bytes; U+2588, for example, becomes E2 96 88.
void appendUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

VtermScreen::VtermScreen(unsigned rows, unsigned columns)
    : vt_(vterm_new(static_cast<int>(rows), static_cast<int>(columns))),
      screen_(vterm_obtain_screen(vt_)) {
    vterm_set_utf8(vt_, 1);
    callbacks_.settermprop = &VtermScreen::onTermProp;
    callbacks_.bell = &VtermScreen::onBell;
    // libvterm keeps the pointer to the callbacks, not a copy, so they are a member and the object
    // must stay at its address. They are registered before the reset because the reset reports the
    // initial cursor properties through them.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
}

// Frees the screen along with the terminal, so screen_ needs no release of its own.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

// libvterm calls this while bytes are being fed; user is the object registered in the constructor.
// Returning 1 tells it the property was handled.
int VtermScreen::onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursorShape_ = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->cursorBlink_ = value->boolean != 0;
    return 1;
}

int VtermScreen::onBell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
}

void VtermScreen::feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

// Imitates a terminal that erases in its own background. Around each erasing control the
// background is set to the default and then put back. For ESC[42m A ESC[K B the emulator gets the
// green and the A, then 49, the erase, 42 again, and finally the B. Bytes from done up to i have
// been scanned but not fed yet.
void VtermScreen::feedWithoutBackgroundErase(std::string_view bytes) {
    VTermState* state = vterm_obtain_state(vt_);
    std::size_t done = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        // The next control that erases cells or scrolls new ones in: ED, EL, ECH, IL, DL, DCH,
        // ICH, SU, SD; IND, NEL, RI; LF, VT, FF.
        std::size_t end = i + 1;
        bool erases = bytes[i] == '\n' || bytes[i] == '\v' || bytes[i] == '\f';
        if (bytes[i] == '\x1b' && i + 1 < bytes.size()) {
            if (bytes[i + 1] == '[') {
                end = i + 2;
                // Parameters run up to the first byte from 0x40 to 0x7E, which names the control.
                while (end < bytes.size()) {
                    const auto c = static_cast<unsigned char>(bytes[end]);
                    if (c >= 0x40 && c <= 0x7E) break;
                    ++end;
                }
                end = std::min(end + 1, bytes.size());
                erases = std::string_view("JKXLMP@ST").find(bytes[end - 1]) != std::string_view::npos;
            } else {
                end = i + 2;
                erases = bytes[i + 1] == 'D' || bytes[i + 1] == 'E' || bytes[i + 1] == 'M';
            }
        }
        if (!erases) {
            i = end;
            continue;
        }
        // What came before has to be fed first, because it may set the very background that is
        // read next.
        feed(bytes.substr(done, i - done));
        done = i;
        VTermValue background{};
        vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
        // With the default background in force the control already erases as wanted. done stays at
        // i, so the control goes out with the next stretch.
        if (VTERM_COLOR_IS_DEFAULT_BG(&background.color)) {
            i = end;
            continue;
        }
        feed("\x1b[49m");
        feed(bytes.substr(i, end - i));
        std::string again = "\x1b[";
        if (VTERM_COLOR_IS_INDEXED(&background.color)) {
            const unsigned index = background.color.indexed.idx;
            // Index 2 gives 42, index 10 gives 102; from 16 on only the 48;5 form can name the
            // colour.
            again += index < 8 ? std::to_string(40 + index)
                               : index < 16 ? std::to_string(100 + index - 8) : "48;5;" + std::to_string(index);
        } else {
            again += "48;2;" + std::to_string(background.color.rgb.red) + ";" +
                     std::to_string(background.color.rgb.green) + ";" + std::to_string(background.color.rgb.blue);
        }
        feed(again + "m");
        done = i = end;
    }
    feed(bytes.substr(done));
}

void VtermScreen::resize(unsigned rows, unsigned columns) {
    vterm_set_size(vt_, static_cast<int>(rows), static_cast<int>(columns));
}

// Looks at the attributes the next printed character would get, not at any cell. Bold, blink,
// reverse and both colours are the ones tested.
bool VtermScreen::penIsDefault() const {
    const VTermState* state = vterm_obtain_state(vt_);
    VTermValue v{};
    for (const VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
        vterm_state_get_penattr(state, attr, &v);
        if (v.boolean != 0) return false;
    }
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &v);
    if (!VTERM_COLOR_IS_DEFAULT_FG(&v.color)) return false;
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &v);
    return VTERM_COLOR_IS_DEFAULT_BG(&v.color);
}

VtermScreen::Seen VtermScreen::at(unsigned row, unsigned column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{static_cast<int>(row), static_cast<int>(column)}, &cell);
    Seen s{};
    // An erased cell holds no character; reading it as a space makes an erased blank equal to a
    // written one.
    s.character = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    s.foreground = colourOf(cell.fg, false);
    s.background = colourOf(cell.bg, true);
    s.bold = cell.attrs.bold != 0;
    s.blink = cell.attrs.blink != 0;
    s.reverse = cell.attrs.reverse != 0;
    return s;
}

// The text is UTF-8, so offsets into it equal columns only as long as the characters before them
// are ASCII.
std::string VtermScreen::rowText(unsigned row) const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string s;
    for (int c = 0; c < columns; ++c) appendUtf8(s, at(row, static_cast<unsigned>(c)).character);
    return s;
}

unsigned VtermScreen::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return static_cast<unsigned>(pos.row);
}

unsigned VtermScreen::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return static_cast<unsigned>(pos.col);
}

// The area inside rows by columns is skipped; everywhere else a cell must be a space without
// reverse in the terminal's own background. Returns "" or the first cell that fails.
std::string VtermScreen::blankBeyond(unsigned rows, unsigned columns) const {
    int termRows = 0;
    int termColumns = 0;
    vterm_get_size(vt_, &termRows, &termColumns);
    for (unsigned r = 0; r < static_cast<unsigned>(termRows); ++r) {
        for (unsigned c = r < rows ? columns : 0; c < static_cast<unsigned>(termColumns); ++c) {
            const Seen seen = at(r, c);
            if (seen.character != U' ' || seen.background != -1 || seen.reverse) {
                return "row " + std::to_string(r) + " column " + std::to_string(c) + ": U+" +
                       std::to_string(static_cast<unsigned>(seen.character)) + " background " +
                       std::to_string(seen.background);
            }
        }
    }
    return "";
}

// Compares the cells in view first and the cursor only when they all agree, and reports the first
// mismatch found. Terminal cell r, c stands for page cell viewportTop + r, viewportLeft + c, so
// the offsets must keep the view inside the page.
std::string VtermScreen::differenceFrom(const Display& page, const RenderOptions& options,
                                        unsigned viewportTop, unsigned viewportLeft, bool owned) const {
    int termRows = 0;
    int termColumns = 0;
    vterm_get_size(vt_, &termRows, &termColumns);
    const unsigned rows = std::min<unsigned>(static_cast<unsigned>(termRows), page.rows);
    const unsigned columns = std::min<unsigned>(static_cast<unsigned>(termColumns), page.columns);
    std::ostringstream why;
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned c = 0; c < columns; ++c) {
            const Cell cell = page.at(viewportTop + r, viewportLeft + c);
            const Seen seen = at(r, c);
            // These codes show no ink, so foreground, bold and blink are not compared for them:
            // the renderer may leave those unsent, and only background and reverse can be seen.
            const bool blank = cell.code == 0x20 || cell.code == 0x00 || cell.code == 0xFF;
            const char32_t glyph = options.utf8 ? glyphOf(cell.code)
                                                : static_cast<char32_t>(asciiGlyph(cell.code));
            int fg = cell.foreground();
            int bg = cell.background();
            bool bold = false;
            bool reverse = false;
            // Tested before the colour modes, so it holds in each of them: until the terminal is
            // owned, white on black is shown in the terminal's own colours.
            if (!owned && cell.attribute == 0x07) {
                fg = bg = -1;
            } else if (options.colours == ColourMode::Monochrome) {
                // Black or dark grey on any background but black becomes reverse: 0x70 does, 0x21
                // does not, as its foreground is 1.
                reverse = (fg & 7) == 0 && bg != 0;
                bold = fg >= 8;
                fg = bg = -1;
            } else if (options.colours == ColourMode::TrueColour) {
                fg = 0x1000000 + kPcPalette[static_cast<unsigned>(fg)];
                bg = 0x1000000 + kPcPalette[static_cast<unsigned>(bg)];
            } else {
                // Foreground 12 is base colour 4, which is ANSI 1. It is expected as 9, or as 1
                // with bold when bright is shown as bold. The background has only the eight base
                // colours, as the table has no more entries.
                const int bright = fg >= 8 ? 8 : 0;
                bold = options.brightIsBold && bright != 0;
                fg = kAnsiOfPc[static_cast<unsigned>(fg & 7)] + (options.brightIsBold ? 0 : bright);
                bg = kAnsiOfPc[static_cast<unsigned>(bg)];
            }
            std::string_view problem;  // the last property that differs
            if (seen.character != glyph) problem = "character";
            if (seen.background != bg) problem = "background";
            if (seen.reverse != reverse) problem = "reverse";
            if (!blank && seen.foreground != fg) problem = "foreground";
            if (!blank && seen.bold != bold) problem = "bold";
            if (!blank && seen.blink != cell.blink()) problem = "blink";
            if (!problem.empty()) {
                why << problem << " at terminal row " << r << " column " << c << ": page code "
                    << int{cell.code} << " attribute " << int{cell.attribute} << ", terminal U+"
                    << std::hex << static_cast<unsigned>(seen.character) << std::dec << " fg "
                    << seen.foreground << " bg " << seen.background << " bold " << seen.bold
                    << " blink " << seen.blink;
                return why.str();
            }
        }
    }
    const bool hidden = page.cursorShape.hidden();
    // Visible and hidden being equal is the mismatch. A hidden cursor is not checked further,
    // since the renderer need not move it.
    if (cursorVisible_ == hidden) return hidden ? "cursor shown" : "cursor hidden";
    if (!hidden) {
        const unsigned row = page.cursorRow - viewportTop;
        // A cursor right of the visible columns is expected on the last of them.
        const unsigned column = std::min<unsigned>(page.cursorColumn - viewportLeft, columns - 1);
        if (cursorRow() != row || cursorColumn() != column) {
            why << "cursor at " << cursorRow() << "," << cursorColumn() << ", page cursor at "
                << row << "," << column;
            return why.str();
        }
        if (options.cursorShapes) {
            const bool block = page.cursorShape.stop - page.cursorShape.start >= 2;
            const int shape = block ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
            if (cursorShape_ != shape) return "cursor shape";
        }
    }
    return "";
}

}  // namespace rootfind::platform::vt::testing
