/*
 * Pins down the print text of single-precision numbers: a sign position, then at most seven
 * significant digits in fixed or exponent notation. The first tests go through numberToText with
 * the unit of each available backend, so the backends must agree on the text. The last two leave
 * the unit out: one gives hand-built decimal forms to layoutNumberText, the other asks
 * useFixedNotation for its limits.
 */
#include "output/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OutputFixture.h"

namespace rootfind::output {
namespace {

using testing::availableBackends;
using testing::backendTestName;
using testing::single;

class NumberToText : public test::OnEachBackend {
protected:
    std::string text(arith::Single value) { return std::string(numberToText(unit, value)); }
    std::string text(float value) { return text(single(value)); }
};

INSTANTIATE_TEST_SUITE_P(Backends, NumberToText, ::testing::ValuesIn(availableBackends()), backendTestName);

// The sign position holds a blank for zero and for positive values, and -0 counts as zero. The
// notation depends on the exponent of the last digit: .0012345 is 12345 with exponent -7 and stays
// fixed, while 123456 with exponent -8 becomes 1.23456E-03.
TEST_P(NumberToText, WorkedValues) {
    struct Case {
        arith::Single value;
        const char* expected;
    };
    const Case cases[] = {
        {single(1.0F), " 1"},
        {single(-1.5F), "-1.5"},
        {single(1.0F / 3.0F), " .3333333"},
        {single(2.0F / 3.0F), " .6666667"},
        {single(0.1F), " .1"},
        {single(-0.001F), "-.001"},
        {single(1.5e-5F), " .000015"},
        {single(1e-7F), " .0000001"},
        {single(1.2e-7F), " 1.2E-07"},
        {single(0.0012345F), " .0012345"},
        {single(0.00123456F), " 1.23456E-03"},
        {single(1e-8F), " 1E-08"},
        {single(0.0F), " 0"},
        {single(-0.0F), " 0"},
        {single(100.0F), " 100"},
        {single(1000000.0F), " 1000000"},
        {single(1234567.0F), " 1234567"},
        {single(999999.9375F), " 999999.9"},
        {single(1.99999988F), " 2"},
        {single(1e7F), " 1E+07"},
        {single(12345678.0F), " 1.234568E+07"},
        {single(16777216.0F), " 1.677722E+07"},
        {arith::Single{0x7F7FFFFFU}, " 3.402823E+38"},
        {arith::Single{0xFF7FFFFFU}, "-3.402823E+38"},  // the longest text
        {arith::Single{0x00000001U}, " 1.401298E-45"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.value), c.expected) << "bits=" << std::hex << c.value.bits;
    }
}

TEST_P(NumberToText, EighthDigitRoundsHalfAwayFromZero) {
    // The eighth digit is exactly 5, so the magnitude goes up to 1234568. The negative value must
    // do the same; rounding halves upward would give -1234567.
    EXPECT_EQ(text(1234567.5F), " 1234568");
    EXPECT_EQ(text(-1234567.5F), "-1234568");
    EXPECT_EQ(text(-2.5F), "-2.5");  // seven digits or fewer are never rounded
    EXPECT_EQ(text(std::nextafter(1.0F, 0.0F)), " .9999999");   // 8th digit 4
    // The value is 99999.9921875: the 2 in the eighth place is dropped, so the text does not reach
    // 100000.
    EXPECT_EQ(text(std::nextafter(100000.0F, 0.0F)), " 99999.99");
}

TEST_P(NumberToText, EighthIntegerDigitSwitchesToExponent) {
    EXPECT_EQ(text(9999999.0F), " 9999999");
    EXPECT_EQ(text(10000000.0F), " 1E+07");
    EXPECT_EQ(text(-10000000.0F), "-1E+07");
    EXPECT_EQ(text(123456789.0F), " 1.234568E+08");
}

TEST_P(NumberToText, EighthPlaceAfterThePointSwitchesToExponent) {
    EXPECT_EQ(text(1.5e-7F), " 1.5E-07");
    // 1e-7 is the digit 1 with exponent -7 and stays fixed, while 1.5e-7 is 15 with exponent -8,
    // one place too many.
    EXPECT_EQ(text(-1e-7F), "-.0000001");
    EXPECT_EQ(text(0.5F), " .5");
    EXPECT_EQ(text(-0.5F), "-.5");
    EXPECT_EQ(text(0.01F), " .01");
}

TEST_P(NumberToText, SpecialValuesShowTheirMarkers) {
    EXPECT_EQ(text(arith::Single{0x7F800000U}), " 1.#INF");
    EXPECT_EQ(text(arith::Single{0xFF800000U}), "-1.#INF");
    // Only the sign bit and the top fraction bit are set besides the exponent bits; this NaN has
    // its own marker, and the one below shows the general one.
    EXPECT_EQ(text(arith::Single{0xFFC00000U}), "-1.#IND");
    EXPECT_EQ(text(arith::Single{0x7FC00001U}), " 1.#NAN");
}

// P is the digit count plus the exponent: "15" with -3 has P = -1, hence one zero after the point.
// The exponent shown is P - 1, so "123" with 6 has P = 9 and gives E+08.
TEST(LayoutNumberText, LaysOutEveryBranch) {
    struct Case {
        const char* digits;
        int exponent;
        const char* expected;
    };
    const Case cases[] = {
        {"15", -3, " .015"},            // P <= 0: zeros after the point
        {"12", 2, " 1200"},             // n <= P: zeros, no point
        {"15", -1, " 1.5"},             // n > P
        {"1", 7, " 1E+07"},             // one digit: no point
        {"123", 6, " 1.23E+08"},
        {"1", -8, " 1E-08"},
        {"1234567", -13, " 1.234567E-07"},
        {"5", 99, " 5E+99"},
        {"5", 100, " 5E+100"},           // three exponent digits
        {"1", -101, " 1E-101"},
    };
    for (const Case& c : cases) {
        DecimalForm form;
        // The copy adds no terminator, so count has to say how many digits are valid. The sign
        // keeps its default, which shows as the leading blank.
        std::string_view(c.digits).copy(form.digits.data(), DecimalForm::kMaxDigits);
        form.count = static_cast<std::uint8_t>(std::string_view(c.digits).size());
        form.exponent = static_cast<std::int16_t>(c.exponent);
        NumberTextBuffer buffer;
        EXPECT_EQ(layoutNumberText(form, buffer), c.expected) << c.digits << "E" << c.exponent;
    }
}

TEST(UseFixedNotation, BothLimitsAreSeven) {
    // The arguments are the exponent of the last digit and P. The last pair below is 1E+07: one
    // digit, exponent 7, P = 8.
    EXPECT_TRUE(useFixedNotation(-7, 0));
    EXPECT_FALSE(useFixedNotation(-8, 0));
    EXPECT_TRUE(useFixedNotation(0, 7));
    EXPECT_FALSE(useFixedNotation(7, 8));
}

}  // namespace
}  // namespace rootfind::output
