/*
 * Answers terminal capability lookups from a table fixed at compile time. A lookup finds the row
 * by name and adds the two capabilities that all rows share; the list of types is derived from the
 * same rows, so the two cannot disagree.
 */
#include "platform/terminal/BuiltinTerminfo.h"

#include <algorithm>
#include <array>

namespace rootfind::platform::terminal {
namespace {

struct Description {
    std::string_view term;
    bool backgroundErase;  // bce
    int colours;           // colors
    bool cursorShapes;     // Ss
};

// Every one addresses the cursor with the ANSI sequence (cup=\E[%i%p1%d;%p2%dH) and sends DEL
// for Backspace (kbs=^?).
constexpr int kDirect = 0x1000000;  // 24-bit colour, as the -direct entries count it
// A new row is enough to make a type both found and listed. Names must stay unique, as the search
// stops at the first match.
constexpr std::array kDescriptions = {
    //          term                     bce    colors   Ss
    Description{"xterm",                 true,  8,       true},
    Description{"xterm-color",           false, 8,       false},
    Description{"xterm-16color",         true,  16,      true},
    Description{"xterm-88color",         true,  88,      true},
    Description{"xterm-256color",        true,  256,     true},
    Description{"xterm-direct",          true,  kDirect, true},
    Description{"linux",                 true,  8,       false},
    Description{"linux-16color",         true,  16,      false},
    Description{"screen",                false, 8,       false},
    Description{"screen-16color",        false, 16,      false},
    Description{"screen-256color",       false, 256,     false},
    Description{"screen.xterm-256color", false, 256,     true},
    Description{"tmux",                  false, 8,       true},
    Description{"tmux-256color",         false, 256,     true},
    Description{"tmux-direct",           false, kDirect, true},
};

// The names are copied side by side because a span of them needs contiguous elements; static
// storage keeps that span valid after the call.
constexpr auto kTypes = [] {
    std::array<std::string_view, kDescriptions.size()> types{};
    std::ranges::transform(kDescriptions, types.begin(), &Description::term);
    return types;
}();

}  // namespace

// The name must match whole and in case: "tmux-256color" gives 256 colours, while "xterm-foo" gets
// an untouched Terminfo, not xterm's row.
Terminfo builtinTerminfo(std::string_view term) {
    Terminfo info;
    const auto* d = std::ranges::find(kDescriptions, term, &Description::term);
    if (d == kDescriptions.end()) return info;
    info.found = true;
    info.backgroundErase = d->backgroundErase;
    info.colours = d->colours;
    info.backspace = "\x7f";
    info.cursorShapes = d->cursorShapes;
    info.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
    return info;
}

std::span<const std::string_view> builtinTerminalTypes() { return kTypes; }

}  // namespace rootfind::platform::terminal
