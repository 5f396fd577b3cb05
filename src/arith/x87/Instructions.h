#pragma once
// The x87 instructions the unit uses, one inline-assembly block each. The blocks are volatile
// and take their operands from memory, so the compiler can neither evaluate them itself, nor
// merge two identical ones, nor move them across a control-word load or a status-word read.
// Built only with ROOTFIND_X87 (x86-64, GCC or Clang).
//
// Every block leaves the register stack as it found it. The coprocessor runs with all six
// exceptions masked, so nothing traps; the flags stay standing in the status word (statusWord)
// until clearExceptions, and the caller judges them.
//
// A result is read back from the block's stored image as its 8-byte significand and its 2-byte
// sign and exponent: a wider load of a just-stored 10-byte image cannot be forwarded from the
// store and waits for it to reach the cache, which costs more than the instruction itself.

#include <compare>
#include <cstdint>

#include "arith/Extended.h"

#if !defined(ROOTFIND_X87)
#error "arith/x87/Instructions.h is for builds with the x87 backend"
#endif

static_assert(sizeof(rootfind::arith::Extended) >= 10, "fldt/fstpt read and write ten bytes");

namespace rootfind::arith::x87 {

// The ten bytes fstpt writes, as two fields of their own widths.
struct Image {
    std::uint64_t significand;
    std::uint16_t signExponent;
};
static_assert(sizeof(Image) >= 10);

constexpr Extended fromImage(const Image& image) { return {image.significand, image.signExponent}; }

inline void loadControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }
inline std::uint16_t controlWord() {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}
inline std::uint16_t statusWord() {
    std::uint16_t word;
    asm volatile("fnstsw %0" : "=a"(word));
    return word;
}
inline void clearExceptions() { asm volatile("fnclex"); }
inline void initialize() { asm volatile("fninit"); }

#define ROOTFIND_X87_BINARY(name, instruction)                                                      \
    inline Extended name(const Extended& left, const Extended& right) {                                          \
        Image z;                                                                                   \
        asm volatile("fldt %[b]\n\tfldt %[a]\n\t" instruction "\n\tfstpt %[z]"                     \
                     : [z] "=m"(z)                                                                 \
                     : [a] "m"(left), [b] "m"(right)                                               \
                     : "st", "st(1)");                                                             \
        return fromImage(z);                                                                       \
    }
// st(0) = left, st(1) = right; the p forms compute into st(1) and pop.
ROOTFIND_X87_BINARY(add, "faddp %%st, %%st(1)")
ROOTFIND_X87_BINARY(multiply, "fmulp %%st, %%st(1)")
// In AT&T syntax fsubp/fdivp with these operands compute st(0) - st(1) and st(0) / st(1) (the
// assembler swaps the Intel meanings of the p forms).
ROOTFIND_X87_BINARY(subtract, "fsubp %%st, %%st(1)")
ROOTFIND_X87_BINARY(divide, "fdivp %%st, %%st(1)")
// fyl2x: st(1) * log2(st(0)), so left is x and right is y.
ROOTFIND_X87_BINARY(yLog2X, "fyl2x")
// fscale: st(0) * 2^trunc(st(1)); the scale stays behind and is popped.
ROOTFIND_X87_BINARY(scale, "fscale\n\tfstp %%st(1)")
#undef ROOTFIND_X87_BINARY

#define ROOTFIND_X87_UNARY(name, instruction)                                                      \
    inline Extended name(const Extended& value) {                                                  \
        Image z;                                                                                   \
        asm volatile("fldt %[a]\n\t" instruction "\n\tfstpt %[z]" : [z] "=m"(z) : [a] "m"(value) : "st"); \
        return fromImage(z);                                                                       \
    }
ROOTFIND_X87_UNARY(squareRoot, "fsqrt")
ROOTFIND_X87_UNARY(exp2Minus1, "f2xm1")
ROOTFIND_X87_UNARY(roundToInteger, "frndint")
#undef ROOTFIND_X87_UNARY

// The exact loads: the source in its own format, widened on the way into the register.
#define ROOTFIND_X87_LOAD(name, Source, instruction)                                               \
    inline Extended name(Source source) {                                                          \
        Image z;                                                                                   \
        asm volatile(instruction " %[a]\n\tfstpt %[z]" : [z] "=m"(z) : [a] "m"(source) : "st");    \
        return fromImage(z);                                                                       \
    }
ROOTFIND_X87_LOAD(loadSingle, std::uint32_t, "flds")
ROOTFIND_X87_LOAD(loadDouble, std::uint64_t, "fldl")
ROOTFIND_X87_LOAD(loadInteger, std::int64_t, "fildll")
#undef ROOTFIND_X87_LOAD

inline std::uint64_t storeDouble(const Extended& value) {
    std::uint64_t bits;
    asm volatile("fldt %[a]\n\tfstpl %[z]" : [z] "=m"(bits) : [a] "m"(value) : "st");
    return bits;
}

// fcomip: unordered operands (NaNs included) raise invalid.
inline std::partial_ordering compare(const Extended& left, const Extended& right) {
    bool unordered;
    bool below;
    bool equal;
    asm volatile("fldt %[b]\n\tfldt %[a]\n\tfcomip %%st(1), %%st\n\tfstp %%st(0)"
                 : "=@ccp"(unordered), "=@ccb"(below), "=@ccz"(equal)
                 : [a] "m"(left), [b] "m"(right)
                 : "st", "st(1)");
    if (unordered) return std::partial_ordering::unordered;
    if (equal) return std::partial_ordering::equivalent;
    return below ? std::partial_ordering::less : std::partial_ordering::greater;
}

}  // namespace rootfind::arith::x87
