#pragma once
// The 80-bit x87 extended format and the 32-bit single format, as plain value types.
// Intel SDM vol. 1, 4.2.2 and 4.8.

#include <bit>
#include <cstdint>

namespace rootfind::arith {

// 64-bit significand with an explicit integer bit (bit 63), 15-bit exponent biased by 16383,
// sign in bit 15 of signExponent.
struct Extended {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;

    static constexpr std::uint16_t kBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF;

    constexpr bool sign() const { return (signExponent & 0x8000U) != 0; }
    constexpr std::uint16_t exponent() const { return signExponent & 0x7FFFU; }
    constexpr bool isZero() const { return exponent() == 0 && significand == 0; }
    constexpr bool isNaN() const {
        return exponent() == kMaxExponent && (significand & 0x7FFFFFFFFFFFFFFFULL) != 0;
    }
    constexpr Extended negated() const {
        return {significand, static_cast<std::uint16_t>(signExponent ^ 0x8000U)};
    }
    friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

// |value| >= |limit| for two finite values or infinities in their usual encodings: the exponent
// field decides, then the significand.
constexpr bool magnitudeAtLeast(Extended value, Extended limit) {
    return value.exponent() > limit.exponent() ||
           (value.exponent() == limit.exponent() && value.significand >= limit.significand);
}

// The indefinite NaN that invalid operations produce.
inline constexpr Extended kIndefinite{0xC000000000000000ULL, 0xFFFF};

// IEEE-754 single precision, kept as its bits so that nothing on the way rounds it.
struct Single {
    std::uint32_t bits = 0;

    static constexpr Single fromFloat(float f) { return {std::bit_cast<std::uint32_t>(f)}; }
    constexpr float toFloat() const { return std::bit_cast<float>(bits); }
    constexpr bool sign() const { return (bits >> 31) != 0; }
    constexpr std::uint32_t exponentField() const { return (bits >> 23) & 0xFFU; }
    constexpr std::uint32_t fraction() const { return bits & 0x7FFFFFU; }
    friend constexpr bool operator==(const Single&, const Single&) = default;
};

// The indefinite NaN in single precision.
inline constexpr Single kSingleIndefinite{0xFFC00000U};

}  // namespace rootfind::arith
