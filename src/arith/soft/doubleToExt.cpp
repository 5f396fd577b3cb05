#include <bit>

#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

Extended doubleToExt(Context& context, std::uint64_t bits) {
    const bool sign = (bits >> 63) != 0;
    const auto exponent = static_cast<std::uint32_t>((bits >> 52) & 0x7FFU);
    const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFULL;
    if (exponent == 0x7FF) {
        if (fraction == 0) return infinity(sign);
        return x87::propagateNaN(context, pack(sign, Extended::kMaxExponent, kIntegerBit | (fraction << 11)));
    }
    if (exponent == 0) {
        if (fraction == 0) return zero(sign);
        context.raise(flag::kDenormal);
        const int shift = std::countl_zero(fraction);
        return pack(sign, static_cast<std::uint32_t>(kBias - 1022 - 52 + 63 - shift), fraction << shift);
    }
    return pack(sign, exponent + (Extended::kBias - 1023U), kIntegerBit | (fraction << 11));
}

}  // namespace rootfind::arith::soft
