#pragma once
// A 128-bit working precision for the transcendental primitives: a binary floating value whose
// products are truncated (each loses less than 2^-127 relative), and signed fixed-point numbers
// with 126 fraction bits for the series.

#include <cstdint>

#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft::detail {

struct Product256 {
    Uint128 high;
    Uint128 low;
};

constexpr Product256 multiplyFull(Uint128 a, Uint128 b) {
    const Uint128 a1 = high(a);
    const Uint128 a0 = low(a);
    const Uint128 b1 = high(b);
    const Uint128 b0 = low(b);
    const Uint128 p00 = a0 * b0;
    const Uint128 p01 = a0 * b1;
    const Uint128 p10 = a1 * b0;
    const Uint128 p11 = a1 * b1;
    const Uint128 middle = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64), (middle << 64) | static_cast<std::uint64_t>(p00)};
}

// sign * significand * 2^(exponent - 127), significand normalized (bit 127 set) unless zero.
struct Wide {
    bool sign = false;
    std::int32_t exponent = 0;
    Uint128 significand = 0;

    static constexpr Wide fromMagnitude(bool sign, std::int32_t exponent, Uint128 magnitude) {
        if (magnitude == 0) return {sign, 0, 0};
        const int shift = countLeadingZeros(magnitude);
        return {sign, exponent - shift, magnitude << shift};
    }
};

constexpr Wide multiply(Wide a, Wide b) {
    if (a.significand == 0 || b.significand == 0) return {a.sign != b.sign, 0, 0};
    const Product256 p = multiplyFull(a.significand, b.significand);
    // The product lies in [2^254, 2^256).
    if ((p.high >> 127) != 0) return {a.sign != b.sign, a.exponent + b.exponent + 1, p.high};
    return {a.sign != b.sign, a.exponent + b.exponent, (p.high << 1) | (p.low >> 127)};
}

// Signed fixed point: value = raw * 2^-126, |value| < 2.
using Fixed = Int128;
inline constexpr int kFixedFraction = 126;

constexpr Fixed multiply(Fixed a, Fixed b) {
    const bool negative = (a < 0) != (b < 0);
    const Uint128 magnitudeA = a < 0 ? 0 - static_cast<Uint128>(a) : static_cast<Uint128>(a);
    const Uint128 magnitudeB = b < 0 ? 0 - static_cast<Uint128>(b) : static_cast<Uint128>(b);
    const Product256 p = multiplyFull(magnitudeA, magnitudeB);
    const auto magnitude = static_cast<Fixed>((p.high << (128 - kFixedFraction)) | (p.low >> kFixedFraction));
    return negative ? -magnitude : magnitude;
}

// round(2^126 / divisor), for the series coefficients.
constexpr Fixed fixedReciprocal(Uint128 divisor) {
    return static_cast<Fixed>(((static_cast<Uint128>(1) << kFixedFraction) + divisor / 2) / divisor);
}

// value * 2^scale.
constexpr Wide fromFixed(Fixed value, std::int32_t scale = 0) {
    const bool negative = value < 0;
    const Uint128 magnitude = negative ? 0 - static_cast<Uint128>(value) : static_cast<Uint128>(value);
    return Wide::fromMagnitude(negative, 127 - kFixedFraction + scale, magnitude);
}

// value as a fixed-point number, truncated; |value| < 2.
constexpr Fixed toFixed(Wide value) {
    if (value.significand == 0) return 0;
    const std::int32_t shift = 127 - kFixedFraction - value.exponent;  // right shift of the significand
    const Uint128 magnitude = shift >= 128 ? 0 : value.significand >> shift;
    return value.sign ? -static_cast<Fixed>(magnitude) : static_cast<Fixed>(magnitude);
}

// Rounds a Wide that stands for an irrational value (so never exact and never a tie) to Extended.
inline Extended roundInexact(Context& context, Wide value) {
    return roundPack(context, value.sign, value.exponent + kBias, high(value.significand),
                     low(value.significand) | 1, Precision::Bits64);
}

// floor(ln 2 * 2^128) and floor(log2(e) * 2^127); the tests check both against MPFR.
inline constexpr Uint128 kLn2 = join(0xB17217F7D1CF79ABULL, 0xC9E3B39803F2F6AFULL);
inline constexpr Uint128 kLog2E = join(0xB8AA3B295C17F0BBULL, 0xBE87FED0691D3E88ULL);
inline constexpr Wide kWideLn2{false, -1, kLn2};
inline constexpr Wide kWideLog2E{false, 0, kLog2E};

}  // namespace rootfind::arith::soft::detail
