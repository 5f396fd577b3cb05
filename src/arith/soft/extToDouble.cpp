/*
 * Narrows an extended value to the bit pattern of a double, rounding in the context's mode and
 * raising the flags the store calls for. NaNs, infinities and zeros are encoded directly; finite
 * values are rebiased and then take either the denormal path, which shifts before it rounds, or
 * the normal path, which rounds first and checks for overflow last.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

constexpr std::uint64_t kDropped = 0x7FF;  // the 11 significand bits a double has no room for

constexpr std::uint64_t signBit(bool sign) { return sign ? 0x8000000000000000ULL : 0; }

}  // namespace

std::uint64_t extToDouble(Context& context, Extended value) {
    const Class valueClass = classify(value);
    const bool sign = value.sign();
    switch (valueClass) {
    case Class::Unsupported: context.raise(flag::kInvalid); return x87::kDoubleIndefinite;
    case Class::QuietNaN:
    case Class::SignalingNaN: {
        const Extended quiet = x87::propagateNaN(context, value);
        // The sign comes from the operand, and the payload loses its low 11 bits.
        return signBit(sign) | 0x7FF0000000000000ULL | ((quiet.significand & ~kIntegerBit) >> 11);
    }
    case Class::Infinity: return signBit(sign) | 0x7FF0000000000000ULL;
    case Class::Zero: return signBit(sign);
    case Class::Denormal:
    case Class::Normal: break;
    }

    const Unpacked a = unpack(value);
    const Rounding rounding = context.rounding();
    std::int32_t exponent = a.exponent - kBias + 1023;
    std::uint64_t significand = a.significand;
    if (exponent <= 0) {
        // Tells whether rounding to 53 bits with unlimited exponent range would already reach
        // 2^-1022; it must look at the significand before the shift below changes it.
        const bool carriesToNormal =
            exponent == 0 && roundsUp(rounding, sign, significand, kDropped) && (significand | kDropped) == ~0ULL;
        // The jammed shift keeps lost bits alive as a sticky low bit, so the inexact test and the
        // rounding still see them.
        significand = shiftRightJam(significand, static_cast<std::uint32_t>(1 - exponent));
        if ((significand & kDropped) != 0) {
            context.raise(flag::kPrecision);
            if (!x87::kTininessAfterRounding || !carriesToNormal) context.raise(flag::kUnderflow);
        }
        const bool up = roundsUp(rounding, sign, significand, kDropped);
        significand = (significand >> 11) + (up ? 1 : 0);  // a carry lands in the exponent field
        return signBit(sign) | significand;
    }
    const bool up = roundsUp(rounding, sign, significand, kDropped);
    if ((significand & kDropped) != 0) context.raise(flag::kPrecision);
    significand >>= 11;
    if (up && ++significand == (1ULL << 53)) {
        significand >>= 1;
        ++exponent;
    }
    // Tested after rounding, since a carry can lift the exponent from 0x7FE to 0x7FF.
    if (exponent >= 0x7FF) {
        context.raise(flag::kOverflow | flag::kPrecision);
        return signBit(sign) | (overflowGivesInfinity(rounding, sign) ? 0x7FF0000000000000ULL : 0x7FEFFFFFFFFFFFFFULL);
    }
    // The mask drops the explicit integer bit: 1.0 has exponent 1023 and fraction 0, giving
    // 0x3FF0000000000000.
    return signBit(sign) | (static_cast<std::uint64_t>(exponent) << 52) | (significand & 0xFFFFFFFFFFFFFULL);
}

}  // namespace rootfind::arith::soft
