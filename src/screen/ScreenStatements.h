#pragma once
// The three screen statements: setColor, clearScreen and locate. Each argument is optional
// (given or not, then a 16-bit signed value). Every argument error raises error 5, "Illegal
// function call"; setColor and clearScreen check everything before they change anything.

#include <cstdint>
#include <optional>
#include <span>

#include "screen/Console.h"

namespace rootfind::screen {

using Argument = std::optional<std::int16_t>;

inline constexpr std::int16_t kClearNoArgument = -1;

// foreground, background, border: at most three arguments.
void setColor(Console& console, std::span<const Argument> arguments);
// kind -1: no argument (window and last row blanked, cursor home).
void clearScreen(Console& console, std::int16_t kind);
// row, column, cursor visible, cursor start line, cursor stop line: at most five arguments.
void locate(Console& console, std::span<const Argument> arguments);

// The function-key line written on the last row while the key line is shown: 1 followed by
// seven blanks, 2 followed by seven blanks, ... 10 followed by six blanks (labels are empty).
void writeKeyLine(Console& console);

}  // namespace rootfind::screen
