#pragma once

#include <cstdint>

namespace rootfind::output {

// How a print item ends: the cursor stays after it, or the line is ended.
enum class PrintEnd : std::uint8_t { Semicolon, NewLine };

}  // namespace rootfind::output
