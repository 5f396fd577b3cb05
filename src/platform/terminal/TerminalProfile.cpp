#include "platform/terminal/TerminalProfile.h"

#include "platform/terminal/BuiltinTerminfo.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace rootfind::platform::terminal {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Terminals known to take the xterm control sequences, for when terminfo has no entry.
bool isXtermLike(std::string_view term) {
    constexpr std::string_view kFamilies[] = {"xterm", "tmux",  "screen", "vte",     "gnome",
                                              "konsole", "rxvt", "kitty", "alacritty", "foot",
                                              "wezterm", "st-",  "iterm"};
    return std::ranges::any_of(kFamilies, [term](std::string_view f) { return startsWith(term, f); });
}

// A cursor-addressing string in ANSI (ECMA-48) terms: a control sequence, its introducer in
// the 7-bit form (ESC [) or the 8-bit one, which such a terminal takes in either form.
bool isControlSequence(std::string_view cup) {
    return cup.find("\x1b[") != std::string_view::npos || cup.find('\x9b') != std::string_view::npos;
}

// tigetstr's answer: a string, or null or (char*)-1 for none.
std::optional<std::string> stringCapability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return std::nullopt;
    return std::string(value);
}

}  // namespace

Terminfo readTerminfo(const std::string& term) {
    Terminfo info;
    if (term.empty()) return info;
    int error = 0;
    // setupterm on no descriptor: only the database is read, the terminal is left alone. A
    // type the database lacks (or a machine without one) may still be a common one built in.
    if (setupterm(term.c_str(), -1, &error) != OK || error != 1) return builtinTerminfo(term);
    info.found = true;
    info.backgroundErase = tigetflag(const_cast<char*>("bce")) > 0;
    info.colours = tigetnum(const_cast<char*>("colors"));
    info.backspace = stringCapability("kbs");
    info.cursorShapes = stringCapability("Ss").has_value();
    info.cursorAddress = stringCapability("cup");
    del_curterm(cur_term);
    return info;
}

TerminalProfile profileOf(const std::function<std::optional<std::string>(const char*)>& getenv,
                          const Terminfo& terminfo) {
    const auto value = [&](const char* name) { return getenv(name).value_or(""); };
    const std::string term = value("TERM");
    const bool linuxConsole = startsWith(term, "linux");
    const bool tmux = startsWith(term, "tmux") || (startsWith(term, "screen") && !value("TMUX").empty());

    TerminalProfile p;
    std::string locale = value("LC_ALL");
    if (locale.empty()) locale = value("LC_CTYPE");
    if (locale.empty()) locale = value("LANG");
    locale = lower(locale);
    const bool utf8 = locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
    p.render.utf8 = utf8;
    p.keys.utf8 = utf8;

    const std::string colourTerm = lower(value("COLORTERM"));
    if (!value("NO_COLOR").empty()) {
        p.render.colours = vt::ColourMode::Monochrome;
    } else if (colourTerm == "truecolor" || colourTerm == "24bit") {
        p.render.colours = vt::ColourMode::TrueColour;
    } else {
        p.render.colours = vt::ColourMode::Sixteen;
    }
    p.render.brightIsBold = linuxConsole || (terminfo.found && terminfo.colours >= 0 && terminfo.colours < 16);

    // tmux erases with the background colour although its terminfo entry does not say so.
    p.render.backgroundErase = terminfo.found ? (terminfo.backgroundErase || tmux)
                                              : (isXtermLike(term) || linuxConsole);
    p.render.cursorShapes = terminfo.found ? terminfo.cursorShapes || tmux : isXtermLike(term);

    p.keys.linuxConsole = linuxConsole;
    if (terminfo.backspace && terminfo.backspace->size() == 1) {
        p.keys.backspace = static_cast<std::uint8_t>((*terminfo.backspace)[0]);
    }
    p.modifyOtherKeys = startsWith(term, "xterm");
    p.extendedQuestions = !linuxConsole;
    // A terminal whose entry says it cannot move the cursor, or moves it by sequences of its
    // own (a VT52's ESC Y, an ADM-3A's ESC =): the renderer's would be garbage there, and so
    // would the start questions. A name that terminfo does not know keeps the common ANSI set;
    // only dumb is known without an entry.
    p.lineMode = terminfo.found ? !(terminfo.cursorAddress && isControlSequence(*terminfo.cursorAddress))
                                : term == "dumb";
    return p;
}

}  // namespace rootfind::platform::terminal
