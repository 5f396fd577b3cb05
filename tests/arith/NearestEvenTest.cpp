// The inline rounding to nearest of a run of products and its store to double, against the
// unit's own multiply and storeDouble under the system's control word (precision 64 bits,
// rounding to nearest), on each backend.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "../common/Backends.h"
#include "arith/soft/NearestEven.h"

namespace rootfind::arith {
namespace {

using soft::PositiveNormal;

class NearestEven : public test::OnEachBackend {};

constexpr std::uint64_t kIntegerBit = 0x8000000000000000ULL;

// A positive normal value with the given significand and unbiased exponent.
constexpr Extended positive(std::uint64_t significand, int exponent) {
    return {significand | kIntegerBit, static_cast<std::uint16_t>(exponent + Extended::kBias)};
}

TEST_P(NearestEven, ProductsAreTheUnitsProducts) {
    struct Case {
        const char* what;
        Extended left;
        Extended right;
    };
    // 1.5 x an odd significand leaves exactly half a unit: ties, to the even neighbour.
    const Case cases[] = {
        {"exact", positive(kIntegerBit, 3), positive(kIntegerBit, -7)},
        {"tie, rounds down to even", positive(0xC000000000000000ULL, 0), positive(0x8000000000000001ULL, 0)},
        {"tie, rounds up to even", positive(0xC000000000000000ULL, 0), positive(0x8000000000000003ULL, 0)},
        {"carry into the next binade", positive(~0ULL, 0), positive(~0ULL, 0)},
        {"product below 2", positive(0x8000000000000001ULL, 100), positive(0x8000000000000001ULL, -200)},
        {"product of 2 or more", positive(0xF000000000000000ULL, -1000), positive(0xF000000000000001ULL, 1000)},
    };
    for (const Case& c : cases) {
        const Extended expected = unit.multiply(c.left, c.right);
        const Extended product = soft::multiplyToNearest(PositiveNormal::of(c.left), PositiveNormal::of(c.right)).packed();
        EXPECT_EQ(product, expected) << c.what;
    }

    std::mt19937_64 random(14);
    std::uniform_int_distribution<int> exponents(-8000, 8000);
    for (int i = 0; i < 200000; ++i) {
        const Extended left = positive(random(), exponents(random));
        // Every other pair with a short right significand, so that many products are exact.
        const Extended right = positive(i % 2 == 0 ? random() : random() << 40, exponents(random));
        const Extended product = soft::multiplyToNearest(PositiveNormal::of(left), PositiveNormal::of(right)).packed();
        ASSERT_EQ(product, unit.multiply(left, right)) << "pair " << i;
    }
}

TEST_P(NearestEven, DoublesAreTheUnitsStores) {
    struct Case {
        const char* what;
        Extended value;
    };
    const Case cases[] = {
        {"exact", positive(0x8000000000000800ULL, 0)},
        {"tie, stays even", positive(0x8000000000000400ULL, 5)},
        {"tie, rounds up to even", positive(0x8000000000000C00ULL, 5)},
        {"just above a tie", positive(0x8000000000000401ULL, -5)},
        {"carry into the next binade", positive(~0ULL, 10)},
        {"smallest normal double", positive(kIntegerBit, -1022)},
        {"largest binade", positive(0xFFFFFFFFFFFFF3FFULL, 1022)},
    };
    for (const Case& c : cases) {
        const PositiveNormal value = PositiveNormal::of(c.value);
        ASSERT_TRUE(soft::hasNormalDouble(value)) << c.what;
        EXPECT_EQ(soft::doubleToNearest(value), unit.storeDouble(c.value)) << c.what;
    }

    std::mt19937_64 random(1014);
    std::uniform_int_distribution<int> exponents(-1022, 1022);
    for (int i = 0; i < 200000; ++i) {
        // Every fourth value with a tie or a carry in its last 11 bits.
        std::uint64_t significand = random();
        if (i % 4 == 1) significand = (significand & ~0x7FFULL) | 0x400;
        if (i % 4 == 3) significand |= 0x7FF;
        const Extended value = positive(significand, exponents(random));
        ASSERT_EQ(soft::doubleToNearest(PositiveNormal::of(value)), unit.storeDouble(value)) << "value " << i;
    }
}

TEST(NearestEvenRange, NormalDoublesEndBelowTheBinadeOfInfinity) {
    EXPECT_TRUE(soft::hasNormalDouble(PositiveNormal::of(positive(kIntegerBit, -1022))));
    EXPECT_FALSE(soft::hasNormalDouble(PositiveNormal::of(positive(~0ULL, -1023))));
    EXPECT_TRUE(soft::hasNormalDouble(PositiveNormal::of(positive(~0ULL, 1022))));
    EXPECT_FALSE(soft::hasNormalDouble(PositiveNormal::of(positive(kIntegerBit, 1023))));
    EXPECT_EQ(PositiveNormal::ofInteger(1).packed(), positive(kIntegerBit, 0));
    EXPECT_EQ(PositiveNormal::ofInteger(999'999'999'999'999'999ULL).packed(), positive(0xDE0B6B3A763FFFF0ULL, 59));
}

INSTANTIATE_TEST_SUITE_P(Backends, NearestEven, testing::ValuesIn(test::availableBackends()), test::backendTestName);

}  // namespace
}  // namespace rootfind::arith
