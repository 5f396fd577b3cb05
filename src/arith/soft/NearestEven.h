#pragma once
// The unit's rounding to nearest with ties to even at full precision, for a run of products
// of positive normal values and the store of the last one to double, under a control word of
// precision 64 bits and rounding to nearest (the decimal conversion's), where no product
// leaves the normal range: there extMultiply and extToDouble give exactly these results, and
// raise nothing that could be fatal. Inline, without a Context, and on an unpacked form, so
// that a run of products stays in registers.

#include <cstdint>

#include "arith/Extended.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

// significand:extra (bit 63 of significand set) rounded to 64 bits: the rounded significand,
// and whether it carried out (the significand is then 2^63 again, one binade up).
struct NearestSignificand {
    std::uint64_t significand;
    bool carried;
};
constexpr NearestSignificand roundToNearest64(std::uint64_t significand, std::uint64_t extra) {
    constexpr std::uint64_t kHalf = 0x8000000000000000ULL;
    const bool up = extra > kHalf || (extra == kHalf && (significand & 1U) != 0);
    if (up && ++significand == 0) return {detail::kIntegerBit, true};
    return {significand, false};
}

// A positive normal value, unpacked: value = significand x 2^(exponent - 63), bit 63 set.
struct PositiveNormal {
    std::uint64_t significand;
    std::int32_t exponent;

    static constexpr PositiveNormal of(Extended e) {  // e positive and normal
        return {e.significand, static_cast<std::int32_t>(e.exponent()) - detail::kBias};
    }
    static constexpr PositiveNormal ofInteger(std::uint64_t value) {  // value > 0; exact, as fild
        const int shift = std::countl_zero(value);
        return {value << shift, 63 - shift};
    }
    constexpr Extended packed() const {
        return {significand, static_cast<std::uint16_t>(exponent + detail::kBias)};
    }
};

// The product rounded to 64 bits: extMultiply's result under precision control 64 bits and
// rounding to nearest, for a product inside the normal range.
constexpr PositiveNormal multiplyToNearest(PositiveNormal left, PositiveNormal right) {
    using namespace detail;
    const Uint128 product = static_cast<Uint128>(left.significand) * right.significand;
    std::uint64_t significand = high(product);
    std::uint64_t extra = low(product);
    std::int32_t exponent = left.exponent + right.exponent + 1;
    if ((significand & kIntegerBit) == 0) {  // two significands in [1, 2): a product in [1, 4)
        significand = (significand << 1) | (extra >> 63);
        extra <<= 1;
        --exponent;
    }
    const NearestSignificand rounded = roundToNearest64(significand, extra);
    return {rounded.significand, rounded.carried ? exponent + 1 : exponent};
}

// Whether the value's double is normal and stays below the binade of infinity after rounding:
// then doubleToNearest applies.
constexpr bool hasNormalDouble(PositiveNormal value) { return value.exponent > -1023 && value.exponent < 1023; }

// The double rounded to nearest: extToDouble's result under rounding to nearest, for a value
// with hasNormalDouble.
constexpr std::uint64_t doubleToNearest(PositiveNormal value) {
    constexpr std::uint64_t kDropped = 0x7FF;  // the 11 significand bits a double has no room for
    auto biased = static_cast<std::uint64_t>(std::int64_t{value.exponent} + 1023);
    std::uint64_t significand = value.significand >> 11;
    if (detail::roundsUp(Rounding::NearestEven, false, value.significand, kDropped) &&
        ++significand == (std::uint64_t{1} << 53)) {
        significand >>= 1;
        ++biased;
    }
    return (biased << 52) | (significand & 0xFFFFFFFFFFFFFULL);
}

}  // namespace rootfind::arith::soft
