#include "arith/soft/detail/RoundedSum.h"

#include "arith/soft/X87Choices.h"

namespace rootfind::arith::soft::detail {

namespace {

// The sum of two finite non-zero values with their integer bits set, with signs already applied.
// Inlined into both callers: as a call it takes its operands on the stack and saves six registers.
[[gnu::always_inline]] inline Extended addSignificands(Context& context, Unpacked l, Unpacked r, Precision precision) {
    // Larger magnitude first, chosen with masks rather than branches: the order and the signs
    // are as good as random, and a compiler turns plain selects back into jumps.
    const Uint128 keyLeft = join(static_cast<std::uint64_t>(std::int64_t{l.exponent} + 64), l.significand);
    const Uint128 keyRight = join(static_cast<std::uint64_t>(std::int64_t{r.exponent} + 64), r.significand);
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

    // The smaller significand aligned below the larger one's: smallHigh:smallLow, 128 bits, with a
    // sticky bit once it falls further than that.
    std::uint64_t smallHigh = smaller;
    std::uint64_t smallLow = 0;
    if (distance >= 64) [[unlikely]] {
        const Uint128 aligned = shiftRightJam(join(smaller, 0), distance);
        smallHigh = high(aligned);
        smallLow = low(aligned);
    } else if (distance != 0) {
        smallHigh = smaller >> distance;
        smallLow = smaller << (64 - distance);
    }

    // larger:0 plus or minus smallHigh:smallLow on one path, without branches on the signs or on
    // a carry (both as good as random): under the mask the smaller is negated (complemented, and
    // one added at the bottom). A sum's carry out of the top is its 65th bit: one place down,
    // keeping the dropped bit sticky. A difference always carries out (it is never negative),
    // which means nothing there.
    const std::uint64_t negate = 0 - static_cast<std::uint64_t>(l.sign != r.sign);
    const std::uint64_t subtracting = negate & 1U;
    const std::uint64_t bottom = (smallLow ^ negate) + subtracting;
    const Uint128 top = static_cast<Uint128>(larger) + (smallHigh ^ negate) + (subtracting & static_cast<std::uint64_t>(smallLow == 0));
    const std::uint64_t carried = high(top) ^ subtracting;
    const std::uint64_t topBits = low(top);
    const std::uint64_t significand = (topBits >> carried) | (carried << 63);
    const std::uint64_t extra = (bottom >> carried) | ((topBits << 63) & (0 - carried)) | (bottom & carried);
    const std::int32_t exponentOut = exponent + static_cast<std::int32_t>(carried);
    if ((significand & kIntegerBit) != 0) [[likely]] return roundPack(context, sign, exponentOut, significand, extra, precision);
    // Cancellation left leading zeros (or nothing at all).
    return normalizeRoundPack(context, sign, exponentOut, join(significand, extra), precision);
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

Extended roundedSum(Context& context, Extended left, Extended right, bool subtract) {
    if (bothNormal(left, right)) [[likely]] {
        return addSignificands(context, {left.sign(), left.exponent(), left.significand},
                               {right.sign() != subtract, right.exponent(), right.significand}, context.precision());
    }
    return addSpecial(context, left, right, subtract);
}

}  // namespace rootfind::arith::soft::detail
