/*
 * Widens a double's bits exactly, as 11 exponent and 52 fraction bits.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/detail/Widen.h"

namespace rootfind::arith::soft {

Extended doubleToExt(Context& context, std::uint64_t bits) { return detail::widen<11, 52>(context, bits); }

}  // namespace rootfind::arith::soft
