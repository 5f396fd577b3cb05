#include <array>
#include <bit>

#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"
#include "arith/soft/detail/Wide.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// log2(m * 2^-127) for m in [2^127, 2^128), as a fraction with 128 bits, one bit per squaring:
// the square of v in [1, 2) reaches 2 exactly when the next bit of log2(v) is one. Each
// squaring's truncation costs less than 2^-126 of the logarithm. Slow; used for the table only.
constexpr Uint128 log2Fraction(Uint128 m) {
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

// The argument is reduced to m in [3/4, 3/2) and then to z = m * r close to 1, where r is a
// 10-bit approximation of 1/c for the centre c of the 1/128-wide interval that holds m:
// log2 m = log2 z - log2 r. The two intervals around 1 take r = 1, so that log2 z is the whole
// result there and keeps its relative accuracy however close m is to 1.
constexpr int kFirstInterval = 96;  // 3/4 = 96/128
constexpr int kIntervals = 96;      // up to 3/2 = 192/128
constexpr int kReciprocalBits = 10;

constexpr bool aroundOne(int j) { return j == 128 - kFirstInterval - 1 || j == 128 - kFirstInterval; }

// round(2^10 / c) with c = (2 (j + 96) + 1) / 256.
constexpr std::uint64_t reciprocal(int j) {
    if (aroundOne(j)) return 1U << kReciprocalBits;
    const auto twiceCentre = static_cast<std::uint64_t>(2 * (std::int64_t{j} + kFirstInterval) + 1);
    return ((1ULL << (kReciprocalBits + 8 + 1)) / twiceCentre + 1) / 2;
}

struct Interval {
    std::uint64_t reciprocal;  // r * 2^10
    Fixed log2Reciprocal;      // log2 r
};

constexpr std::array<Interval, kIntervals> kIntervalTable = [] {
    std::array<Interval, kIntervals> table{};
    for (int j = 0; j < kIntervals; ++j) {
        const std::uint64_t r = reciprocal(j);
        const auto width = static_cast<int>(std::bit_width(r));
        // log2 r = (width - 1 - 10) + log2(r / 2^(width - 1)), the latter from its significand.
        const Uint128 fraction = r == (1ULL << (width - 1)) ? 0 : log2Fraction(static_cast<Uint128>(r) << (128 - width));
        const auto integer = static_cast<Fixed>(width - 1 - kReciprocalBits);
        table[static_cast<std::size_t>(j)] = {r, integer * (static_cast<Fixed>(1) << kFixedFraction) +
                                                     static_cast<Fixed>(fraction >> (128 - kFixedFraction))};
    }
    return table;
}();

// ln(1 + u) / u = 1 - u/2 + u^2/3 - ..., for |u| < 2^-7 (20 terms leave less than 2^-130).
constexpr int kLogTerms = 20;
constexpr std::array<Fixed, kLogTerms> kLogCoefficients = [] {
    std::array<Fixed, kLogTerms> c{};
    for (int n = 0; n < kLogTerms; ++n) c[static_cast<std::size_t>(n)] = fixedReciprocal(static_cast<Uint128>(n) + 1);
    return c;
}();

// log2(1 + u) for |u| < 2^-7, u exact: relative accuracy however small u is.
Wide log2OnePlus(Fixed u) {
    Fixed sum = kLogCoefficients[kLogTerms - 1];
    for (int n = kLogTerms - 2; n >= 0; --n) sum = kLogCoefficients[static_cast<std::size_t>(n)] - multiply(u, sum);
    return multiply(multiply(fromFixed(u), fromFixed(sum)), kWideLog2E);
}

// log2 of a positive finite x.
Wide log2Of(Unpacked x) {
    // x = m * 2^e with m in [3/4, 3/2), m as a fixed-point number.
    const bool halve = x.significand >= 0xC000000000000000ULL;
    const std::int32_t e = x.exponent - kBias + (halve ? 1 : 0);
    const auto m = static_cast<Fixed>(static_cast<Uint128>(x.significand) << (halve ? 62 : 63));
    const auto j = static_cast<int>(m >> (kFixedFraction - 7)) - kFirstInterval;
    const Interval& interval = kIntervalTable[static_cast<std::size_t>(j)];

    // z = m r exactly: 64 significant bits times 11.
    const auto z = static_cast<Fixed>((static_cast<Uint128>(x.significand) * interval.reciprocal)
                                      << ((halve ? 62 : 63) - kReciprocalBits));
    const Wide logZ = log2OnePlus(z - (static_cast<Fixed>(1) << kFixedFraction));
    if (aroundOne(j) && e == 0) return logZ;
    const Fixed fraction = toFixed(logZ) - interval.log2Reciprocal;  // log2 m, in (-1/2, 3/5)
    if (e == 0) return fromFixed(fraction);

    // e + fraction, with e's k bits on top: magnitude * 2^(k + 1 - 127); |e| >= 1 > |fraction|,
    // so the sum keeps e's sign and at least 124 - k bits.
    const auto integer = static_cast<std::uint32_t>(e < 0 ? -e : e);
    const auto k = static_cast<int>(std::bit_width(integer)) + 1;
    const Fixed sum = (static_cast<Fixed>(e) << (kFixedFraction - k)) + (fraction >> k);
    return fromFixed(sum, k);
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
