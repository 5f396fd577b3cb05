#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

Extended extMultiply(Context& context, Extended left, Extended right) {
    const Class classLeft = classify(left);
    const Class classRight = classify(right);
    if (x87::anyUnsupported(classLeft, classRight)) return x87::invalid(context);
    if (isNaNClass(classLeft) || isNaNClass(classRight)) return x87::propagateNaN(context, left, right);
    x87::noteDenormals(context, classLeft, classRight);

    const bool sign = left.sign() != right.sign();
    if (classLeft == Class::Infinity || classRight == Class::Infinity) {
        if (classLeft == Class::Zero || classRight == Class::Zero) return x87::invalid(context);
        return infinity(sign);
    }
    if (classLeft == Class::Zero || classRight == Class::Zero) return zero(sign);

    const Unpacked a = unpack(left);
    const Unpacked b = unpack(right);
    Uint128 product = static_cast<Uint128>(a.significand) * b.significand;
    std::int32_t exponent = a.exponent + b.exponent - kBias + 1;
    if (high(product) < kIntegerBit) {
        product <<= 1;
        --exponent;
    }
    return roundPack(context, sign, exponent, high(product), low(product), context.precision());
}

}  // namespace rootfind::arith::soft
