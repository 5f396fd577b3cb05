#include <bit>
#include <cmath>

#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// floor(sqrt(n)) for n = significand * 2^(64 - halve) (significand with bit 63 set, halve 0 or
// 1, so 2^126 <= n < 2^128), and n minus its square.
struct IntegerRoot {
    std::uint64_t root;
    Uint128 rest;
};

IntegerRoot integerSquareRoot(std::uint64_t significand, int halve) {
    const Uint128 n = join(significand, 0) >> halve;

    // A double's root of x, the top 52 (halve 0) or 53 (halve 1) bits of n: n is about x * 2^76
    // or x * 2^74, and sqrt(x) lies in [2^25.5, 2^26) or [2^26, 2^26.5), so in both cases the
    // root of n is the double's 53-bit significand M times 2^11, within 2^12.6 (a relative error
    // of 1.5 * 2^-52). R = 2^113 / root, to 2^-49, from the same double.
    const auto x = static_cast<double>(static_cast<std::int64_t>(significand >> (12 - halve)));
    const double root0 = std::sqrt(x);
    constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
    std::uint64_t root = ((std::bit_cast<std::uint64_t>(root0) & kFraction) | (kFraction + 1)) << 11;
    constexpr double kReciprocalScale[] = {0x1p75, 0x1p76};  // by halve: a load, not a branch
    const auto reciprocal = static_cast<std::int64_t>(kReciprocalScale[halve] / root0);

    // One Newton step, root + (n - root^2) / (2 root): it overshoots the exact root by less than
    // 2^-38, and taken as (n - root^2) / 2^18 * R / 2^96 (|n - root^2| < 2^78) it is good to
    // 2^-35. Its floor is the root's floor but for operands within 2^-34 of an integer root,
    // which the exact checks below settle.
    const auto excess = static_cast<Int128>(n - static_cast<Uint128>(root) * root);
    const Int128 step = static_cast<Int128>(static_cast<std::int64_t>(excess >> 18)) * reciprocal;
    root += static_cast<std::uint64_t>(static_cast<std::int64_t>(step >> 96));

    Uint128 square = static_cast<Uint128>(root) * root;
    while (square > n) [[unlikely]] {
        --root;
        square = static_cast<Uint128>(root) * root;
    }
    while (n - square > 2 * static_cast<Uint128>(root)) [[unlikely]] {
        ++root;
        square = static_cast<Uint128>(root) * root;
    }
    return {root, n - square};
}

}  // namespace

Extended extSquareRoot(Context& context, Extended value) {
    const Class valueClass = classify(value);
    if (valueClass == Class::Unsupported) return x87::invalid(context);
    if (isNaNClass(valueClass)) return x87::propagateNaN(context, value);
    if (valueClass == Class::Zero) return value;
    // Negative operands are invalid before the denormal flag is looked at.
    if (value.sign()) return x87::invalid(context);
    if (valueClass == Class::Infinity) return value;
    x87::noteDenormals(context, valueClass);

    const Unpacked a = unpack(value);
    const std::int32_t unbiased = a.exponent - kBias;
    const auto [root, rest] = integerSquareRoot(a.significand, (unbiased & 1) == 0 ? 1 : 0);
    // rest <= 2 * root. The exact root lies above root + 1/2 exactly when rest > root, and never
    // on it: the bits below the root stand for the tail (half and more, or less, or nothing).
    // Without branches (where the root falls is as good as random): rest < 2^65, so it exceeds
    // root when its high part is set or its low part is larger.
    const std::uint64_t restHigh = high(rest);
    const std::uint64_t restLow = low(rest);
    const std::uint64_t above = restHigh | static_cast<std::uint64_t>(restLow > root);
    const auto inexact = static_cast<std::uint64_t>((restHigh | restLow) != 0);
    const std::uint64_t extra = (above << 63) | (inexact << 62);
    return roundPack(context, false, (unbiased >> 1) + kBias, root, extra, context.precision());
}

}  // namespace rootfind::arith::soft
