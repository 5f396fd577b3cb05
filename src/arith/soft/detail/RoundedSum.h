#pragma once
// The one body behind extAdd and extSubtract: the sum of two operands, rounded once.

#include "arith/Extended.h"
#include "arith/soft/Context.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft::detail {

// left + right, or left - right when subtract is set (the right operand's sign flipped first).
Extended roundedSum(Context& context, Extended left, Extended right, bool subtract);

}  // namespace rootfind::arith::soft::detail
