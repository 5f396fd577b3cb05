/*
 * Adds through the body shared with subtraction; false keeps the right operand's sign.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/detail/RoundedSum.h"

namespace rootfind::arith::soft {

Extended extAdd(Context& context, Extended left, Extended right) {
    return detail::roundedSum(context, left, right, false);
}

}  // namespace rootfind::arith::soft
