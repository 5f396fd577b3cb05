#pragma once
// What the whole-program tests of every host that runs in a terminal pane read of the pass's
// screens beside the scenarios (tests/scenarios): the welcome line, the PC's colours as the pane
// numbers them, a row's text.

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

}  // namespace rootfind::platform::terminal::testing
