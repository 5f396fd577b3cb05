#pragma once
// The one body behind singleToExt and doubleToExt: an IEEE-754 binary format widened exactly
// into the extended format.

#include <bit>
#include <cstdint>

#include "arith/Extended.h"
#include "arith/Flags.h"
#include "arith/soft/Context.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft::detail {

// bits holds the narrower value in its low 1 + kExponentBits + kFractionBits bits. Infinities
// and zeros keep their sign; a NaN comes back quieted (invalid if it signalled); a denormal
// raises the denormal flag and becomes a normal extended value of the same magnitude.
template <int kExponentBits, int kFractionBits>
Extended widen(Context& context, std::uint64_t bits) {
    constexpr std::uint32_t kExponentMask = (1U << kExponentBits) - 1;
    constexpr std::int32_t kNarrowBias = (1 << (kExponentBits - 1)) - 1;
    constexpr int kAlign = 63 - kFractionBits;  // the fraction's shift to below the integer bit

    const bool sign = ((bits >> (kExponentBits + kFractionBits)) & 1U) != 0;
    const auto exponent = static_cast<std::uint32_t>((bits >> kFractionBits) & kExponentMask);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << kFractionBits) - 1);
    if (exponent == kExponentMask) {
        if (fraction == 0) return infinity(sign);
        return x87::propagateNaN(context, pack(sign, Extended::kMaxExponent, kIntegerBit | (fraction << kAlign)));
    }
    if (exponent == 0) {
        if (fraction == 0) return zero(sign);
        context.raise(flag::kDenormal);
        // fraction * 2^(1 - kNarrowBias - kFractionBits), its top bit moved up to bit 63.
        const int shift = std::countl_zero(fraction);
        return pack(sign, static_cast<std::uint32_t>(kBias - (kNarrowBias - 1) - kFractionBits + 63 - shift),
                    fraction << shift);
    }
    return pack(sign, exponent + static_cast<std::uint32_t>(kBias - kNarrowBias), kIntegerBit | (fraction << kAlign));
}

}  // namespace rootfind::arith::soft::detail
