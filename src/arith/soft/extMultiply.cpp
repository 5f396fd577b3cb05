#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// The product of two finite non-zero values with their integer bits set.
Extended multiplySignificands(Context& context, bool sign, Unpacked a, Unpacked b) {
    const Uint128 product = static_cast<Uint128>(a.significand) * b.significand;
    // Two significands in [1, 2) give a product in [1, 4): normalized without a branch.
    const int below2 = high(product) < kIntegerBit ? 1 : 0;
    const std::int32_t exponent = a.exponent + b.exponent - kBias + 1 - below2;
    const Uint128 normalized = product << below2;
    return roundPack(context, sign, exponent, high(normalized), low(normalized), context.precision());
}

// Zeros, denormals, infinities, NaNs and unsupported encodings, away from the common path (and its
// register saves).
[[gnu::noinline]] Extended extMultiplySpecial(Context& context, Extended left, Extended right) {
    const bool sign = left.sign() != right.sign();
    const Class classLeft = classify(left);
    const Class classRight = classify(right);
    if (x87::anyUnsupported(classLeft, classRight)) return x87::invalid(context);
    if (isNaNClass(classLeft) || isNaNClass(classRight)) return x87::propagateNaN(context, left, right);
    x87::noteDenormals(context, classLeft, classRight);

    if (classLeft == Class::Infinity || classRight == Class::Infinity) {
        if (classLeft == Class::Zero || classRight == Class::Zero) return x87::invalid(context);
        return infinity(sign);
    }
    if (classLeft == Class::Zero || classRight == Class::Zero) return zero(sign);
    return multiplySignificands(context, sign, unpack(left), unpack(right));
}

}  // namespace

Extended extMultiply(Context& context, Extended left, Extended right) {
    const bool sign = left.sign() != right.sign();
    if (bothNormal(left, right)) [[likely]] {
        return multiplySignificands(context, sign, {false, left.exponent(), left.significand},
                                    {false, right.exponent(), right.significand});
    }
    return extMultiplySpecial(context, left, right);
}

}  // namespace rootfind::arith::soft
