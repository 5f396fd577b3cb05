#include "arith/soft/Soft.h"
#include "arith/soft/detail/AddSub.h"

namespace rootfind::arith::soft {

Extended extSubtract(Context& context, Extended left, Extended right) {
    return detail::addOrSubtract(context, left, right, true);
}

}  // namespace rootfind::arith::soft
