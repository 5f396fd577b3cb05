#pragma once
// Exact conversions between Extended and MPFR numbers for the tests that take MPFR as the
// reference, and (from UlpDistance.h) the distance between two Extended values.

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>

#include "UlpDistance.h"
#include "arith/Extended.h"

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

}  // namespace rootfind::arith::test
