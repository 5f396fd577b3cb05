#include <bit>

#include "arith/soft/Soft.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

Extended integerToExt(std::int64_t value) {
    if (value == 0) return zero(false);
    const bool sign = value < 0;
    // The magnitude in unsigned arithmetic, so that the most negative value needs no special case.
    const std::uint64_t magnitude = sign ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const int shift = std::countl_zero(magnitude);
    return pack(sign, static_cast<std::uint32_t>(kBias + 63 - shift), magnitude << shift);
}

}  // namespace rootfind::arith::soft
