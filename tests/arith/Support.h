#pragma once
// Helpers shared by the arithmetic tests: hex forms of the values, the backends to run on, and
// values written as the 20 hex digits of the x87 memory layout.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "../common/Backends.h"
#include "../common/Hex.h"
#include "arith/Extended.h"
#include "arith/Unit.h"

namespace rootfind::arith {

inline std::ostream& operator<<(std::ostream& out, Extended value) { return out << rootfind::test::hexText(value); }
inline std::ostream& operator<<(std::ostream& out, Single value) { return out << rootfind::test::hexText(value); }

}  // namespace rootfind::arith

namespace rootfind::arith::test {

using rootfind::test::availableBackends;
using rootfind::test::backendName;
using rootfind::test::backendTestName;

// "3FFF8000000000000000" -> 1.0
inline Extended ext(std::string_view hex20) {
    const std::string text(hex20);
    return {std::stoull(text.substr(4), nullptr, 16), static_cast<std::uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16))};
}

inline std::string hexFlags(std::uint16_t flags) { return rootfind::test::hexDigits(flags, 4); }

}  // namespace rootfind::arith::test
