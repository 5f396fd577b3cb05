/*
 * Rounds an extended value to an integer in the context's rounding mode by masking the fraction
 * bits off the significand. Unsupported encodings, NaNs, zeros and infinities leave first, then
 * values without fraction bits return unchanged, so the precision flag is raised here just where a
 * fraction is lost.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

Extended extRoundToInteger(Context& context, Extended value) {
    const Class valueClass = classify(value);
    if (valueClass == Class::Unsupported) return x87::invalid(context);
    if (isNaNClass(valueClass)) return x87::propagateNaN(context, value);
    if (valueClass == Class::Zero || valueClass == Class::Infinity) return value;
    x87::noteDenormals(context, valueClass);

    const Unpacked a = unpack(value);
    const std::int32_t unbiased = a.exponent - kBias;
    // The lowest significand bit weighs 2^(unbiased - 63), so from 63 on no fraction is left;
    // leaving here also keeps the mask's shift below 64.
    if (unbiased >= 63) return value;
    const Rounding rounding = context.rounding();
    const Extended one = pack(a.sign, kBias, kIntegerBit);
    if (unbiased < 0) {
        // |value| < 1: zero or one of the value's sign.
        context.raise(flag::kPrecision);
        bool up = false;
        switch (rounding) {
        // 0.5 is a tie and goes to the even zero, 0.75 goes to one.
        case Rounding::NearestEven: up = unbiased == -1 && a.significand > kIntegerBit; break;
        case Rounding::Down: up = a.sign; break;
        case Rounding::Up: up = !a.sign; break;
        case Rounding::TowardZero: break;
        }
        return up ? one : zero(a.sign);
    }
    const std::uint64_t fractionMask = ~0ULL >> (unbiased + 1);
    const std::uint64_t fraction = a.significand & fractionMask;
    if (fraction == 0) return value;
    context.raise(flag::kPrecision);
    const bool up = roundsUp(rounding, a.sign, a.significand, fractionMask);
    std::uint64_t significand = a.significand & ~fractionMask;
    std::int32_t exponent = a.exponent;
    if (up) {
        // fractionMask + 1 is the units bit: 3.5 keeps 0xC000000000000000, and adding
        // 0x4000000000000000 wraps to 0, which becomes 4.
        significand += fractionMask + 1;
        if (significand == 0) {  // carried out: the next power of two
            significand = kIntegerBit;
            ++exponent;
        }
    }
    return pack(a.sign, static_cast<std::uint32_t>(exponent), significand);
}

}  // namespace rootfind::arith::soft
