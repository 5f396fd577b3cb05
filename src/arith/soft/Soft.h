#pragma once
// The software model of the x87 unit: one function per instruction, bit for bit the coprocessor's
// results and flags (the masked responses: every exception behaves as if masked, and the caller
// decides afterwards what is fatal). Each function raises its flags in the Context it is given.
//
// Operand classes as the x87 sees them: unnormals, pseudo-infinities and pseudo-NaNs are
// unsupported and make any operation invalid (indefinite result) before a NaN operand is looked
// at; pseudo-denormals count as denormals. A denormal operand raises the denormal flag.

#include <compare>
#include <cstdint>

#include "arith/Extended.h"
#include "arith/soft/Context.h"

namespace rootfind::arith::soft {

// fadd, fsub, fmul, fdiv, fsqrt: rounded once by the control word's precision and rounding.
Extended extAdd(Context& context, Extended left, Extended right);
Extended extSubtract(Context& context, Extended left, Extended right);
Extended extMultiply(Context& context, Extended left, Extended right);
Extended extDivide(Context& context, Extended dividend, Extended divisor);
Extended extSquareRoot(Context& context, Extended value);

// fyl2x: y * log2(x), rounded once to 64 bits by the rounding control.
Extended extYLog2X(Context& context, Extended y, Extended x);
// f2xm1: 2^x - 1 for -1 <= x <= 1, rounded once to 64 bits; exact for x = 0.
Extended extExp2Minus1(Context& context, Extended x);
// frndint: x rounded to an integer by the rounding control.
Extended extRoundToInteger(Context& context, Extended value);
// fscale: value * 2^trunc(scale), rounded to 64 bits where it leaves the range.
Extended extScale(Context& context, Extended value, Extended scale);
// fcom: exact; unordered operands raise invalid.
std::partial_ordering extCompare(Context& context, Extended left, Extended right);

// fld m32, fld m64, fild m64: exact.
Extended singleToExt(Context& context, std::uint32_t bits);
Extended doubleToExt(Context& context, std::uint64_t bits);
Extended integerToExt(std::int64_t value);
// fst m64: rounded by the rounding control.
std::uint64_t extToDouble(Context& context, Extended value);

}  // namespace rootfind::arith::soft
