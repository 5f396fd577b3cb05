/*
 * Computes left - right through the shared rounded sum, whose last argument selects subtraction.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/detail/RoundedSum.h"

namespace rootfind::arith::soft {

Extended extSubtract(Context& context, Extended left, Extended right) {
    return detail::roundedSum(context, left, right, true);
}

}  // namespace rootfind::arith::soft
