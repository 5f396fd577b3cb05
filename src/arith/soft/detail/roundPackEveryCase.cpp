/*
 * Rounds a sign, exponent and 128-bit significand to the chosen precision and packs it, covering
 * results that underflow or overflow as well as ordinary ones. The exponent picks the path, and
 * flags are raised on the context along the way.
 */
#include "arith/Flags.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft::detail {
namespace {

// The bits of significand:extra below the last kept significand bit.
constexpr Uint128 roundMask(Precision precision) {
    // For Bits53 the low 64 + 11 = 75 bits are dropped, which leaves 128 - 75 = 53.
    switch (precision) {
    case Precision::Bits24: return (static_cast<Uint128>(1) << (64 + 40)) - 1;
    case Precision::Bits53: return (static_cast<Uint128>(1) << (64 + 11)) - 1;
    case Precision::Bits64: break;
    }
    return (static_cast<Uint128>(1) << 64) - 1;
}

}  // namespace

Extended roundPackEveryCase(Context& context, bool sign, std::int32_t exponent, std::uint64_t significand,
                            std::uint64_t extra, Precision precision) {
    const Rounding rounding = context.rounding();
    const Uint128 mask = roundMask(precision);
    const Uint128 unit = mask + 1;
    Uint128 value = join(significand, extra);

    if (exponent <= 0) {
        // Tiny unless rounding at an unbounded exponent carries up to the smallest normal.
        const bool carriesToNormal = exponent == 0 && roundsUp(rounding, sign, value, mask) &&
                                     (value | mask) == ~static_cast<Uint128>(0);
        const bool tiny = !x87::kTininessAfterRounding || !carriesToNormal;
        // Exponent 0 shifts by one place, -3 by four, to the fixed scale of denormals. The lost
        // bits stay sticky, so the rounding below still sees an inexact value.
        value = shiftRightJam(value, static_cast<std::uint32_t>(1 - exponent));
        if ((value & mask) != 0) {
            context.raise(flag::kPrecision);
            if (tiny) context.raise(flag::kUnderflow);
        }
        const bool up = roundsUp(rounding, sign, value, mask);
        value &= ~mask;
        if (up) value += unit;
        const std::uint64_t result = high(value);
        // Rounding can carry into the integer bit; the value is then the smallest normal, whose
        // exponent field is 1.
        return pack(sign, (result & kIntegerBit) != 0 ? 1U : 0U, result);
    }

    const bool up = roundsUp(rounding, sign, value, mask);
    // With every kept bit set, adding a unit wraps to zero and needs one more exponent, which at
    // 0x7FFE is an overflow.
    const bool carries = up && (value | mask) == ~static_cast<Uint128>(0);
    if (exponent > 0x7FFE || (exponent == 0x7FFE && carries)) {
        context.raise(flag::kOverflow | flag::kPrecision);
        if (overflowGivesInfinity(rounding, sign)) return infinity(sign);
        // The largest finite value at this precision: for Bits53 the significand is
        // 0xFFFFFFFFFFFFF800.
        return pack(sign, 0x7FFE, high(~mask));
    }
    if ((value & mask) != 0) context.raise(flag::kPrecision);
    value &= ~mask;
    if (up) {
        value += unit;
        if (value == 0) {  // carried out of the significand
            return pack(sign, static_cast<std::uint32_t>(exponent + 1), kIntegerBit);
        }
    }
    return pack(sign, static_cast<std::uint32_t>(exponent), high(value));
}

}  // namespace rootfind::arith::soft::detail
