#pragma once
// The distance in units in the last place between two Extended values, for the tests that
// measure how far a result lies from its reference.

#include "arith/Extended.h"
#include "arith/Int128.h"

namespace rootfind::arith::test {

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
