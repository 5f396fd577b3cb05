// What the program assumes of the terminal, from the environment and terminfo.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/terminal/TerminalProfile.h"

namespace rootfind::platform::terminal {
namespace {

using Environment = std::map<std::string, std::string>;

// Feeds profileOf a map in place of the process environment, so the machine's own variables don't
// decide a case. A name missing from the map gives nullopt, while one set to "" gives an engaged
// empty string; the NO_COLOR case with an empty value depends on that difference.
TerminalProfile profile(const Environment& env, const Terminfo& terminfo) {
    return profileOf(
        [&env](const char* name) -> std::optional<std::string> {
            const auto it = env.find(name);
            // The explicit optional is needed because nullopt and a std::string have no common
            // type for the conditional.
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        },
        terminfo);
}

Terminfo entry(bool bce, int colours, std::string kbs = "\x7f") {
    Terminfo t;
    t.found = true;
    t.backgroundErase = bce;
    t.colours = colours;
    t.backspace = std::move(kbs);
    t.cursorShapes = true;
    // An ANSI cup: %i makes both parameters 1-based, so row 4, column 9 comes out as ESC [5;10H.
    // Since every entry built here has it, tests that use this helper for other settings describe
    // a terminal that can address the cursor.
    t.cursorAddress = "\x1b[%i%p1%d;%p2%dH";
    return t;
}

// An entry that moves the cursor with cup, or (nullopt) cannot.
Terminfo withCursorAddress(std::optional<std::string> cup) {
    Terminfo t;
    // Found stays true even when cup is nullopt, which keeps "an entry without cup" distinct from
    // the "no entry" cases, which pass a plain Terminfo{}.
    t.found = true;
    t.cursorAddress = std::move(cup);
    return t;
}

// Every row passes an entry with 256 colours, yet without COLORTERM the answer is Sixteen: the
// count in terminfo alone doesn't raise the mode.
TEST(TerminalProfile, ColoursFromColortermAndNoColor) {
    const struct {
        const char* what;
        Environment env;
        vt::ColourMode expected;
    } cases[] = {
        {"plain", {{"TERM", "xterm-256color"}}, vt::ColourMode::Sixteen},
        {"truecolor", {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, vt::ColourMode::TrueColour},
        {"24bit", {{"TERM", "xterm-256color"}, {"COLORTERM", "24bit"}}, vt::ColourMode::TrueColour},
        {"NO_COLOR wins", {{"COLORTERM", "truecolor"}, {"NO_COLOR", "1"}}, vt::ColourMode::Monochrome},
        {"empty NO_COLOR is unset", {{"NO_COLOR", ""}}, vt::ColourMode::Sixteen},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profile(c.env, entry(true, 256)).render.colours, c.expected) << c.what;
    }
}

TEST(TerminalProfile, BackgroundEraseFromTerminfoAndForTmux) {
    EXPECT_TRUE(profile({{"TERM", "xterm-256color"}}, entry(true, 256)).render.backgroundErase);
    EXPECT_FALSE(profile({{"TERM", "vt220"}}, entry(false, -1)).render.backgroundErase);
    EXPECT_TRUE(profile({{"TERM", "tmux-256color"}}, entry(false, 256)).render.backgroundErase)
        << "tmux erases with the background colour whatever its entry says";
    // TERM=screen is used both inside tmux and by GNU screen. With the same entry, the presence of
    // TMUX turns the answer from false to true.
    EXPECT_TRUE(profile({{"TERM", "screen"}, {"TMUX", "/tmp/x,1,0"}}, entry(false, 8)).render.backgroundErase);
    EXPECT_FALSE(profile({{"TERM", "screen"}}, entry(false, 8)).render.backgroundErase) << "GNU screen";
    EXPECT_TRUE(profile({{"TERM", "xterm-ghostly"}}, Terminfo{}).render.backgroundErase)
        << "no entry: an xterm-like name";
}

TEST(TerminalProfile, LinuxConsole) {
    const TerminalProfile p = profile({{"TERM", "linux"}}, entry(true, 8));
    EXPECT_TRUE(p.render.brightIsBold);
    EXPECT_TRUE(p.keys.linuxConsole);
    EXPECT_FALSE(p.extendedQuestions);
    EXPECT_FALSE(p.modifyOtherKeys);
}

// The variables rank LC_ALL, then LC_CTYPE, then LANG, and the first one set decides even when it
// names a locale without UTF-8. Both spellings, UTF-8 and utf8, count, and an empty environment
// means no UTF-8.
TEST(TerminalProfile, LocaleDecidesUtf8) {
    EXPECT_TRUE(profile({{"LANG", "en_GB.UTF-8"}}, entry(true, 256)).render.utf8);
    EXPECT_TRUE(profile({{"LANG", "C.utf8"}}, entry(true, 256)).keys.utf8);
    EXPECT_FALSE(profile({{"LANG", "C"}}, entry(true, 256)).render.utf8);
    EXPECT_FALSE(profile({}, entry(true, 256)).render.utf8);
    EXPECT_FALSE(profile({{"LC_ALL", "C"}, {"LANG", "en_GB.UTF-8"}}, entry(true, 256)).render.utf8)
        << "LC_ALL first";
    EXPECT_TRUE(profile({{"LC_CTYPE", "en_GB.UTF-8"}, {"LANG", "C"}}, entry(true, 256)).render.utf8);
}

TEST(TerminalProfile, BackspaceFromTerminfo) {
    EXPECT_EQ(profile({{"TERM", "xterm"}}, entry(true, 8, "\x7f")).keys.backspace, 0x7F);
    EXPECT_EQ(profile({{"TERM", "vt100"}}, entry(false, -1, "\b")).keys.backspace, 0x08);
}

// Line mode where the terminal cannot move the cursor with ANSI sequences: decided by what
// terminfo says of it, by name only for the one such terminal when terminfo has no entry.
TEST(TerminalProfile, LineModeWhereTheCursorCannotBeAddressedInAnsiTerms) {
    // Line mode depends on how cup begins: ESC [ or the single byte 0x9B keeps the full screen,
    // other forms don't. The VT52 string adds a space to each coordinate, so row 4, column 9
    // becomes ESC Y $ ) and holds no CSI at all.
    const struct {
        const char* what;
        Environment env;
        Terminfo terminfo;
        bool lineMode;
    } cases[] = {
        {"dumb", {{"TERM", "dumb"}}, withCursorAddress(std::nullopt), true},
        {"any entry without cup", {{"TERM", "glasstty"}}, withCursorAddress(std::nullopt), true},
        {"a VT52's ESC Y", {{"TERM", "vt52"}}, withCursorAddress("\x1bY%p1%' '%+%c%p2%' '%+%c"), true},
        {"an ADM-3A's ESC =", {{"TERM", "adm3a"}}, withCursorAddress("\x1b=%p1%' '%+%c%p2%' '%+%c"), true},
        {"an HP's ESC &a", {{"TERM", "hp2621"}}, withCursorAddress("\x1b&a%p2%dc%p1%dY"), true},
        {"a CSI in its 8-bit form", {{"TERM", "xterm-8bit"}}, withCursorAddress("\x9b%i%p1%d;%p2%dH"), false},
        {"dumb without terminfo", {{"TERM", "dumb"}}, Terminfo{}, true},
        {"an entry with cup", {{"TERM", "xterm-256color"}}, entry(true, 256), false},
        {"a dumb entry that can address the cursor", {{"TERM", "dumb"}}, entry(false, -1), false},
        {"an unknown name", {{"TERM", "foo-bar"}}, Terminfo{}, false},
        {"no TERM", {}, Terminfo{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profile(c.env, c.terminfo).lineMode, c.lineMode) << c.what;
    }
}

// The entries of ncurses-base, which every Debian system has, as the database gives them.
TEST(Terminfo, LineModeForTheEntriesInTheDatabase) {
    const struct {
        const char* term;
        bool lineMode;
    } cases[] = {{"dumb", true}, {"vt52", true}, {"xterm", false}, {"vt100", false}, {"linux", false}};
    for (const auto& c : cases) {
        const Terminfo terminfo = readTerminfo(c.term);
        // Stops the test here, because a missing entry would mislead below: dumb would still pass
        // by its name, and xterm would pass as an unknown name does, without its cup having been
        // read.
        ASSERT_TRUE(terminfo.found) << "this machine's terminfo lacks " << c.term;
        EXPECT_EQ(profile({{"TERM", c.term}}, terminfo).lineMode, c.lineMode) << c.term;
    }
}

}  // namespace
}  // namespace rootfind::platform::terminal
