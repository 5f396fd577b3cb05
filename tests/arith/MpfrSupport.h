#pragma once
// Exact conversions between Extended and MPFR numbers, and the distance in units in the last
// place between two Extended values, for the tests that take MPFR as the reference.

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>

#include "arith/Extended.h"
#include "arith/Int128.h"

namespace rootfind::arith::test {

// A finite Extended, exactly (the target needs at least 64 bits of precision).
inline void toMpfr(mpfr_t target, Extended value) {
    mpfr_set_uj(target, value.significand, MPFR_RNDN);
    const int exponent = value.exponent() == 0 ? 1 : value.exponent();
    mpfr_mul_2si(target, target, exponent - Extended::kBias - 63, MPFR_RNDN);
    if (value.sign()) mpfr_neg(target, target, MPFR_RNDN);
}

// A normal-range value rounded to 64 bits to nearest.
inline Extended fromMpfr(const mpfr_t value) {
    mpfr_t rounded;
    mpfr_init2(rounded, 64);
    mpfr_set(rounded, value, MPFR_RNDN);
    if (mpfr_zero_p(rounded)) {
        const bool negative = mpfr_signbit(rounded) != 0;
        mpfr_clear(rounded);
        return {0, static_cast<std::uint16_t>(negative ? 0x8000 : 0)};
    }
    mpz_t integer;
    mpz_init(integer);
    long exponent = mpfr_get_z_2exp(integer, rounded);
    const bool negative = mpz_sgn(integer) < 0;
    mpz_abs(integer, integer);
    while (mpz_sizeinbase(integer, 2) < 64) {
        mpz_mul_2exp(integer, integer, 1);
        --exponent;
    }
    // Exported as one 64-bit word: mpz_get_ui gives an unsigned long, 32 bits on 32-bit targets.
    std::uint64_t significand = 0;
    mpz_export(&significand, nullptr, -1, sizeof significand, 0, 0, integer);
    mpz_clear(integer);
    mpfr_clear(rounded);
    const long field = exponent + 63 + Extended::kBias;
    return {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field)};
}

// Signed distance in representable values between two finite normal values of one sign
// (consecutive Extended values are one apart across binades too), saturated.
inline long long ulpDistance(Extended a, Extended b) {
    using Int128 = arith::Int128;
    const auto key = [](Extended v) {
        const Int128 magnitude = (static_cast<Int128>(v.exponent()) << 63) + static_cast<Int128>(v.significand & ~(1ULL << 63));
        return v.sign() ? -magnitude : magnitude;
    };
    const Int128 distance = key(a) - key(b);
    constexpr Int128 kLimit = 1LL << 62;
    if (distance > kLimit) return 1LL << 62;
    if (distance < -kLimit) return -(1LL << 62);
    return static_cast<long long>(distance);
}

}  // namespace rootfind::arith::test
