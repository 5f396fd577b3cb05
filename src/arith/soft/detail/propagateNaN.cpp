/*
 * Picks the NaN an operation returns, raising invalid if an operand signals and quieting the
 * result. The two-operand form expects at least one NaN, since with none it would return a
 * quieted.
 */
#include "arith/soft/X87Choices.h"

namespace rootfind::arith::soft::x87 {

using detail::Class;
using detail::classify;

Extended propagateNaN(Context& context, Extended a) {
    if (classify(a) == Class::SignalingNaN) context.raise(flag::kInvalid);
    return quieted(a);
}

Extended propagateNaN(Context& context, Extended a, Extended b) {
    const Class classA = classify(a);
    const Class classB = classify(b);
    if (classA == Class::SignalingNaN || classB == Class::SignalingNaN) context.raise(flag::kInvalid);
    if (!detail::isNaNClass(classB)) return quieted(a);
    if (!detail::isNaNClass(classA)) return quieted(b);
    // A quiet NaN beats a signalling one; then the larger significand wins, and on equal
    // significands the positive operand.
    if (classA != classB) return quieted(classA == Class::QuietNaN ? a : b);
    const std::uint64_t magnitudeA = a.significand & ~detail::kQuietBit;
    const std::uint64_t magnitudeB = b.significand & ~detail::kQuietBit;
    if (magnitudeA != magnitudeB) return quieted(magnitudeA > magnitudeB ? a : b);
    return quieted(b.sign() ? a : b);
}

}  // namespace rootfind::arith::soft::x87
