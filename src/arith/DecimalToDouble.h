#pragma once
// The typed-number conversion's arithmetic: M x 10^E scaled in extended precision and rounded
// to double, as the unit does it under the scanner's control word (precision 64 bits, rounding
// to nearest with ties to even): M loaded exactly, then multiplied for each non-zero octal
// digit d of |E| at position k by 10^(d * 8^k) of PowersOfTen.h (or its reciprocal for E < 0),
// each product rounded to 64 bits, then the store to double. Every product stays far inside
// the extended range for M < 10^18 and E in -346..314, so nothing is raised; a magnitude that
// is not below the largest finite double is reported as tooLarge (and no double). The same
// bits on every backend, and on every CPU.

#include <cstdint>

namespace rootfind::arith {

struct ScaledDouble {
    std::uint64_t bits = 0;  // the double's bits, the sign included
    bool tooLarge = false;
};

// mantissa < 10^18 (0 gives +0 whatever the sign), exponent in -346..314.
ScaledDouble decimalToDouble(bool negative, std::uint64_t mantissa, std::int32_t exponent);

}  // namespace rootfind::arith
