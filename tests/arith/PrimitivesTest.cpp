// The software log2 and 2^x - 1 primitives against MPFR: correctly rounded almost always, never
// more than one unit in the last place off, exact where the power operation relies on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "MpfrSupport.h"
#include "Support.h"
#include "arith/Unit.h"
#include "arith/soft/detail/Wide.h"

#if !defined(ROOTFIND_PRIMITIVE_CASES)
#define ROOTFIND_PRIMITIVE_CASES 20000
#endif

namespace rootfind::arith {
namespace {

// Random operands per region: small in the ordinary build, large in the long one.
constexpr int kCasesPerRegion = ROOTFIND_PRIMITIVE_CASES;

using test::ext;
using test::fromMpfr;
using test::toMpfr;
using test::ulpDistance;

// MPFR numbers for the length of a test.
class Mpfr {
public:
    // At 256 bits each MPFR step errs far below the last of an Extended's 64 significand bits, so
    // the reference is in effect rounded once, at the final conversion.
    explicit Mpfr(mpfr_prec_t precision = 256) { mpfr_init2(value_, precision); }
    ~Mpfr() { mpfr_clear(value_); }
    // An mpfr_t refers to storage on the heap. A member-wise copy would make two destructors clear
    // the same storage, so copying is ruled out.
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// Forms y * log2(x) in MPFR and rounds to Extended at the end. Writing each result over its own
// operand is allowed by MPFR. The argument order, y before x, is that of Unit::yLog2X.
Extended referenceYLog2X(Extended y, Extended x) {
    Mpfr a;
    Mpfr b;
    toMpfr(a.get(), x);
    toMpfr(b.get(), y);
    mpfr_log2(a.get(), a.get(), MPFR_RNDN);
    mpfr_mul(a.get(), a.get(), b.get(), MPFR_RNDN);
    return fromMpfr(a.get());
}

Extended referenceExp2Minus1(Extended x) {
    // expm1(x ln 2) keeps its relative accuracy for tiny x, where exp2(x) - 1 would cancel.
    Mpfr a;
    Mpfr ln2;
    toMpfr(a.get(), x);
    // Despite its name, mpfr_const_log2 yields the natural logarithm of 2, which is the factor
    // that turns 2^x into e^(x ln 2).
    mpfr_const_log2(ln2.get(), MPFR_RNDN);
    mpfr_mul(a.get(), a.get(), ln2.get(), MPFR_RNDN);
    mpfr_expm1(a.get(), a.get(), MPFR_RNDN);
    return fromMpfr(a.get());
}

// How often a primitive is correctly rounded and how far off it is at worst.
struct Accuracy {
    long cases = 0;
    long correctlyRounded = 0;
    long long worstUlps = 0;
    // Takes a signed distance: zero counts as correctly rounded, and the worst case keeps the
    // magnitude, so errors to either side weigh the same.
    void note(long long ulps) {
        ++cases;
        if (ulps == 0) ++correctlyRounded;
        worstUlps = std::max(worstUlps, ulps < 0 ? -ulps : ulps);
    }
    // With no case noted this is 0 / 0, a NaN, and the EXPECT_GE on the rate then fails instead of
    // passing an empty run.
    double rate() const { return static_cast<double>(correctlyRounded) / static_cast<double>(cases); }
};

Extended randomNormal(std::mt19937_64& random, int minExponent, int maxExponent, bool negative = false) {
    std::uniform_int_distribution<int> exponent(minExponent, maxExponent);
    // Setting bit 63, the explicit integer bit, makes the significand normal. Exponents are
    // unbiased and inclusive; they must stay within -16382 to 16383 so that the biased field lies
    // between 1 and 7FFEh, clear of denormals and infinities.
    return {random() | (1ULL << 63),
            static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (Extended::kBias + exponent(random)))};
}

// Checks two 128-bit fixed-point constants bit for bit: kLn2 must be floor(ln 2 * 2^128) and
// kLog2E floor(log2 e * 2^127). The second scale is one bit smaller because log2 e, about 1.44,
// needs a bit for its integer part. 300 bits of working precision leave ample room below the 128
// that are compared.
TEST(Primitives, ConstantsAreTheTruncatedValues) {
    Mpfr ln2(300);
    Mpfr scaled(300);
    mpfr_const_log2(ln2.get(), MPFR_RNDN);
    mpfr_mul_2ui(scaled.get(), ln2.get(), 128, MPFR_RNDN);
    mpfr_floor(scaled.get(), scaled.get());
    Mpfr expected(300);
    // MPFR takes 64 bits at a time here, so the constant is rebuilt from its halves: high * 2^64 +
    // low, exact at 300 bits.
    mpfr_set_uj(expected.get(), static_cast<std::uint64_t>(soft::detail::kLn2 >> 64), MPFR_RNDN);
    mpfr_mul_2ui(expected.get(), expected.get(), 64, MPFR_RNDN);
    mpfr_add_ui(expected.get(), expected.get(), 0, MPFR_RNDN);
    Mpfr low(300);
    mpfr_set_uj(low.get(), static_cast<std::uint64_t>(soft::detail::kLn2), MPFR_RNDN);
    mpfr_add(expected.get(), expected.get(), low.get(), MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(expected.get(), scaled.get())) << "ln 2";

    mpfr_ui_div(scaled.get(), 1, ln2.get(), MPFR_RNDN);
    mpfr_mul_2ui(scaled.get(), scaled.get(), 127, MPFR_RNDN);
    mpfr_floor(scaled.get(), scaled.get());
    mpfr_set_uj(expected.get(), static_cast<std::uint64_t>(soft::detail::kLog2E >> 64), MPFR_RNDN);
    mpfr_mul_2ui(expected.get(), expected.get(), 64, MPFR_RNDN);
    mpfr_set_uj(low.get(), static_cast<std::uint64_t>(soft::detail::kLog2E), MPFR_RNDN);
    mpfr_add(expected.get(), expected.get(), low.get(), MPFR_RNDN);
    EXPECT_TRUE(mpfr_equal_p(expected.get(), scaled.get())) << "log2 e";
}

TEST(Primitives, Log2OfAPowerOfTwoIsExact) {
    Unit unit(Backend::Software);
    const Extended three = unit.loadInteger(3);
    // The first k, -16445, is the exponent of the smallest denormal Extended, so the logarithm
    // must also normalise its operand. There 3 * log2(x) must be exactly -49335.
    for (int k = -16445; k <= 16383; k += 97) {
        const Extended x = unit.scale(unit.loadInteger(1), unit.loadInteger(k));
        EXPECT_EQ(unit.yLog2X(three, x), unit.loadInteger(3 * k)) << "k=" << k;
    }
}

TEST(Primitives, Exp2Minus1OfZeroIsZero) {
    Unit unit(Backend::Software);
    // Both zeros come back with their sign, and the status check afterwards shows that neither
    // raised a flag.
    EXPECT_EQ(unit.exp2Minus1(ext("00000000000000000000")), ext("00000000000000000000"));
    EXPECT_EQ(unit.exp2Minus1(ext("80000000000000000000")), ext("80000000000000000000"));
    EXPECT_EQ(unit.status(), 0);
}

struct Region {
    const char* name;
    int minExponent;
    int maxExponent;
};

TEST(Primitives, SoftwareLog2IsCorrectlyRoundedAndFaithful) {
    // Whole range, near one from both sides (where log2 x is tiny), and the bases a Single gives.
    const Region regions[] = {{"wide", -16382, 16383}, {"around one", -1, 0}, {"single range", -149, 127}};
    // The fixed seed makes a failure repeatable with the same standard library; the distribution's
    // mapping may differ between libraries.
    std::mt19937_64 random(7);
    Unit unit(Backend::Software);
    // The coprocessor's figures are printed beside ours, for the record.
    Unit coprocessor(Backend::Coprocessor);
    for (const Region& region : regions) {
        Accuracy accuracy;
        Accuracy coprocessorAccuracy;
        for (int i = 0; i < kCasesPerRegion; ++i) {
            const Extended x = randomNormal(random, region.minExponent, region.maxExponent);
            // Even cases use y = 1, which tests the logarithm alone. Odd ones scale it by a random
            // y, negative when i % 4 is 1 and positive when it is 3, so the product's rounding is
            // covered for both signs.
            const Extended y = i % 2 == 0 ? ext("3FFF8000000000000000") : randomNormal(random, -8, 8, i % 4 == 1);
            const Extended reference = referenceYLog2X(y, x);
            const Extended ours = unit.yLog2X(y, x);
            const long long ulps = ulpDistance(ours, reference);
            accuracy.note(ulps);
            ASSERT_LE(std::llabs(ulps), 1) << region.name << " x=" << x << " y=" << y << " ours=" << ours;
            // The comparison figures are gathered only if the unit reports the coprocessor as its
            // backend; otherwise the printed counts stay zero.
            if (coprocessor.backend() == Backend::Coprocessor) coprocessorAccuracy.note(ulpDistance(coprocessor.yLog2X(y, x), reference));
        }
        EXPECT_GE(accuracy.rate(), 0.999) << region.name;
        std::printf("log2, %s: %ld of %ld correctly rounded, worst %lld ulp (coprocessor %ld, worst %lld)\n", region.name,
                    accuracy.correctlyRounded, accuracy.cases, accuracy.worstUlps, coprocessorAccuracy.correctlyRounded,
                    coprocessorAccuracy.worstUlps);
    }
    // Right next to one the logarithm is found without cancellation; and the edges of the
    // argument reduction (3/4, 3/2, the intervals that meet at 1 +- 1/128).
    const Extended edges[] = {ext("3FFF8000000000000001"), ext("3FFEFFFFFFFFFFFFFFFF"), ext("3FFF8000000000000100"),
                              ext("3FFEFFFFFFFFFFFFFF00"), ext("3FFF8080000000000000"), ext("3FFEFF00000000000001"),
                              ext("3FFE8000000000000000"), ext("3FFEC000000000000000"), ext("3FFFBFFFFFFFFFFFFFFF"),
                              ext("3FFFC000000000000000"), ext("3FFF807FFFFFFFFFFFFF"), ext("3FFF8100000000000000"),
                              ext("3FFEFE00000000000000"), ext("3FFEFDFFFFFFFFFFFFFF"), ext("40008000000000000001"),
                              ext("3FFDFFFFFFFFFFFFFFFF"), ext("7FFEFFFFFFFFFFFFFFFF"), ext("00018000000000000001")};
    for (const Extended x : edges) {
        const Extended y = ext("3FFF8000000000000000");
        // Stricter than the random cases: a magnitude of at most 0 means the result must equal the
        // reference bit for bit.
        EXPECT_LE(std::llabs(ulpDistance(unit.yLog2X(y, x), referenceYLog2X(y, x))), 0) << "x=" << x;
    }
}

TEST(Primitives, SoftwareExp2Minus1IsCorrectlyRoundedAndFaithful) {
    // Exponents stop at -1, so |x| stays below 1. The lowest, -16000, gives results near 0.69 * x
    // that are still normal, as ulpDistance requires.
    const Region regions[] = {{"to one", -1, -1}, {"small", -64, -2}, {"tiny", -16000, -65}};
    std::mt19937_64 random(11);
    Unit unit(Backend::Software);
    Unit coprocessor(Backend::Coprocessor);
    for (const Region& region : regions) {
        Accuracy accuracy;
        Accuracy coprocessorAccuracy;
        for (int i = 0; i < kCasesPerRegion; ++i) {
            // Alternating the sign covers both halves of the domain. Since 2^x - 1 has the sign of
            // x, result and reference stay on one side of zero, where ulpDistance is meaningful.
            const Extended x = randomNormal(random, region.minExponent, region.maxExponent, i % 2 == 1);
            const Extended reference = referenceExp2Minus1(x);
            const Extended ours = unit.exp2Minus1(x);
            const long long ulps = ulpDistance(ours, reference);
            accuracy.note(ulps);
            ASSERT_LE(std::llabs(ulps), 1) << region.name << " x=" << x << " ours=" << ours;
            if (coprocessor.backend() == Backend::Coprocessor) coprocessorAccuracy.note(ulpDistance(coprocessor.exp2Minus1(x), reference));
        }
        EXPECT_GE(accuracy.rate(), 0.999) << region.name;
        std::printf("2^x - 1, %s: %ld of %ld correctly rounded, worst %lld ulp (coprocessor %ld, worst %lld)\n", region.name,
                    accuracy.correctlyRounded, accuracy.cases, accuracy.worstUlps, coprocessorAccuracy.correctlyRounded,
                    coprocessorAccuracy.worstUlps);
    }
}

}  // namespace
}  // namespace rootfind::arith
