#pragma once
// Shared steps of the software model: 128-bit integers, operand classes, unpacking, shifts that
// keep a sticky bit, the rounding-direction test of every narrowing, and the one rounding
// routine.

#include <bit>
#include <cstdint>

#include "arith/Extended.h"
#include "arith/Flags.h"
#include "arith/Int128.h"
#include "arith/soft/Context.h"

namespace rootfind::arith::soft::detail {

using arith::Int128;
using arith::Uint128;

constexpr int countLeadingZeros(Uint128 value) {
    const auto top = static_cast<std::uint64_t>(value >> 64);
    return top != 0 ? std::countl_zero(top) : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

inline constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;
inline constexpr std::uint64_t kQuietBit = 0x4000000000000000ULL;
inline constexpr std::int32_t kBias = Extended::kBias;

enum class Class : std::uint8_t {
    Zero,
    Denormal,  // exponent field 0 and a non-zero significand, pseudo-denormals included
    Normal,
    Infinity,
    QuietNaN,
    SignalingNaN,
    Unsupported,  // unnormal, pseudo-infinity, pseudo-NaN
};

constexpr Class classify(Extended value) {
    const std::uint16_t exponent = value.exponent();
    const bool integerBit = (value.significand & kIntegerBit) != 0;
    if (exponent == 0) return value.significand == 0 ? Class::Zero : Class::Denormal;
    if (!integerBit) return Class::Unsupported;
    if (exponent != Extended::kMaxExponent) return Class::Normal;
    if ((value.significand & ~kIntegerBit) == 0) return Class::Infinity;
    return (value.significand & kQuietBit) != 0 ? Class::QuietNaN : Class::SignalingNaN;
}

// Both normal: the integer bit set and an exponent field neither 0 nor all ones. One test for
// the common case, before the special cases are sorted out.
constexpr bool bothNormal(Extended a, Extended b) {
    // One branch for the three tests: integer arithmetic, not the short-circuit operators.
    const auto inRange = [](Extended v) { return static_cast<unsigned>(static_cast<std::uint16_t>(v.exponent() - 1U) < 0x7FFEU); };
    return (inRange(a) & inRange(b) & static_cast<unsigned>((a.significand & b.significand) >> 63)) != 0;
}

constexpr bool isNaNClass(Class c) { return c == Class::QuietNaN || c == Class::SignalingNaN; }

// A finite non-zero value with the integer bit at bit 63:
// value = significand * 2^(exponent - kBias - 63). The exponent may leave the 15-bit range.
struct Unpacked {
    bool sign;
    std::int32_t exponent;
    std::uint64_t significand;
};

// For Normal and Denormal operands only.
constexpr Unpacked unpack(Extended value) {
    if (value.exponent() != 0) return {value.sign(), value.exponent(), value.significand};
    const int shift = std::countl_zero(value.significand);
    return {value.sign(), 1 - shift, value.significand << shift};
}

constexpr Extended pack(bool sign, std::uint32_t exponent, std::uint64_t significand) {
    return {significand, static_cast<std::uint16_t>((sign ? 0x8000U : 0U) | exponent)};
}
constexpr Extended zero(bool sign) { return pack(sign, 0, 0); }
constexpr Extended infinity(bool sign) { return pack(sign, Extended::kMaxExponent, kIntegerBit); }

// "Jamming": a right shift that ORs every bit shifted out into bit 0, so that rounding still
// sees an inexact tail. Any count is allowed.
constexpr Uint128 shiftRightJam(Uint128 value, std::uint32_t count) {
    if (count == 0) return value;
    if (count >= 128) return value != 0 ? 1 : 0;
    const bool lost = (value << (128 - count)) != 0;
    return (value >> count) | (lost ? 1 : 0);
}
constexpr std::uint64_t shiftRightJam(std::uint64_t value, std::uint32_t count) {
    if (count == 0) return value;
    if (count >= 64) return value != 0 ? 1 : 0;
    const bool lost = (value << (64 - count)) != 0;
    return (value >> count) | (lost ? 1 : 0);
}

// Whether the kept part of value grows by one unit (in magnitude) when the bits under mask, all
// ones below the last kept bit, are dropped: by the rounding field, and the sign for the
// directed roundings.
template <typename Bits>
constexpr bool roundsUp(Rounding rounding, bool sign, Bits value, Bits mask) {
    const Bits dropped = value & mask;
    if (dropped == 0) return false;
    switch (rounding) {
    case Rounding::NearestEven: {
        const Bits half = (mask >> 1) + 1;
        const bool odd = (value & (mask + 1)) != 0;
        return dropped > half || (dropped == half && odd);
    }
    case Rounding::Down: return sign;
    case Rounding::Up: return !sign;
    case Rounding::TowardZero: return false;
    }
    return false;
}

// The masked response to overflow is infinity, or the largest finite value when the rounding
// goes towards zero for this sign.
constexpr bool overflowGivesInfinity(Rounding rounding, bool sign) {
    return rounding == Rounding::NearestEven || (rounding == Rounding::Down && sign) ||
           (rounding == Rounding::Up && !sign);
}

constexpr Uint128 join(std::uint64_t high, std::uint64_t low) {
    return (static_cast<Uint128>(high) << 64) | low;
}
constexpr std::uint64_t high(Uint128 value) { return static_cast<std::uint64_t>(value >> 64); }
constexpr std::uint64_t low(Uint128 value) { return static_cast<std::uint64_t>(value); }

// The complete rounding routine, for every precision, rounding field and exponent: rounds
// sign * significand:extra * 2^(exponent - kBias - 63) (significand with bit 63 set, extra the 64
// bits below it, any exponent) to the precision and by the rounding control, and packs it.
// Raises precision when bits are lost, underflow when the result is tiny after rounding and
// inexact, overflow (with precision) beyond the range; the responses are the masked ones
// (denormals, and infinity or the largest finite value by the rounding direction).
Extended roundPackEveryCase(Context& context, bool sign, std::int32_t exponent, std::uint64_t significand,
                            std::uint64_t extra, Precision precision);

// The entry every operation rounds through: the common case inline (full precision, to nearest,
// far from the ends of the exponent range), every other one in roundPackEveryCase.
inline Extended roundPack(Context& context, bool sign, std::int32_t exponent, std::uint64_t significand,
                          std::uint64_t extra, Precision precision) {
    if (precision != Precision::Bits64 || context.rounding() != Rounding::NearestEven || exponent <= 0 ||
        exponent >= 0x7FFE) {
        return roundPackEveryCase(context, sign, exponent, significand, extra, precision);
    }
    // Without branches: whether a result is inexact, or rounds up, is as good as random.
    constexpr std::uint64_t kHalf = 0x8000000000000000ULL;
    context.raise(extra != 0 ? flag::kPrecision : 0);
    const std::uint64_t up = static_cast<std::uint64_t>(extra > kHalf) | (static_cast<std::uint64_t>(extra == kHalf) & significand & 1U);
    significand += up;
    if (significand == 0) [[unlikely]] {  // carried out of the significand
        significand = kIntegerBit;
        ++exponent;
    }
    return pack(sign, static_cast<std::uint32_t>(exponent), significand);
}

// The same for a 128-bit magnitude that need not be normalized (zero gives +0 unless the rounding
// goes down, for the sum of exact opposites): value = magnitude * 2^(exponent - kBias - 127).
inline Extended normalizeRoundPack(Context& context, bool sign, std::int32_t exponent, Uint128 magnitude,
                                   Precision precision) {
    if (magnitude == 0) return pack(context.rounding() == Rounding::Down, 0, 0);
    const int shift = countLeadingZeros(magnitude);
    magnitude <<= shift;
    // With bit 127 set, magnitude is significand:extra at exponent - shift.
    return roundPack(context, sign, exponent - shift, high(magnitude), low(magnitude), precision);
}

}  // namespace rootfind::arith::soft::detail
