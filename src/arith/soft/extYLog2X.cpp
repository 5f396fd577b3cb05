#include <array>
#include <bit>

#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"
#include "arith/soft/detail/Wide.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// log2(m * 2^-127) for a significand m in [2^127, 2^128), as a fraction with 128 bits, one bit
// per squaring: the square of v in [1, 2) reaches 2 exactly when the next bit of log2(v) is one.
// Each squaring's truncation costs less than 2^-126 of the logarithm, whatever its size.
Uint128 log2Fraction(Uint128 m) {
    Uint128 bits = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const Product256 square = multiplyFull(m, m);
        if ((square.high >> 127) != 0) {
            bits |= static_cast<Uint128>(1) << bit;
            m = square.high;
        } else {
            m = (square.high << 1) | (square.low >> 127);
        }
    }
    return bits;
}

// ln(1 + u) / u = 1 - u/2 + u^2/3 - ..., for |u| < 2^-8 (16 terms leave less than 2^-128).
constexpr int kLogTerms = 16;
constexpr std::array<Fixed, kLogTerms> kLogCoefficients = [] {
    std::array<Fixed, kLogTerms> c{};
    for (int n = 0; n < kLogTerms; ++n) c[static_cast<std::size_t>(n)] = fixedReciprocal(static_cast<Uint128>(n + 1));
    return c;
}();

// log2(1 + u) for |u| < 2^-8 given as u = numerator * 2^-126 (exact): no cancellation near 1.
Wide log2NearOne(Fixed u) {
    Fixed sum = kLogCoefficients[kLogTerms - 1];
    for (int n = kLogTerms - 2; n >= 0; --n) sum = kLogCoefficients[static_cast<std::size_t>(n)] - multiply(u, sum);
    return multiply(multiply(fromFixed(u), fromFixed(sum)), kWideLog2E);
}

constexpr std::uint64_t kNearOne = 1ULL << 55;  // 2^-8 at the scale of a significand in [1, 2)

// log2 of a positive finite x.
Wide log2Of(Unpacked x) {
    const std::int32_t unbiased = x.exponent - kBias;
    if (unbiased == 0 && x.significand - kIntegerBit < kNearOne) {  // x in [1, 1 + 2^-8)
        return log2NearOne(static_cast<Fixed>(static_cast<Uint128>(x.significand - kIntegerBit) << 63));
    }
    if (unbiased == -1 && 0 - x.significand <= 2 * kNearOne) {  // x in [1 - 2^-8, 1)
        return log2NearOne(-static_cast<Fixed>(static_cast<Uint128>(0 - x.significand) << 62));
    }
    const Uint128 fraction = x.significand == kIntegerBit ? 0 : log2Fraction(join(x.significand, 0));
    if (unbiased == 0) return Wide::fromMagnitude(false, -1, fraction);
    // unbiased + fraction * 2^-128 with the integer's k bits on top: magnitude * 2^(k - 128).
    // A negative unbiased is at least 1 in magnitude, more than the fraction, so the difference
    // keeps at least 127 - k bits.
    const auto integer = static_cast<std::uint32_t>(unbiased < 0 ? -unbiased : unbiased);
    const auto k = static_cast<int>(std::bit_width(integer));
    const Uint128 top = static_cast<Uint128>(integer) << (128 - k);
    const Uint128 magnitude = unbiased < 0 ? top - (fraction >> k) : top | (fraction >> k);
    return Wide::fromMagnitude(unbiased < 0, k - 1, magnitude);
}

}  // namespace

Extended extYLog2X(Context& context, Extended y, Extended x) {
    const Class classY = classify(y);
    const Class classX = classify(x);
    if (x87::anyUnsupported(classX, classY)) return x87::invalid(context);
    if (isNaNClass(classX) || isNaNClass(classY)) return x87::propagateNaN(context, x, y);
    // A negative x is invalid, and log2 0 a division by zero, before the denormal flag is looked at.
    if (x.sign() && classX != Class::Zero) return x87::invalid(context);
    if (classX == Class::Zero) {
        if (classY == Class::Zero) return x87::invalid(context);
        if (classY != Class::Infinity) context.raise(flag::kZeroDivide);
        return infinity(!y.sign());
    }
    x87::noteDenormals(context, classX, classY);
    const bool xIsOne = classX == Class::Normal && x.exponent() == kBias && x.significand == kIntegerBit;
    if (classX == Class::Infinity) {
        if (classY == Class::Zero) return x87::invalid(context);
        return infinity(y.sign());
    }
    const bool xBelowOne = x.exponent() < kBias;
    if (classY == Class::Infinity) {
        if (xIsOne) return x87::invalid(context);
        return infinity(y.sign() != xBelowOne);
    }
    if (classY == Class::Zero || xIsOne) return zero(y.sign() != xBelowOne);

    const Unpacked a = unpack(x);
    const Unpacked b = unpack(y);
    const Wide logarithm = log2Of(a);
    const Wide factor = Wide::fromMagnitude(b.sign, b.exponent - kBias, join(b.significand, 0));
    const Wide product = multiply(factor, logarithm);
    if (a.significand == kIntegerBit) {
        // A power of two: y times an integer, the only case with an exact result. The x87 counts
        // it inexact all the same: the precision flag, and underflow for a denormal result.
        context.raise(flag::kPrecision);
        const Extended exact = roundPack(context, product.sign, product.exponent + kBias, high(product.significand),
                                         low(product.significand), Precision::Bits64);
        if (exact.exponent() == 0 && !exact.isZero()) context.raise(flag::kUnderflow);
        return exact;
    }
    return roundInexact(context, product);
}

}  // namespace rootfind::arith::soft
