#pragma once
// A real terminal emulator (libvterm) that the renderer's bytes are fed into, and the page
// compared with what it then shows.

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Display.h"
#include "platform/vt/Renderer.h"

namespace rootfind::platform::vt::testing {

class VtermScreen {
public:
    VtermScreen(unsigned rows, unsigned columns);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(std::string_view bytes);
    // The bytes as a terminal without background erase shows them: whatever colours are set,
    // erased and scrolled-in cells take the terminal's own background (libvterm itself erases
    // in the background in force).
    void feedWithoutBackgroundErase(std::string_view bytes);
    // The window changes size, as a terminal's does (libvterm keeps what it can of the cells).
    void resize(unsigned rows, unsigned columns);
    // The colours and attributes in force are the terminal's own (no bold, blink, reverse).
    bool penIsDefault() const;

    struct Seen {
        char32_t character;  // a blank cell reads as a space
        int foreground;      // ANSI index 0-15, 0xRRGGBB + 0x1000000 for 24-bit, -1 default
        int background;
        bool bold;
        bool blink;
        bool reverse;
    };
    Seen at(unsigned row, unsigned column) const;
    std::string rowText(unsigned row) const;  // UTF-8
    unsigned cursorRow() const;
    unsigned cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
    bool cursorBlinks() const { return cursorBlink_; }
    int bells() const { return bells_; }

    // "" when every cell outside the top-left rows x columns is a blank in the terminal's own
    // colours; otherwise the first that is not.
    std::string blankBeyond(unsigned rows, unsigned columns) const;
    // "" when the emulator shows the page's cells (from viewportTop, viewportLeft) and cursor as the
    // renderer's options say it should; otherwise the first difference.
    std::string differenceFrom(const Display& page, const RenderOptions& options,
                               unsigned viewportTop, unsigned viewportLeft, bool owned) const;

private:
    static int onTermProp(VTermProp prop, VTermValue* value, void* user);
    static int onBell(void* user);

    VTerm* vt_;
    VTermScreen* screen_;
    bool cursorVisible_ = true;
    bool cursorBlink_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    int bells_ = 0;
    VTermScreenCallbacks callbacks_{};
};

}  // namespace rootfind::platform::vt::testing
