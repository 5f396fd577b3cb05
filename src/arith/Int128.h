#pragma once
// 128-bit integers for the software arithmetic and the exact decimal steps: the compiler's own
// where it has them (GCC and Clang on 64-bit targets), else a pair of 64-bit halves with the
// same arithmetic (32-bit targets). Both behave as the built-in types do: unsigned arithmetic
// wraps modulo 2^128, signed values are two's complement with an arithmetic right shift,
// division truncates toward zero, and conversions to narrower integers keep the low bits.
// Conversions from integers are implicit, to integers and to double explicit (static_cast).

#include <bit>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace rootfind::arith {

#if defined(__SIZEOF_INT128__) && !defined(ROOTFIND_PORTABLE_INT128)

__extension__ using Uint128 = unsigned __int128;
__extension__ using Int128 = __int128;

#else

namespace detail {

template <bool kSigned>
class Wide128 {
public:
    constexpr Wide128() = default;
    template <std::integral T>
    constexpr Wide128(T value) : low_(static_cast<std::uint64_t>(value)) {  // implicit, as for the built-in types
        if constexpr (std::is_signed_v<T>) high_ = value < 0 ? ~std::uint64_t{0} : 0;
    }
    constexpr explicit Wide128(const Wide128<!kSigned>& other) : high_(other.highBits()), low_(other.lowBits()) {}
    // Truncated toward zero; the value must be representable.
    explicit Wide128(double value) {
        const bool negative = value < 0;
        const double magnitude = negative ? -value : value;
        constexpr double kTwo64 = 18446744073709551616.0;
        const auto high = static_cast<std::uint64_t>(magnitude / kTwo64);
        const auto low = static_cast<std::uint64_t>(magnitude - static_cast<double>(high) * kTwo64);
        *this = fromBits(high, low);
        if (negative) *this = -*this;
    }

    static constexpr Wide128 fromBits(std::uint64_t high, std::uint64_t low) {
        Wide128 w;
        w.high_ = high;
        w.low_ = low;
        return w;
    }
    [[nodiscard]] constexpr std::uint64_t highBits() const { return high_; }
    [[nodiscard]] constexpr std::uint64_t lowBits() const { return low_; }

    template <std::integral T>
    constexpr explicit operator T() const {
        if constexpr (std::same_as<T, bool>) {
            return (high_ | low_) != 0;
        } else {
            return static_cast<T>(low_);
        }
    }
    // Rounded to nearest, ties to even: the top 64 bits with a sticky bit for the rest round as
    // the whole value would.
    explicit operator double() const {
        if (isNegative()) return -static_cast<double>(Wide128<false>{-*this});
        if (high_ == 0) return static_cast<double>(low_);
        const int dropped = 64 - std::countl_zero(high_);
        const std::uint64_t top = static_cast<std::uint64_t>(*this >> dropped) | (((low_ << (64 - dropped)) != 0) ? 1U : 0U);
        return std::ldexp(static_cast<double>(top), dropped);
    }

    friend constexpr Wide128 operator+(Wide128 a, Wide128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return fromBits(a.high_ + b.high_ + (low < a.low_ ? 1U : 0U), low);
    }
    friend constexpr Wide128 operator-(Wide128 a, Wide128 b) {
        return fromBits(a.high_ - b.high_ - (a.low_ < b.low_ ? 1U : 0U), a.low_ - b.low_);
    }
    friend constexpr Wide128 operator*(Wide128 a, Wide128 b) {
        const Wide128 p = multiply64(a.low_, b.low_);
        return fromBits(p.high_ + a.high_ * b.low_ + a.low_ * b.high_, p.low_);
    }
    friend constexpr Wide128 operator/(Wide128 a, Wide128 b) { return divide(a, b).quotient; }
    friend constexpr Wide128 operator%(Wide128 a, Wide128 b) { return divide(a, b).remainder; }
    friend constexpr Wide128 operator&(Wide128 a, Wide128 b) { return fromBits(a.high_ & b.high_, a.low_ & b.low_); }
    friend constexpr Wide128 operator|(Wide128 a, Wide128 b) { return fromBits(a.high_ | b.high_, a.low_ | b.low_); }
    friend constexpr Wide128 operator^(Wide128 a, Wide128 b) { return fromBits(a.high_ ^ b.high_, a.low_ ^ b.low_); }
    constexpr Wide128 operator~() const { return fromBits(~high_, ~low_); }
    constexpr Wide128 operator-() const { return Wide128{} - *this; }
    constexpr Wide128 operator+() const { return *this; }
    constexpr bool operator!() const { return (high_ | low_) == 0; }

    // Counts from 0 to 127, as for the built-in types.
    template <std::integral T>
    friend constexpr Wide128 operator<<(Wide128 a, T count) {
        const auto n = static_cast<unsigned>(count);
        if (n == 0) return a;
        if (n >= 64) return fromBits(a.low_ << (n - 64), 0);
        return fromBits((a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n);
    }
    template <std::integral T>
    friend constexpr Wide128 operator>>(Wide128 a, T count) {
        const auto n = static_cast<unsigned>(count);
        const std::uint64_t fill = a.isNegative() ? ~std::uint64_t{0} : 0;
        if (n == 0) return a;
        if (n >= 64) return fromBits(fill, n == 64 ? a.high_ : (a.high_ >> (n - 64)) | (fill << (128 - n)));
        return fromBits((a.high_ >> n) | (fill << (64 - n)), (a.low_ >> n) | (a.high_ << (64 - n)));
    }

    friend constexpr bool operator==(Wide128 a, Wide128 b) { return a.high_ == b.high_ && a.low_ == b.low_; }
    friend constexpr std::strong_ordering operator<=>(Wide128 a, Wide128 b) {
        if (a.high_ != b.high_) {
            if constexpr (kSigned) {
                return static_cast<std::int64_t>(a.high_) <=> static_cast<std::int64_t>(b.high_);
            } else {
                return a.high_ <=> b.high_;
            }
        }
        return a.low_ <=> b.low_;
    }

    constexpr Wide128& operator+=(Wide128 b) { return *this = *this + b; }
    constexpr Wide128& operator-=(Wide128 b) { return *this = *this - b; }
    constexpr Wide128& operator*=(Wide128 b) { return *this = *this * b; }
    constexpr Wide128& operator/=(Wide128 b) { return *this = *this / b; }
    constexpr Wide128& operator%=(Wide128 b) { return *this = *this % b; }
    constexpr Wide128& operator&=(Wide128 b) { return *this = *this & b; }
    constexpr Wide128& operator|=(Wide128 b) { return *this = *this | b; }
    constexpr Wide128& operator^=(Wide128 b) { return *this = *this ^ b; }
    template <std::integral T>
    constexpr Wide128& operator<<=(T count) { return *this = *this << count; }
    template <std::integral T>
    constexpr Wide128& operator>>=(T count) { return *this = *this >> count; }
    constexpr Wide128& operator++() { return *this += 1; }
    constexpr Wide128& operator--() { return *this -= 1; }
    constexpr Wide128 operator++(int) {
        const Wide128 old = *this;
        *this += 1;
        return old;
    }
    constexpr Wide128 operator--(int) {
        const Wide128 old = *this;
        *this -= 1;
        return old;
    }

private:
    [[nodiscard]] constexpr bool isNegative() const { return kSigned && (high_ >> 63) != 0; }

    // The full product of two 64-bit numbers from 32-bit halves.
    static constexpr Wide128 multiply64(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a0 = a & 0xFFFFFFFFU;
        const std::uint64_t a1 = a >> 32;
        const std::uint64_t b0 = b & 0xFFFFFFFFU;
        const std::uint64_t b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0;
        const std::uint64_t p01 = a0 * b1;
        const std::uint64_t p10 = a1 * b0;
        const std::uint64_t p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFU) + (p10 & 0xFFFFFFFFU);
        return fromBits(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFU));
    }

    struct Division {
        Wide128 quotient;
        Wide128 remainder;
    };
    // Bit by bit on the magnitudes; the quotient takes the sign of a xor b, the remainder a's.
    static constexpr Division divide(Wide128 a, Wide128 b) {
        const bool negativeQuotient = a.isNegative() != b.isNegative();
        const bool negativeRemainder = a.isNegative();
        using Unsigned = Wide128<false>;
        const Unsigned n{a.isNegative() ? -a : a};
        const Unsigned d{b.isNegative() ? -b : b};
        Unsigned q;
        Unsigned r;
        for (int bit = 127; bit >= 0; --bit) {
            r = (r << 1) | ((n >> bit) & 1);
            q = q << 1;
            if (r >= d) {
                r -= d;
                q |= 1;
            }
        }
        Wide128 quotient{q};
        Wide128 remainder{r};
        if (negativeQuotient) quotient = -quotient;
        if (negativeRemainder) remainder = -remainder;
        return {quotient, remainder};
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

}  // namespace detail

using Uint128 = detail::Wide128<false>;
using Int128 = detail::Wide128<true>;

#endif

}  // namespace rootfind::arith
