#pragma once
// The screens of one pass (1, -3, 2) as a pane shows them, for the whole-program tests of every
// host that runs in a terminal pane: the entry screen while a is asked, and the result screen
// waiting for the answer on row 25.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TmuxSession.h"

namespace rootfind::platform::terminal::testing {

inline constexpr const char* kWelcome = "Welcome to the Quadratic Equation Program";
inline constexpr int kBlue = 4;  // ANSI colour numbers
inline constexpr int kGreen = 2;

// The text of a row (1-based) from a column (1-based), length characters long.
inline std::string at(const std::vector<std::string>& rows, unsigned row, unsigned column, std::size_t length) {
    return rows.at(row - 1).substr(column - 1, length);
}

inline void expectEntryScreen(const TmuxSession& session) {
    const auto rows = session.rows();
    EXPECT_EQ(at(rows, 5, 10, 41), kWelcome);
    EXPECT_EQ(at(rows, 10, 20, 22), "Enter a value for a = ");
    const auto cells = session.cells();
    EXPECT_EQ(cells.at(4).at(9).foreground, kBlue);
    EXPECT_EQ(cells.at(4).at(9).background, kGreen);
    EXPECT_EQ(cells.at(9).at(19).background, kGreen);
}

inline void expectResultScreen(const TmuxSession& session) {
    const auto rows = session.rows();
    EXPECT_EQ(at(rows, 6, 20, 25), "The Equation you entered!");
    EXPECT_EQ(at(rows, 7, 10, 44), std::string(44, '-'));
    EXPECT_EQ(at(rows, 8, 21, 20), " 1x^2 + -3x +  2 = 0");
    EXPECT_EQ(at(rows, 11, 18, 13), "X =  2 or  1 ");
    EXPECT_EQ(at(rows, 25, 20, 35), "Would you like to go again (y/n) ? ");
    EXPECT_EQ(session.cursorRow(), 25U);
    EXPECT_EQ(session.cursorColumn(), 55U);
    const auto cells = session.cells();
    EXPECT_EQ(cells.at(10).at(17).foreground, kBlue);
    EXPECT_EQ(cells.at(24).at(19).background, kGreen);
}

}  // namespace rootfind::platform::terminal::testing
