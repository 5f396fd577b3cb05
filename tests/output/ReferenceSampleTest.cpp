// A random sample of the exhaustive check (which runs as a long test), and the reference's own
// checks: the worked examples and the stepping walker against the direct computation.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ExactReference.h"
#include "OutputFixture.h"
#include "ReferenceCheck.h"

namespace rootfind::output::testing {
namespace {

TEST(ExactReference, ReproducesTheWorkedExamples) {
    struct Case {
        float value;
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {1.0F / 3.0F, " .3333333", " 0"}, {-1.5F, "-1.5", "-2"},           {1.5e-5F, " .000015", " 0"},
        {1.2e-7F, " 1.2E-07", " 0"},       {999999.9375F, " 999999.9", "% 1E+06"},
        {1.99999988F, " 2", " 2"},         {12345678.0F, " 1.234568E+07", "% 1E+07"},
        {-9.5F, "-9.5", "%-10"},           {99.5F, " 99.5", "%100"},       {-0.3F, "-.3", "-0"},
        {0.0F, " 0", " 0"},                {-0.0F, " 0", " 0"},            {-123456.5F, "-123456.5", "%-1E+05"},
    };
    for (const Case& c : cases) {
        const ExactDigits exact = exactDigits(single(c.value));
        EXPECT_EQ(referenceNumberText(exact).view(), c.text) << c.value;
        EXPECT_EQ(referenceTwoDigitField(exact).view(), c.field) << c.value;
    }
}

TEST(ExactReference, WalkerStepsToTheDirectResult) {
    struct Stretch {
        std::uint32_t exponentField;
        std::uint32_t fractionBegin;
    };
    // Binades that cross a power of ten (10, 1000, 1E-5, 1E38), both ends of the range, and
    // random places elsewhere.
    std::vector<Stretch> stretches = {{0, 0}, {0, 0x7FF000}, {130, 0x1FFF00}, {136, 0x79F000},
                                      {110, 0x27C500}, {253, 0x16B400}, {254, 0x7FF000}, {1, 0}};
    std::mt19937 random(4);
    std::uniform_int_distribution<std::uint32_t> field(0, 254);
    std::uniform_int_distribution<std::uint32_t> fraction(0, BinadeWalker::kFractions - 4096);
    for (int i = 0; i < 16; ++i) stretches.push_back({field(random), fraction(random)});
    for (const Stretch& s : stretches) {
        for (bool negative : {false, true}) {
            BinadeWalker walker(s.exponentField, negative, s.fractionBegin);
            for (int i = 0; i < 4096 && !walker.done(); ++i, walker.next()) {
                ASSERT_EQ(walker.digits(), exactDigits(walker.value())) << std::hex << walker.value().bits;
            }
        }
    }
}

class ReferenceSample : public test::OnEachBackend {};

INSTANTIATE_TEST_SUITE_P(Backends, ReferenceSample, ::testing::ValuesIn(availableBackends()), backendTestName);

TEST_P(ReferenceSample, RandomFiniteValuesMatchTheExactReference) {
    std::mt19937 random(GetParam() == arith::Backend::Software ? 1 : 2);
    std::vector<std::uint32_t> patterns = {0x00000001U, 0x007FFFFFU, 0x00800000U, 0x7F7FFFFFU, 0x3F800000U, 0x3F7FFFFFU};
    while (patterns.size() < 100'000) {
        const auto bits = static_cast<std::uint32_t>(random());
        if (((bits >> 23) & 0xFFU) != 0xFFU) patterns.push_back(bits);
    }
    int lastDigit = 0;
    for (std::uint32_t bits : patterns) {
        const arith::Single value{bits};
        const ExactDigits exact = exactDigits(value);
        const ValueCheck check = checkValue(unit, value, exact);
        ASSERT_EQ(check.text, Verdict::Same) << describeCheck(unit, value, exact);
        ASSERT_EQ(check.field, Verdict::Same) << describeCheck(unit, value, exact);
        ASSERT_NE(check.form, Verdict::Disagrees) << describeCheck(unit, value, exact);
        if (check.form == Verdict::LastDigitDiffers) ++lastDigit;
    }
    // The one-multiplication scaling misses the exact 16th digit by one unit for about one value
    // in 12000 (the exhaustive run counts 352102 of 2^32); a scaling error a few times larger
    // would show here.
    EXPECT_LT(lastDigit, 50);
}

}  // namespace
}  // namespace rootfind::output::testing
