#include "arith/soft/detail/AddSub.h"

#include "arith/soft/X87Choices.h"

namespace rootfind::arith::soft::detail {

Extended addOrSubtract(Context& context, Extended left, Extended right, bool subtract) {
    const Class classLeft = classify(left);
    const Class classRight = classify(right);
    if (x87::anyUnsupported(classLeft, classRight)) return x87::invalid(context);
    if (isNaNClass(classLeft) || isNaNClass(classRight)) return x87::propagateNaN(context, left, right);
    x87::noteDenormals(context, classLeft, classRight);

    const bool signLeft = left.sign();
    const bool signRight = right.sign() != subtract;
    if (classLeft == Class::Infinity || classRight == Class::Infinity) {
        if (classLeft == Class::Infinity && classRight == Class::Infinity && signLeft != signRight) {
            return x87::invalid(context);
        }
        return infinity(classLeft == Class::Infinity ? signLeft : signRight);
    }
    if (classLeft == Class::Zero && classRight == Class::Zero) {
        // Opposite zeros sum to +0, or to -0 when rounding down.
        if (signLeft == signRight) return zero(signLeft);
        return zero(context.rounding() == Rounding::Down);
    }
    const Precision precision = context.precision();
    if (classRight == Class::Zero || classLeft == Class::Zero) {
        const Unpacked a = unpack(classLeft == Class::Zero ? right : left);
        return roundPack(context, classLeft == Class::Zero ? signRight : signLeft, a.exponent, a.significand, 0,
                         precision);
    }

    // Larger magnitude first; selects rather than branches, since the order and the signs are
    // as good as random.
    const Unpacked l = unpack(left);
    const Unpacked r = unpack(right);
    const Uint128 keyLeft = join(static_cast<std::uint64_t>(l.exponent + 64), l.significand);
    const Uint128 keyRight = join(static_cast<std::uint64_t>(r.exponent + 64), r.significand);
    const bool leftLarger = keyLeft >= keyRight;
    const std::int32_t exponent = leftLarger ? l.exponent : r.exponent;
    const std::uint64_t larger = leftLarger ? l.significand : r.significand;
    const std::uint64_t smaller = leftLarger ? r.significand : l.significand;
    const auto distance = static_cast<std::uint32_t>(leftLarger ? l.exponent - r.exponent : r.exponent - l.exponent);
    const bool sign = leftLarger ? signLeft : signRight;

    // Both magnitudes with one spare bit on top for the carry of a sum; the smaller one jammed.
    const Uint128 big = join(larger, 0) >> 1;
    const Uint128 small = shiftRightJam(join(smaller, 0) >> 1, distance);
    const Uint128 magnitude = signLeft == signRight ? big + small : big - small;
    return normalizeRoundPack(context, sign, exponent + 1, magnitude, precision);
}

}  // namespace rootfind::arith::soft::detail
