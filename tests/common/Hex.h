#pragma once
// Values in hex as failure messages show them: the bits, upper case, every digit written.

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

#include "arith/Extended.h"

namespace rootfind::test {

inline std::string hexDigits(std::uint64_t value, int digits) {
    std::ostringstream text;
    text << std::hex << std::uppercase << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

// "3F800000" for 1.0.
inline std::string hexText(arith::Single value) { return hexDigits(value.bits, 8); }

// "3FFF8000000000000000" for 1.0: sign and exponent, then the significand, as the x87 memory
// layout reads from its high end.
inline std::string hexText(arith::Extended value) {
    return hexDigits(value.signExponent, 4) + hexDigits(value.significand, 16);
}

}  // namespace rootfind::test
