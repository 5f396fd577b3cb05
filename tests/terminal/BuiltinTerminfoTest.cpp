// The terminals described inside the program, for a machine without a terminfo database: each
// description says what the database's own entry says, so that the program draws alike with
// the database and without it.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/BuiltinTerminfo.h"

// Last: term.h defines the capabilities' names (columns, lines ...) as macros.
#include <curses.h>
#include <term.h>

namespace rootfind::platform::terminal {
namespace {

// Whether this machine's database has an entry for the type (readTerminfo falls back to the
// built-in description, so it cannot tell).
bool inTheDatabase(const std::string& term) {
    int error = 0;
    if (setupterm(term.c_str(), -1, &error) != OK || error != 1) return false;
    del_curterm(cur_term);
    return true;
}

TEST(BuiltinTerminfo, EachDescriptionIsTheDatabaseEntry) {
    // Every built-in type has its entry in ncurses-base or ncurses-term, which the build's
    // dependencies install.
    for (const std::string_view type : builtinTerminalTypes()) {
        const std::string term(type);
        ASSERT_TRUE(inTheDatabase(term)) << term << " has no entry in this machine's terminfo";
        const Terminfo database = readTerminfo(term);
        const Terminfo builtin = builtinTerminfo(term);
        EXPECT_TRUE(builtin.found) << term;
        EXPECT_EQ(builtin.backgroundErase, database.backgroundErase) << term << ": bce";
        EXPECT_EQ(builtin.colours, database.colours) << term << ": colors";
        EXPECT_EQ(builtin.backspace, database.backspace) << term << ": kbs";
        EXPECT_EQ(builtin.cursorShapes, database.cursorShapes) << term << ": Ss";
        EXPECT_EQ(builtin.cursorAddress, database.cursorAddress) << term << ": cup";
    }
}

TEST(BuiltinTerminfo, OnlyTheCommonTerminalsAreBuiltIn) {
    for (const char* term : {"xterm", "xterm-256color", "linux", "screen", "screen-256color", "tmux-256color"}) {
        EXPECT_TRUE(builtinTerminfo(term).found) << term;
    }
    // Others, and near misses of the names, are unknown as before: the program's guesses for a
    // terminal that no entry describes apply.
    for (const char* term : {"", "dumb", "vt100", "xterm-kitty", "alacritty", "xterm-", "XTERM", "tmux256color",
                             "linux ", "rxvt"}) {
        EXPECT_FALSE(builtinTerminfo(term).found) << '"' << term << '"';
    }
}

}  // namespace
}  // namespace rootfind::platform::terminal
