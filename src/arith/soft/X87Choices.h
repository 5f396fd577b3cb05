#pragma once
// Every choice in which the x87 differs from another IEEE-754 implementation of the same format,
// in one place (Intel SDM vol. 1, 4.8.3 and 8.5; measured on the coprocessor where the manual is
// silent).

#include <cstdint>

#include "arith/Extended.h"
#include "arith/Flags.h"
#include "arith/soft/Context.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::soft::x87 {

// Tininess is detected after rounding, and underflow is raised only for a tiny inexact result.
inline constexpr bool kTininessAfterRounding = true;

// An invalid operation on non-NaN operands returns the indefinite NaN.
inline Extended invalid(Context& context) {
    context.raise(flag::kInvalid);
    return kIndefinite;
}

// An unsupported encoding makes the operation invalid, even beside a NaN.
inline bool anyUnsupported(detail::Class a, detail::Class b) {
    return a == detail::Class::Unsupported || b == detail::Class::Unsupported;
}

constexpr Extended quieted(Extended nan) { return {nan.significand | detail::kQuietBit, nan.signExponent}; }

// One NaN operand comes back quieted (invalid if it signalled). Of two, the quiet one wins over
// a signalling one; of two of the same kind, the larger significand, and for equal significands
// the positive one.
Extended propagateNaN(Context& context, Extended a, Extended b);
Extended propagateNaN(Context& context, Extended a);

// The denormal-operand flag: raised by an arithmetic operation whose operand is denormal, once
// NaN operands and unsupported encodings have been dealt with.
inline void noteDenormals(Context& context, detail::Class a, detail::Class b = detail::Class::Zero) {
    if (a == detail::Class::Denormal || b == detail::Class::Denormal) context.raise(flag::kDenormal);
}

// The NaN a store to a double gives for an unsupported encoding.
inline constexpr std::uint64_t kDoubleIndefinite = 0xFFF8000000000000ULL;

}  // namespace rootfind::arith::soft::x87
