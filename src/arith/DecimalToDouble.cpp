#include "arith/DecimalToDouble.h"

#include "arith/PowersOfTen.h"
#include "arith/Unit.h"
#include "arith/soft/NearestEven.h"
#include "arith/soft/Soft.h"

namespace rootfind::arith {
namespace {

// The magnitude is not below the largest finite double, (2^53 - 1) x 2^971.
constexpr bool reachesLargestDouble(soft::PositiveNormal v) {
    return v.exponent > 1023 || (v.exponent == 1023 && v.significand >= 0xFFFFFFFFFFFFF800ULL);
}

}  // namespace

ScaledDouble decimalToDouble(bool negative, std::uint64_t mantissa, std::int32_t exponent) {
    using soft::PositiveNormal;
    if (mantissa == 0) return {0, false};
    // The run of products on the unpacked form of NearestEven.h, which gives exactly what the
    // unit's multiply and store give here, and stays in registers.
    PositiveNormal value = PositiveNormal::ofInteger(mantissa);
    const bool down = exponent < 0;
    auto magnitude = static_cast<unsigned>(down ? -exponent : exponent);
    for (unsigned position = 0; magnitude != 0; ++position, magnitude /= 8) {
        const unsigned digit = magnitude % 8;
        if (digit == 0) continue;
        const Extended factor = down ? kOctalInversePowersOfTen[position][digit] : kOctalPowersOfTen[position][digit];
        value = soft::multiplyToNearest(value, PositiveNormal::of(factor));
    }
    if (reachesLargestDouble(value)) return {0, true};
    const std::uint64_t sign = negative ? 0x8000000000000000ULL : 0;
    if (soft::hasNormalDouble(value)) [[likely]] return {soft::doubleToNearest(value) | sign, false};
    // A subnormal double, or zero: the unit's store under the scanner's control word.
    soft::Context context{kSystemControlWord};
    return {soft::extToDouble(context, value.packed()) | sign, false};
}

}  // namespace rootfind::arith
