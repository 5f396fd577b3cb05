#include <cmath>

#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

namespace {

// floor(sqrt(n)) for 2^126 <= n < 2^128: a double's estimate, one correction step taken in
// doubles too (the step is small), then exact fix-ups.
std::uint64_t integerSquareRoot(Uint128 n) {
    const double estimate = std::sqrt(static_cast<double>(n));
    std::uint64_t root = estimate >= 0x1p64 ? ~0ULL : static_cast<std::uint64_t>(estimate);
    const auto excess = static_cast<Int128>(n - static_cast<Uint128>(root) * root);
    root = static_cast<std::uint64_t>(static_cast<Int128>(root) +
                                      static_cast<Int128>(static_cast<double>(excess) / (2.0 * static_cast<double>(root))));
    while (static_cast<Uint128>(root) * root > n) --root;
    while (root != ~0ULL && static_cast<Uint128>(root + 1) * (root + 1) <= n) ++root;
    return root;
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
    const Uint128 n = join(a.significand, 0) >> ((unbiased & 1) == 0 ? 1 : 0);
    const std::uint64_t root = integerSquareRoot(n);
    const Uint128 rest = n - static_cast<Uint128>(root) * root;
    // rest <= 2 * root. The exact root lies above root + 1/2 exactly when rest > root, and never on it.
    std::uint64_t extra = 0;
    if (rest > root) {
        extra = 0xC000000000000000ULL;
    } else if (rest != 0) {
        extra = 0x4000000000000000ULL;
    }
    return roundPack(context, false, (unbiased >> 1) + kBias, root, extra, context.precision());
}

}  // namespace rootfind::arith::soft
