#pragma once
// The products of the decimal conversion in the x87 extended format, done in integers: a
// positive normal value is a 64-bit significand with its integer bit set and an unbiased
// exponent. Each product is rounded once to 64 bits, to nearest with ties to even, which is
// what the unit gives under the scanner's control word (precision control 64 bits, rounding
// to nearest). The conversion's operands keep every product far inside the extended range
// (10^-364 < M x 10^E < 10^332), so no overflow, underflow or special value can arise and the
// status flags have nothing to report that could be fatal.

#include <bit>
#include <cstdint>

#include "arith/Extended.h"
#include "arith/Int128.h"

namespace rootfind::input::detail {

struct Positive {
    std::uint64_t significand = 0;  // bit 63 set
    std::int32_t exponent = 0;      // value = significand x 2^(exponent - 63)
};

constexpr Positive fromInteger(std::uint64_t value) {  // value > 0; exact
    const int shift = std::countl_zero(value);
    return {value << shift, 63 - shift};
}

constexpr Positive fromExtended(arith::Extended e) {
    return {e.significand, static_cast<std::int32_t>(e.exponent()) - arith::Extended::kBias};
}

// 64 x 64 -> 128 bits.
struct Product128 {
    std::uint64_t high;
    std::uint64_t low;
};

constexpr Product128 multiply128(std::uint64_t a, std::uint64_t b) {
    const arith::Uint128 p = static_cast<arith::Uint128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

constexpr Positive multiply(Positive a, Positive b) {
    Product128 p = multiply128(a.significand, b.significand);  // 2^126 <= p < 2^128
    std::int32_t exponent = a.exponent + b.exponent + 1;
    if ((p.high >> 63) == 0) {
        p = {(p.high << 1) | (p.low >> 63), p.low << 1};
        --exponent;
    }
    std::uint64_t significand = p.high;
    constexpr std::uint64_t kHalf = 0x8000000000000000ULL;
    if (p.low > kHalf || (p.low == kHalf && (significand & 1U) != 0)) {
        if (++significand == 0) {
            significand = kHalf;
            ++exponent;
        }
    }
    return {significand, exponent};
}

// The largest finite double, (2^53 - 1) x 2^971.
constexpr bool reachesLargestDouble(Positive v) {
    return v.exponent > 1023 || (v.exponent == 1023 && v.significand >= 0xFFFFFFFFFFFFF800ULL);
}

// Rounded to the nearest double (ties to even), subnormal or zero below 2^-1022; the value is
// below the largest finite double, so no rounding reaches infinity.
constexpr std::uint64_t toDoubleBits(Positive v) {
    // Bits of the significand below the double's last place: 11 for normal results, more for
    // subnormal ones.
    const std::int32_t dropped = v.exponent >= -1022 ? 11 : 11 + (-1022 - v.exponent);
    if (dropped > 64) return 0;
    const std::uint64_t kept = dropped == 64 ? 0 : v.significand >> dropped;
    const std::uint64_t rest = dropped == 64 ? v.significand : v.significand & ((std::uint64_t{1} << dropped) - 1U);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    std::uint64_t rounded = kept + ((rest > half || (rest == half && (kept & 1U) != 0)) ? 1U : 0U);
    if (v.exponent < -1022) return rounded;  // a carry into 2^52 is the smallest normal's bits
    auto biased = static_cast<std::uint64_t>(std::int64_t{v.exponent} + 1023);
    if (rounded >> 53) {
        rounded >>= 1;
        ++biased;
    }
    return (biased << 52) | (rounded & 0x000FFFFFFFFFFFFFULL);
}

}  // namespace rootfind::input::detail
