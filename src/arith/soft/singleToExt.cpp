/*
 * Widens single-precision bits to extended, with 8 exponent and 23 fraction bits.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/detail/Widen.h"

namespace rootfind::arith::soft {

Extended singleToExt(Context& context, std::uint32_t bits) { return detail::widen<8, 23>(context, bits); }

}  // namespace rootfind::arith::soft
