// The square root on both backends against exact integer arithmetic, where a root is hardest to
// get right: operands at and one unit beside exact squares (the root then lies a hair from an
// integer, and an estimate must be settled exactly), both exponent parities, the ends of the
// significand range, and a spread of ordinary operands.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Support.h"
#include "arith/Int128.h"
#include "arith/Unit.h"

namespace rootfind::arith {
namespace {

using arith::Uint128;

// The root of {significand, exponent field} rounded to nearest at 64 bits, checked exactly:
// with u the unbiased exponent, the operand is n * 2^(u - 63 - 64 + halve) for the integer
// n = significand * 2^(64 - halve), halve = 1 for even u; its root is q * 2^((u >> 1) - 63) with
// q the 64-bit result, which must satisfy q^2 - q < n <= q^2 + q (nearest; ties cannot occur),
// and the precision flag is raised exactly when n is not q^2.
void expectCorrectRoot(Unit& unit, std::uint64_t significand, std::uint16_t exponentField) {
    const int unbiased = exponentField - Extended::kBias;
    const int halve = (unbiased & 1) == 0 ? 1 : 0;
    const Uint128 n = (static_cast<Uint128>(significand) << 64) >> halve;
    const Extended operand{significand, exponentField};

    unit.clearStatus();
    const Extended root = unit.squareRoot(operand);
    const int expectedExponent = (unbiased >> 1) + Extended::kBias;
    ASSERT_GE(root.exponent(), expectedExponent) << operand;
    const Uint128 q = static_cast<Uint128>(root.significand) << (root.exponent() - expectedExponent);
    const bool nearest = q * q - q < n && n <= q * q + q;
    EXPECT_TRUE(nearest) << "sqrt " << operand << " gave " << root;
    EXPECT_EQ((unit.status() & flag::kPrecision) != 0, n != q * q) << "sqrt " << operand << " gave " << root;
}

class SquareRoot : public rootfind::test::OnEachBackend {};

TEST_P(SquareRoot, AtAndBesideExactSquares) {
    // Roots r whose squares are whole multiples of 2^64 (r = 2^63 + k * 2^32), so that r^2 / 2^64
    // or r^2 / 2^63 is a significand, then one unit either side of it.
    struct Case {
        std::uint64_t k;
        const char* what;
    };
    const Case cases[] = {
        {0, "2^63, the smallest root"},
        {1, "one step above it"},
        {0x6A09E667, "by 2^63.5, where the parity of the form changes"},
        {0x6A09E668, "just above 2^63.5"},
        {0x7FFFFFFF, "the largest root of the form"},
        {0x12345678, "an ordinary one"},
    };
    std::vector<std::uint64_t> ks;
    for (const Case& c : cases) ks.push_back(c.k);
    std::mt19937_64 random(12);
    for (int i = 0; i < 2000; ++i) ks.push_back(random() >> 33);
    for (const std::uint64_t k : ks) {
        const Uint128 r = (static_cast<Uint128>(1) << 63) + (static_cast<Uint128>(k) << 32);
        const Uint128 square = r * r;
        for (int halve = 0; halve <= 1; ++halve) {
            const auto base = static_cast<std::uint64_t>(square >> (64 - halve));
            // halve 0: an odd unbiased exponent, 1: an even one; a few magnitudes of each.
            for (const int unbiased : {-201 + halve, -1 + halve, 1 + halve, 41 + halve}) {
                for (const std::uint64_t significand : {base - 1, base, base + 1}) {
                    if ((significand >> 63) == 0) continue;  // not a normal significand
                    expectCorrectRoot(unit, significand, static_cast<std::uint16_t>(Extended::kBias + unbiased));
                }
            }
        }
    }
}

TEST_P(SquareRoot, EndsOfTheSignificandAndAnOrdinarySpread) {
    std::vector<std::uint64_t> significands = {0x8000000000000000ULL, 0x8000000000000001ULL, 0xFFFFFFFFFFFFFFFFULL,
                                               0xFFFFFFFFFFFFFFFEULL, 0xB504F333F9DE6484ULL, 0xB504F333F9DE6485ULL};
    std::mt19937_64 random(34);
    for (int i = 0; i < 20000; ++i) significands.push_back(random() | 0x8000000000000000ULL);
    for (const std::uint64_t significand : significands) {
        expectCorrectRoot(unit, significand, Extended::kBias);
        expectCorrectRoot(unit, significand, Extended::kBias + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, SquareRoot, testing::ValuesIn(rootfind::test::availableBackends()), rootfind::test::backendTestName);

}  // namespace
}  // namespace rootfind::arith
