#pragma once
// Exact powers and the floor of a rational, for the reference checks that work in GMP's
// rational arithmetic and no floating point.

#include <gmpxx.h>

namespace rootfind::test {

// 2^n for any sign of n.
inline mpq_class powerOfTwo(long n) {
    mpq_class p(1);
    if (n >= 0) {
        mpz_mul_2exp(p.get_num_mpz_t(), p.get_num_mpz_t(), static_cast<mp_bitcnt_t>(n));
    } else {
        mpz_mul_2exp(p.get_den_mpz_t(), p.get_den_mpz_t(), static_cast<mp_bitcnt_t>(-n));
    }
    return p;
}

// 10^n for any sign of n.
inline mpq_class powerOfTen(long n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n < 0 ? -n : n));
    return n < 0 ? mpq_class(mpz_class(1), p) : mpq_class(p);
}

inline mpz_class floorOf(const mpq_class& q) {
    mpz_class result;
    mpz_fdiv_q(result.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return result;
}

}  // namespace rootfind::test
