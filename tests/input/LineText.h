#pragma once
// Typed text as the scanners read it, and the text of a LineBuffer as a string.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "input/LineEditor.h"

namespace rootfind::input::testing {

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string textOf(const LineBuffer& line) {
    return {line.bytes.begin(), line.bytes.begin() + static_cast<std::ptrdiff_t>(line.lineLength)};
}

}  // namespace rootfind::input::testing
