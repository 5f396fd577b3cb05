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

    Unpacked a = unpack(left);
    Unpacked b = unpack(right);
    a.sign = signLeft;
    b.sign = signRight;
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
        const Unpacked larger = b;
        b = a;
        a = larger;
    }
    // Both magnitudes with one spare bit on top for the carry of a sum; the smaller one jammed.
    const Uint128 big = join(a.significand, 0) >> 1;
    const Uint128 small = shiftRightJam(join(b.significand, 0) >> 1, static_cast<std::uint32_t>(a.exponent - b.exponent));
    const Uint128 magnitude = a.sign == b.sign ? big + small : big - small;
    return normalizeRoundPack(context, a.sign, a.exponent + 1, magnitude, precision);
}

}  // namespace rootfind::arith::soft::detail
