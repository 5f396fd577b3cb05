#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// high:low / divisor for high < divisor, so that the quotient fits in 64 bits, and the remainder.
struct WideQuotient {
    std::uint64_t quotient;
    std::uint64_t remainder;
};
WideQuotient divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if defined(__x86_64__)
    // The one instruction that does it; the compilers call a general 128-bit division instead.
    WideQuotient result;
    asm("divq %[divisor]" : "=a"(result.quotient), "=d"(result.remainder) : "a"(low), "d"(high), [divisor] "r"(divisor) : "cc");
    return result;
#else
    const auto quotient = static_cast<std::uint64_t>(join(high, low) / divisor);
    return {quotient, low - quotient * divisor};  // the remainder is below 2^64, so modulo 2^64 is exact
#endif
}

// The quotient of two finite non-zero values with their integer bits set.
Extended divideSignificands(Context& context, bool sign, Unpacked a, Unpacked b) {
    // A quotient of 64 bits with its top bit set, then the remainder's verdict on the tail. The
    // quotient of two significands in [1, 2) lies in (1/2, 2).
    const std::uint64_t atLeast1 = a.significand >= b.significand ? 1 : 0;
    const std::int32_t exponent = a.exponent - b.exponent + kBias - 1 + static_cast<std::int32_t>(atLeast1);
    const auto [quotient, remainder] = divideWide(a.significand >> atLeast1, (a.significand << 63) & (0 - atLeast1), b.significand);
    // The tail in the two bits below the quotient (half and more, or less, or nothing), without
    // branches: remainder against divisor - remainder is 2 * remainder against the divisor.
    const std::uint64_t rest = b.significand - remainder;
    const auto atLeastHalf = static_cast<std::uint64_t>(remainder >= rest);
    const auto notHalf = static_cast<std::uint64_t>(remainder != 0) & static_cast<std::uint64_t>(remainder != rest);
    return roundPack(context, sign, exponent, quotient, (atLeastHalf << 63) | (notHalf << 62), context.precision());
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
