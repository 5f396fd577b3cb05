#include "arith/soft/Soft.h"
#include "arith/soft/detail/AddSub.h"

namespace rootfind::arith::soft {

Extended extAdd(Context& context, Extended left, Extended right) {
    return detail::addOrSubtract(context, left, right, false);
}

}  // namespace rootfind::arith::soft
