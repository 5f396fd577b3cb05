/*
 * Orders two extended values by sign first and then by an unsigned magnitude key. NaNs and
 * unsupported encodings leave early as unordered.
 */
#include "arith/soft/Soft.h"
#include "arith/soft/X87Choices.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft {

using namespace detail;

std::partial_ordering extCompare(Context& context, Extended left, Extended right) {
    const Class classLeft = classify(left);
    const Class classRight = classify(right);
    if (x87::anyUnsupported(classLeft, classRight) || isNaNClass(classLeft) || isNaNClass(classRight)) {
        // Quiet NaNs raise invalid here too, and the return comes before any denormal is noted.
        context.raise(flag::kInvalid);
        return std::partial_ordering::unordered;
    }
    x87::noteDenormals(context, classLeft, classRight);
    if (classLeft == Class::Zero && classRight == Class::Zero) return std::partial_ordering::equivalent;

    // Magnitudes in one order-preserving key: infinity above every finite value, zero below.
    const auto key = [](Extended value, Class valueClass) -> Uint128 {
        if (valueClass == Class::Zero) return 0;
        if (valueClass == Class::Infinity) return ~static_cast<Uint128>(0);
        const Unpacked a = unpack(value);
        // The offset keeps the exponents of normalized denormals from going negative, which would
        // sort them on top as unsigned: the smallest, -62, becomes 2.
        return join(static_cast<std::uint64_t>(std::int64_t{a.exponent} + 64), a.significand);
    };
    const Uint128 magnitudeLeft = key(left, classLeft);
    const Uint128 magnitudeRight = key(right, classRight);
    // Zero counts as positive whatever its sign, so -0 against 1 falls through to the magnitudes
    // and gives less.
    const auto signed_ = [](bool negative, Uint128 magnitude) { return negative && magnitude != 0 ? -1 : 1; };
    const int signLeft = signed_(left.sign(), magnitudeLeft);
    const int signRight = signed_(right.sign(), magnitudeRight);
    if (signLeft != signRight) return signLeft < signRight ? std::partial_ordering::less : std::partial_ordering::greater;
    if (magnitudeLeft == magnitudeRight) return std::partial_ordering::equivalent;
    const bool leftLarger = magnitudeLeft > magnitudeRight;
    // Among negatives the larger magnitude is the lesser value: for -3 against -2, leftLarger is
    // true and signLeft is -1, so the result is less.
    return (leftLarger == (signLeft > 0)) ? std::partial_ordering::greater : std::partial_ordering::less;
}

}  // namespace rootfind::arith::soft
