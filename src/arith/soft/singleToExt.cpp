#include <bit>

#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

Extended singleToExt(Context& context, std::uint32_t bits) {
    const bool sign = (bits >> 31) != 0;
    const std::uint32_t exponent = (bits >> 23) & 0xFFU;
    const std::uint64_t fraction = bits & 0x7FFFFFU;
    if (exponent == 0xFF) {
        if (fraction == 0) return infinity(sign);
        return x87::propagateNaN(context, pack(sign, Extended::kMaxExponent, kIntegerBit | (fraction << 40)));
    }
    if (exponent == 0) {
        if (fraction == 0) return zero(sign);
        context.raise(flag::kDenormal);
        // A denormal single becomes a normal extended of the same value.
        const int shift = std::countl_zero(fraction) ;
        return pack(sign, static_cast<std::uint32_t>(kBias - 126 - 23 + 63 - shift), fraction << shift);
    }
    return pack(sign, exponent + (Extended::kBias - 127U), kIntegerBit | (fraction << 40));
}

}  // namespace rootfind::arith::soft
