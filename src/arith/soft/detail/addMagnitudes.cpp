#include "arith/soft/detail/AddSub.h"

#include "arith/soft/X87Choices.h"

namespace rootfind::arith::soft::detail {

namespace {

// The sum of two finite non-zero values with their integer bits set, with signs already applied.
Extended addSignificands(Context& context, Unpacked l, Unpacked r, Precision precision) {
    // Larger magnitude first, chosen with masks rather than branches: the order and the signs
    // are as good as random, and a compiler turns plain selects back into jumps.
    const Uint128 keyLeft = join(static_cast<std::uint64_t>(l.exponent + 64), l.significand);
    const Uint128 keyRight = join(static_cast<std::uint64_t>(r.exponent + 64), r.significand);
    const std::uint64_t leftMask = 0 - static_cast<std::uint64_t>(keyLeft >= keyRight);
    const auto select = [leftMask](std::uint64_t ifLeft, std::uint64_t ifRight) {
        return (ifLeft & leftMask) | (ifRight & ~leftMask);
    };
    const std::uint64_t larger = select(l.significand, r.significand);
    const std::uint64_t smaller = select(r.significand, l.significand);
    const auto exponentLeft = static_cast<std::uint64_t>(static_cast<std::int64_t>(l.exponent));
    const auto exponentRight = static_cast<std::uint64_t>(static_cast<std::int64_t>(r.exponent));
    const auto exponent = static_cast<std::int32_t>(static_cast<std::int64_t>(select(exponentLeft, exponentRight)));
    const auto distance = static_cast<std::uint32_t>(select(exponentLeft - exponentRight, exponentRight - exponentLeft));
    const bool sign = select(l.sign ? 1U : 0U, r.sign ? 1U : 0U) != 0;

    // Both magnitudes with one spare bit on top for the carry of a sum; the smaller one jammed.
    const Uint128 big = join(larger, 0) >> 1;
    // Shifted by up to 63 places the smaller one loses no bit (its low 63 bits are clear), so only
    // a larger distance needs the sticky bit.
    const Uint128 aligned = join(smaller, 0) >> 1;
    const Uint128 small = distance <= 63 ? aligned >> distance : shiftRightJam(aligned, distance);
    const Uint128 magnitude = l.sign == r.sign ? big + small : big - small;
    return normalizeRoundPack(context, sign, exponent + 1, magnitude, precision);
}

// Zeros, denormals, infinities, NaNs and unsupported encodings, away from the common path (and its
// register saves).
[[gnu::noinline]] Extended addSpecial(Context& context, Extended left, Extended right, bool subtract) {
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
    return addSignificands(context, a, b, precision);
}

}  // namespace

Extended addOrSubtract(Context& context, Extended left, Extended right, bool subtract) {
    if (bothNormal(left, right)) [[likely]] {
        return addSignificands(context, {left.sign(), left.exponent(), left.significand},
                               {right.sign() != subtract, right.exponent(), right.significand}, context.precision());
    }
    return addSpecial(context, left, right, subtract);
}

}  // namespace rootfind::arith::soft::detail
