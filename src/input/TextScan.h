#pragma once
// scanText: a text item of a typed line, quoted or not. Only reads: the statement makes the
// stored text from the range it returns.

#include <cstddef>
#include <cstdint>
#include <span>

namespace rootfind::input {

struct TextScan {
    std::size_t first = 0;   // the text is line[first, first + length)
    std::size_t length = 0;
    std::size_t end = 0;     // where the scan stopped: after a closing quote, or at , or the end
};

// After blanks (space, tab, line feed): a double quote starts a text that runs to the next
// double quote (not included, scanning goes on after it) or to the end of the line; otherwise
// the text runs to the next comma or the end of the line, less its trailing spaces.
TextScan scanText(std::span<const std::uint8_t> line, std::size_t position);

// Blanks between items: space, tab and line feed.
constexpr bool isItemBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace rootfind::input
