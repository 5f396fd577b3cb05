#include <array>

#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"
#include "arith/soft/detail/Wide.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// (e^r - 1) / r = sum of r^n / (n + 1)!, for |r| <= ln 2 (28 terms leave less than 2^-128).
constexpr int kTerms = 28;
constexpr std::array<Fixed, kTerms> kCoefficients = [] {
    std::array<Fixed, kTerms> c{};
    Uint128 factorial = 1;
    for (int n = 0; n < kTerms; ++n) {
        factorial *= static_cast<Uint128>(n + 1);
        c[static_cast<std::size_t>(n)] = fixedReciprocal(factorial);
    }
    return c;
}();

}  // namespace

Extended extExp2Minus1(Context& context, Extended x) {
    const Class valueClass = classify(x);
    if (valueClass == Class::Unsupported) return x87::invalid(context);
    if (isNaNClass(valueClass)) return x87::propagateNaN(context, x);
    if (valueClass == Class::Zero) return x;
    if (valueClass == Class::Infinity) return x.sign() ? pack(true, kBias, kIntegerBit) : x;
    x87::noteDenormals(context, valueClass);

    // r = x ln 2, then 2^x - 1 = r (1 + r/2 + r^2/6 + ...): the relative error stays near 2^-125
    // however small x is.
    const Unpacked a = unpack(x);
    const std::int32_t unbiased = a.exponent - kBias;
    if (unbiased > 0 || (unbiased == 0 && a.significand != kIntegerBit)) {
        // Outside -1..1 the x87 leaves the operand as it is (measured for 2); so does the model.
        context.raise(flag::kPrecision);
        return x;
    }
    const Wide r = multiply(Wide::fromMagnitude(a.sign, unbiased, join(a.significand, 0)), kWideLn2);
    const Fixed rFixed = toFixed(r);
    Fixed sum = kCoefficients[kTerms - 1];
    for (int n = kTerms - 2; n >= 0; --n) sum = kCoefficients[static_cast<std::size_t>(n)] + multiply(rFixed, sum);
    return roundInexact(context, multiply(r, fromFixed(sum)));
}

}  // namespace rootfind::arith::soft
