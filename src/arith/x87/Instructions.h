#pragma once
// The x87 instructions the unit uses, one inline-assembly block each. The blocks are volatile
// and take their operands from memory, so the compiler can neither evaluate them itself, nor
// merge two identical ones, nor move them across a control-word load; each reads the status
// word right after its instruction. Built only with ROOTFIND_X87 (x86-64, GCC or Clang).
//
// Every block leaves the register stack as it found it. The coprocessor runs with all six
// exceptions masked, so nothing traps; the caller judges the flags.

#include <compare>
#include <cstdint>

#include "arith/Extended.h"

#if !defined(ROOTFIND_X87)
#error "arith/x87/Instructions.h is for builds with the x87 backend"
#endif

static_assert(sizeof(rootfind::arith::Extended) >= 10, "fldt/fstpt read and write ten bytes");

namespace rootfind::arith::x87 {

// The result of one instruction and the status word read after it.
struct Result {
    Extended value;
    std::uint16_t status;
};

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
    inline Result name(Extended left, Extended right) {                                            \
        Result r;                                                                                  \
        asm volatile("fldt %[b]\n\tfldt %[a]\n\t" instruction "\n\tfstpt %[z]\n\tfnstsw %[s]"      \
                     : [z] "=m"(r.value), [s] "=a"(r.status)                                      \
                     : [a] "m"(left), [b] "m"(right)                                              \
                     : "st", "st(1)");                                                            \
        return r;                                                                                  \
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
    inline Result name(Extended value) {                                                           \
        Result r;                                                                                  \
        asm volatile("fldt %[a]\n\t" instruction "\n\tfstpt %[z]\n\tfnstsw %[s]"                   \
                     : [z] "=m"(r.value), [s] "=a"(r.status)                                      \
                     : [a] "m"(value)                                                             \
                     : "st");                                                                     \
        return r;                                                                                  \
    }
ROOTFIND_X87_UNARY(squareRoot, "fsqrt")
ROOTFIND_X87_UNARY(exp2Minus1, "f2xm1")
ROOTFIND_X87_UNARY(roundToInteger, "frndint")
#undef ROOTFIND_X87_UNARY

// The exact loads: the source in its own format, widened on the way into the register.
#define ROOTFIND_X87_LOAD(name, Source, instruction)                                               \
    inline Result name(Source source) {                                                            \
        Result r;                                                                                  \
        asm volatile(instruction " %[a]\n\tfstpt %[z]\n\tfnstsw %[s]"                              \
                     : [z] "=m"(r.value), [s] "=a"(r.status)                                      \
                     : [a] "m"(source)                                                            \
                     : "st");                                                                     \
        return r;                                                                                  \
    }
ROOTFIND_X87_LOAD(loadSingle, std::uint32_t, "flds")
ROOTFIND_X87_LOAD(loadDouble, std::uint64_t, "fldl")
ROOTFIND_X87_LOAD(loadInteger, std::int64_t, "fildll")
#undef ROOTFIND_X87_LOAD

struct DoubleResult {
    std::uint64_t bits;
    std::uint16_t status;
};
inline DoubleResult storeDouble(Extended value) {
    DoubleResult r;
    asm volatile("fldt %[a]\n\tfstpl %[z]\n\tfnstsw %[s]" : [z] "=m"(r.bits), [s] "=a"(r.status) : [a] "m"(value) : "st");
    return r;
}

struct CompareResult {
    std::partial_ordering order;
    std::uint16_t status;
};
// fcomip: unordered operands (NaNs included) raise invalid.
inline CompareResult compare(Extended left, Extended right) {
    bool unordered;
    bool below;
    bool equal;
    std::uint16_t status;
    asm volatile("fldt %[b]\n\tfldt %[a]\n\tfcomip %%st(1), %%st\n\tfstp %%st(0)\n\tfnstsw %[s]"
                 : "=@ccp"(unordered), "=@ccb"(below), "=@ccz"(equal), [s] "=a"(status)
                 : [a] "m"(left), [b] "m"(right)
                 : "st", "st(1)");
    if (unordered) return {std::partial_ordering::unordered, status};
    if (equal) return {std::partial_ordering::equivalent, status};
    return {below ? std::partial_ordering::less : std::partial_ordering::greater, status};
}

}  // namespace rootfind::arith::x87
