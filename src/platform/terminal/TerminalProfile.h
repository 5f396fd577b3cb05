#pragma once
// What the program assumes about the terminal: from the environment (TERM, COLORTERM,
// NO_COLOR, TMUX, the locale) and the terminfo database, with built-in answers for terminals
// that terminfo does not know.

#include <functional>
#include <optional>
#include <string>

#include "platform/terminal/KeyDecoder.h"
#include "platform/vt/Renderer.h"

namespace rootfind::platform::terminal {

// The few terminfo capabilities the program looks up.
struct Terminfo {
    bool found = false;
    bool backgroundErase = false;     // bce
    int colours = -1;                 // colors
    std::optional<std::string> backspace;  // kbs
    bool cursorShapes = false;        // Ss
    std::optional<std::string> cursorAddress;  // cup
};

struct TerminalProfile {
    vt::RenderOptions render;
    DecoderOptions keys;
    bool modifyOtherKeys = false;    // xterm's modifyOtherKeys may be switched on
    bool extendedQuestions = true;  // the kitty and synchronized-output questions may be asked
    // The terminal cannot address the cursor (TERM=dumb, an editor's shell buffer), or not with
    // the ANSI sequences the renderer sends (a VT52): no page can be shown there, and the
    // program runs in line mode, its dialogue as in batch, with no start question.
    bool lineMode = false;
};

// Reads terminfo for a terminal type (libtinfo); found is false when it has no entry.
Terminfo readTerminfo(const std::string& term);

// getenv: the value of a variable, nullopt when unset.
TerminalProfile profileOf(const std::function<std::optional<std::string>(const char*)>& getenv,
                          const Terminfo& terminfo);

}  // namespace rootfind::platform::terminal
