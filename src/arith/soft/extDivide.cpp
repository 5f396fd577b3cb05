#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// The quotient of two finite non-zero values with their integer bits set.
Extended divideSignificands(Context& context, bool sign, Unpacked a, Unpacked b) {
    // A quotient of 64 bits with its top bit set, then 64 more from the remainder, then a sticky
    // bit. The quotient of two significands in [1, 2) lies in (1/2, 2).
    const int atLeast1 = a.significand >= b.significand ? 1 : 0;
    const std::int32_t exponent = a.exponent - b.exponent + kBias - 1 + atLeast1;
    const Uint128 numerator = join(a.significand, 0) >> atLeast1;
    const auto quotient = static_cast<std::uint64_t>(numerator / b.significand);
    const auto remainder = static_cast<std::uint64_t>(numerator % b.significand);
    const Uint128 next = join(remainder, 0);
    auto extra = static_cast<std::uint64_t>(next / b.significand);
    if (next % b.significand != 0) extra |= 1;
    return roundPack(context, sign, exponent, quotient, extra, context.precision());
}

// Zeros, denormals, infinities, NaNs and unsupported encodings, away from the common path (and its
// register saves).
[[gnu::noinline]] Extended extDivideSpecial(Context& context, Extended dividend, Extended divisor) {
    const Class classA = classify(dividend);
    const Class classB = classify(divisor);
    if (x87::anyUnsupported(classA, classB)) return x87::invalid(context);
    if (isNaNClass(classA) || isNaNClass(classB)) return x87::propagateNaN(context, dividend, divisor);

    const bool sign = dividend.sign() != divisor.sign();
    if (classB == Class::Zero) {
        // Checked before the denormal flag: a denormal divided by zero raises only this.
        if (classA == Class::Zero) return x87::invalid(context);
        if (classA != Class::Infinity) context.raise(flag::kZeroDivide);
        return infinity(sign);
    }
    x87::noteDenormals(context, classA, classB);
    if (classA == Class::Infinity) {
        if (classB == Class::Infinity) return x87::invalid(context);
        return infinity(sign);
    }
    if (classB == Class::Infinity || classA == Class::Zero) return zero(sign);

    return divideSignificands(context, sign, unpack(dividend), unpack(divisor));
}

}  // namespace

Extended extDivide(Context& context, Extended dividend, Extended divisor) {
    if (bothNormal(dividend, divisor)) [[likely]] {
        return divideSignificands(context, dividend.sign() != divisor.sign(),
                                  {false, dividend.exponent(), dividend.significand},
                                  {false, divisor.exponent(), divisor.significand});
    }
    return extDivideSpecial(context, dividend, divisor);
}

}  // namespace rootfind::arith::soft
