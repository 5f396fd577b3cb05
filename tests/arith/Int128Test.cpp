// The 128-bit integers built from 64-bit halves, for targets whose compiler has none of its own.
// This file always builds that form. Where the compiler has built-in 128-bit integers, every
// operation is checked against them on random operands with edge cases mixed in; everywhere, a
// table of worked cases checks the results in hexadecimal.

#define ROOTFIND_PORTABLE_INT128 1
#include "arith/Int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>

namespace rootfind::arith {
namespace {

// Both sides of a worked case are compared as this fixed 32-digit text, so a failed check shows
// the two values in full. The highest nibble comes first: 10 gives thirty-one zeros and an A.
std::string hex(Uint128 v) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The counter must be signed: it ends the loop by reaching -4, and an unsigned one would wrap
    // and never stop.
    for (int shift = 124; shift >= 0; shift -= 4) text += kDigits[static_cast<unsigned>(v >> shift) & 15U];
    return text;
}
// Going through Uint128 keeps the bit pattern, so -1 prints as 32 F's rather than with a minus
// sign.
std::string hex(Int128 v) { return hex(Uint128{v}); }

Uint128 bits(std::uint64_t high, std::uint64_t low) { return Uint128::fromBits(high, low); }
Int128 signedBits(std::uint64_t high, std::uint64_t low) { return Int128::fromBits(high, low); }

constexpr std::uint64_t kAll = ~std::uint64_t{0};
// As a high half this is the sign bit, which makes signedBits(kTop, 0) equal to -2^127; as a low
// half it is plain 2^63.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

TEST(Int128, WorkedCases) {
    struct Case {
        const char* what;
        Uint128 result;
        Uint128 expected;
    };
    // The expected halves come from arithmetic on paper. The cross-term product is (2^65 - 1) * 3
    // = 6 * 2^64 - 3, that is 5 in the high half and 2^64 - 3 in the low one, and the quotient
    // case divides the same number back.
    const Case cases[] = {
        {"carry into the high half", bits(0, kAll) + 1, bits(1, 0)},
        {"borrow from the high half", bits(1, 0) - 1, bits(0, kAll)},
        {"wraps at 2^128", bits(kAll, kAll) + 1, 0},
        {"full 64 x 64 product", Uint128{kAll} * kAll, bits(kAll - 1, 1)},
        {"product of the halves' cross terms", bits(1, kAll) * bits(0, 3), bits(5, kAll - 2)},
        {"product wraps", bits(kTop, 0) * 2, 0},
        {"quotient across the halves", bits(5, kAll - 2) / 3, bits(1, kAll)},
        {"remainder", (bits(5, kAll - 2) + 2) % 3, 2},
        {"quotient by a 128-bit divisor", bits(kAll, kAll) / bits(1, 0), bits(0, kAll)},
        {"left shift across the halves", Uint128{3} << 63, bits(1, kTop)},
        {"left shift by 64", Uint128{kAll} << 64, bits(kAll, 0)},
        {"left shift by 127", Uint128{1} << 127, bits(kTop, 0)},
        {"right shift across the halves", bits(1, 0) >> 1, bits(0, kTop)},
        {"right shift by 64", bits(7, 1) >> 64, 7},
        {"right shift by 100", bits(kTop, 0) >> 100, std::uint64_t{1} << 27},
        {"complement", ~Uint128{0}, bits(kAll, kAll)},
        {"negation", -Uint128{1}, bits(kAll, kAll)},
        {"and, or, xor", (bits(12, 10) & bits(10, 12)) | (bits(1, 1) ^ bits(3, 0)), bits(10, 9)},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(c.result), hex(c.expected)) << c.what;
}

TEST(Int128, SignedCasesFollowTwosComplement) {
    struct Case {
        const char* what;
        Int128 result;
        Int128 expected;
    };
    // Negative expectations are two's complement halves. The negative product is -3 * (2^64 - 1) =
    // -3 * 2^64 + 3, so the high half holds -3, written kAll - 2, and the low half holds 3.
    const Case cases[] = {
        {"minus one from an integer", Int128{-1}, signedBits(kAll, kAll)},
        {"arithmetic right shift", signedBits(kTop, 0) >> 64, signedBits(kAll, kTop)},
        {"arithmetic right shift by 127", signedBits(kTop, 0) >> 127, -1},
        {"arithmetic right shift by 70", Int128{-128} >> 70, -1},
        {"right shift of a positive value", signedBits(0x4000000000000000ULL, 0) >> 126, 1},
        {"quotient truncates toward zero", Int128{-7} / 2, -3},
        {"remainder takes the dividend's sign", Int128{-7} % 2, -1},
        {"negative divisor", Int128{7} / -2, -3},
        {"negative product", Int128{-3} * Int128{kAll}, signedBits(kAll - 2, 3)},
        {"from a double, truncated", Int128{-0x1p70 - 0x1p20 - 0.5}, -(Int128{1} << 70) - (Int128{1} << 20)},
        {"from a small double", Int128{2.75}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(c.result), hex(c.expected)) << c.what;

    EXPECT_LT(Int128{-1}, Int128{0});
    EXPECT_LT(signedBits(kTop, 0), signedBits(kAll, kAll));
    // The same top bit that makes a signed value the smallest puts an unsigned one above 2^127 -
    // 1, so the two types must order these patterns in opposite ways.
    EXPECT_GT(Uint128{signedBits(kTop, 0)}, Uint128{signedBits(0x7FFFFFFFFFFFFFFFULL, kAll)});
    EXPECT_EQ(static_cast<double>(Int128{-3} << 80), -0x3p80);
    EXPECT_EQ(static_cast<double>(bits(1, 0)), 0x1p64);
    EXPECT_EQ(static_cast<std::uint64_t>(bits(5, 9)), 9U);
    EXPECT_EQ(static_cast<std::int32_t>(Int128{-5}), -5);
    // The low half is zero here, so the conversion has to look at both halves.
    EXPECT_TRUE(static_cast<bool>(bits(1, 0)));
    EXPECT_FALSE(static_cast<bool>(Uint128{0}));
}

TEST(Int128, ConstantExpressions) {
    // 104 ones fill the low half and leave 40 ones, ten F digits, in the high half. Being
    // constexpr, the shift and the subtraction must work at compile time, or the file doesn't
    // build.
    constexpr Uint128 kMask = (Uint128{1} << 104) - 1;
    static_assert(static_cast<std::uint64_t>(kMask >> 64) == 0xFFFFFFFFFFULL);
    static_assert(static_cast<std::uint64_t>(kMask) == kAll);
    static_assert((Uint128{kAll} * kAll) / kAll == kAll);
    static_assert(Int128{-5} < 3);
}

#if defined(__SIZEOF_INT128__)
// __extension__ keeps pedantic builds from warning about a type outside standard C++.
__extension__ using BuiltinUnsigned = unsigned __int128;
__extension__ using BuiltinSigned = __int128;

// Pairs of 64-bit integers can be compared and printed by the test library, and the comparison
// doesn't depend on the tested type's own ==.
std::pair<std::uint64_t, std::uint64_t> halves(Uint128 v) { return {v.highBits(), v.lowBits()}; }
std::pair<std::uint64_t, std::uint64_t> halves(Int128 v) { return {v.highBits(), v.lowBits()}; }

Uint128 portable(BuiltinUnsigned v) { return bits(static_cast<std::uint64_t>(v >> 64), static_cast<std::uint64_t>(v)); }
// The detour through the unsigned type carries the sign over as plain bits.
Int128 portable(BuiltinSigned v) { return Int128{portable(static_cast<BuiltinUnsigned>(v))}; }

// Random halves, with a share of the edges where carries and signs turn: 0, 1, all ones, the
// top bit alone and the values next to them.
BuiltinUnsigned operand(std::mt19937_64& random) {
    static constexpr std::uint64_t kEdges[] = {0, 1, 2, kAll, kAll - 1, kTop, kTop - 1, kTop + 1, 0xFFFFFFFFULL, 0x100000000ULL};
    // About a quarter of the halves are edges, a quarter are shortened and the rest are uniform.
    const auto half = [&random]() {
        const std::uint64_t r = random();
        // The index skips the bits that chose this branch. With r a multiple of 4, r % 10 would be
        // even and half of the edges would never be picked.
        if (r % 4 == 0) return kEdges[(r >> 8) % std::size(kEdges)];
        if (r % 4 == 1) return r >> ((r >> 8) % 64);  // small values too
        return random();
    };
    // Drawn in a statement of its own because the operands of | have no fixed order of evaluation;
    // the sequence for a seed would otherwise depend on the compiler.
    const std::uint64_t high = half();
    return (static_cast<BuiltinUnsigned>(high) << 64) | half();
}

TEST(Int128, EveryOperationAgreesWithTheBuiltInType) {
    // The fixed seed makes a failing iteration come back on the next run.
    std::mt19937_64 random(128);
    for (int i = 0; i < 200000; ++i) {
        const BuiltinUnsigned a = operand(random);
        const BuiltinUnsigned b = operand(random);
        // Limited to 0..127, since shifting the built-in type by its full width is undefined.
        const unsigned shift = static_cast<unsigned>(random() % 128);
        const Uint128 pa = portable(a);
        const Uint128 pb = portable(b);
        const auto sa = static_cast<BuiltinSigned>(a);
        const auto sb = static_cast<BuiltinSigned>(b);
        // The signed operands reuse the bits of a and b, so one draw serves both types.
        const Int128 qa = portable(sa);
        const Int128 qb = portable(sb);
        // Built only for a failure's message.
        const auto context = [&] { return "a=" + hex(pa) + " b=" + hex(pb) + " shift=" + std::to_string(shift); };

        ASSERT_EQ(halves(pa + pb), halves(portable(a + b))) << context();
        ASSERT_EQ(halves(pa - pb), halves(portable(a - b))) << context();
        ASSERT_EQ(halves(pa * pb), halves(portable(a * b))) << context();
        ASSERT_EQ(halves(pa << shift), halves(portable(a << shift))) << context();
        ASSERT_EQ(halves(pa >> shift), halves(portable(a >> shift))) << context();
        ASSERT_EQ(halves(qa >> shift), halves(portable(sa >> shift))) << context();
        ASSERT_EQ(pa < pb, a < b) << context();
        ASSERT_EQ(qa < qb, sa < sb) << context();
        ASSERT_EQ(pa == pb, a == b) << context();
        // Signed products wrap as the unsigned ones do (the built-in signed product would overflow).
        ASSERT_EQ(halves(qa * qb), halves(portable(static_cast<BuiltinSigned>(a * b)))) << context();
        // A zero divisor does come up, as 0 is among the edges for both halves, and dividing the
        // built-in type by it is undefined.
        if (b != 0) {
            ASSERT_EQ(halves(pa / pb), halves(portable(a / b))) << context();
            ASSERT_EQ(halves(pa % pb), halves(portable(a % b))) << context();
        }
        // The signed quotient of the most negative value by -1 overflows in both.
        if (sb != 0 && !(sb == -1 && sa == static_cast<BuiltinSigned>(static_cast<BuiltinUnsigned>(1) << 127))) {
            ASSERT_EQ(halves(qa / qb), halves(portable(sa / sb))) << context();
            ASSERT_EQ(halves(qa % qb), halves(portable(sa % sb))) << context();
        }
        // Many operands have more than 53 significant bits, so this compares the rounding as well
        // as the magnitude.
        ASSERT_EQ(static_cast<double>(pa), static_cast<double>(a)) << context();
        ASSERT_EQ(static_cast<double>(qa), static_cast<double>(sa)) << context();
        // The random shift spreads the magnitudes from the full width down to 0 or -1.
        const double d = static_cast<double>(sa >> shift);
        // A value just under 2^127 can round up to 2^127 as a double, and casting that back to the
        // built-in type would be undefined. The strict lower bound also leaves out -2^127 itself.
        if (d > -0x1p127 && d < 0x1p127) {
            ASSERT_EQ(halves(Int128{d}), halves(portable(static_cast<BuiltinSigned>(d)))) << context() << " d=" << d;
        }
    }
}
#endif

}  // namespace
}  // namespace rootfind::arith
