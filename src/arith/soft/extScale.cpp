/*
 * Multiplies a value by two to the power of the truncated scale: the integer is added to the
 * exponent and roundPack builds the result. Special operands are settled first, in the order
 * unsupported, NaN, infinite scale, zero or infinite value, so the arithmetic sees finite nonzero
 * values.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

Extended extScale(Context& context, Extended value, Extended scale) {
    const Class classValue = classify(value);
    const Class classScale = classify(scale);
    if (x87::anyUnsupported(classValue, classScale)) return x87::invalid(context);
    if (isNaNClass(classValue) || isNaNClass(classScale)) return x87::propagateNaN(context, value, scale);
    x87::noteDenormals(context, classValue, classScale);

    if (classScale == Class::Infinity) {
        // 0 * 2^+inf and inf * 2^-inf have no value.
        if (classValue == Class::Zero && !scale.sign()) return x87::invalid(context);
        if (classValue == Class::Infinity && scale.sign()) return x87::invalid(context);
        if (classValue == Class::Zero || classValue == Class::Infinity) return value;
        return scale.sign() ? zero(value.sign()) : infinity(value.sign());
    }
    if (classValue == Class::Zero || classValue == Class::Infinity) return value;

    // trunc(scale), limited far beyond any exponent the result can have.
    constexpr std::int32_t kLimit = 1 << 20;
    std::int32_t n = 0;
    if (classScale != Class::Zero) {
        const Unpacked s = unpack(scale);
        const std::int32_t unbiased = s.exponent - kBias;
        // Clamping from 2^20 up keeps both the cast below and a.exponent + n within 32 bits.
        if (unbiased >= 20) {
            n = kLimit;
        } else if (unbiased >= 0) {
            // For 2.5, unbiased is 1 and the shift by 62 leaves 2; a scale below one in magnitude
            // keeps n at 0.
            n = static_cast<std::int32_t>(s.significand >> (63 - unbiased));
        }
        // Negating after the shift truncates toward zero: -2.5 gives -2.
        if (s.sign) n = -n;
    }
    const Unpacked a = unpack(value);
    // The fixed 64-bit precision means that context.precision() has no say here.
    return roundPack(context, a.sign, a.exponent + n, a.significand, 0, Precision::Bits64);
}

}  // namespace rootfind::arith::soft
