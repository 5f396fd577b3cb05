/*
 * Checks the conversion of a Single to a DecimalForm, and the rounding of such a form, against
 * digit strings written out in full. The conversion tests run once for each backend the fixture
 * lists, so all of them must give the same digits. The rounding tests need no arithmetic unit and
 * start from forms built by hand. Both kinds flatten the result through describe() and compare one
 * string, so sign, digits and exponent are checked together.
 */
#include "output/DecimalForm.h"

#include <gtest/gtest.h>

#include <string>

#include "OutputFixture.h"

namespace rootfind::output {
namespace {

using testing::availableBackends;
using testing::backendTestName;
using testing::single;

// The exponent belongs to the last digit, not to a point after the first one: -2.5 is the digits
// 25 times 10^-1 and reads "-25E-1". A positive sign is a blank, hence the leading space in the
// expected texts.
std::string describe(const DecimalForm& form) {
    std::string text(1, form.sign);
    text += form.digitText();
    text += 'E';
    text += std::to_string(form.exponent);
    return text;
}

// Copies the characters without a terminator, so count alone tells where the digits end. The
// caller must pass no more digits than the array holds and an exponent that fits 16 bits.
DecimalForm makeForm(char sign, std::string_view digits, int exponent) {
    DecimalForm form;
    form.sign = sign;
    digits.copy(form.digits.data(), digits.size());
    form.count = static_cast<std::uint8_t>(digits.size());
    form.exponent = static_cast<std::int16_t>(exponent);
    return form;
}

class ToDecimalForm : public test::OnEachBackend {};

INSTANTIATE_TEST_SUITE_P(Backends, ToDecimalForm, ::testing::ValuesIn(availableBackends()), backendTestName);

TEST_P(ToDecimalForm, GivesSixteenDigitsRoundedAtTheSixteenthPlace) {
    struct Case {
        arith::Single value;
        const char* expected;  // sign, digits, "E", exponent of the last digit
    };
    // Trailing zeros are dropped, so exact short values show fewer than sixteen digits:
    // 999999.9375 gives ten digits and exponent -4. Values with a longer expansion show the
    // rounding at the sixteenth digit.
    const Case cases[] = {
        {single(1.0F), " 1E0"},
        {single(0.5F), " 5E-1"},
        {single(-2.5F), "-25E-1"},
        {single(1e10F), " 1E10"},
        {single(16777216.0F), " 16777216E0"},
        {single(1234567.5F), " 12345675E-1"},
        {single(999999.9375F), " 9999999375E-4"},
        {single(99999.9921875F), " 999999921875E-7"},
        {single(0.1F), " 1000000014901161E-16"},
        {single(1.0F / 3.0F), " 3333333432674408E-16"},  // ...4407|96 rounds up
        {single(2.0F / 3.0F), " 6666666865348816E-16"},
        {single(-0.001F), "-1000000047497451E-18"},
        {single(1.99999988F), " 199999988079071E-14"},
        {single(0.99999994F), " 9999999403953552E-16"},
        {single(1e-7F), " 1000000011686097E-22"},
        {arith::Single{0x7F7FFFFFU}, " 3402823466385289E23"},  // largest finite
        {arith::Single{0x00800000U}, " 1175494350822288E-53"},  // smallest normal
        {arith::Single{0x00000001U}, " 1401298464324817E-60"},  // smallest denormal
        // 13109 * 2^-17 = 0.10001373291015625 exactly: a remainder of exactly half a unit of the
        // 16th place is dropped.
        {single(13109.0F / 131072.0F), " 1000137329101562E-16"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(toDecimalForm(unit, c.value)), c.expected) << "bits=" << std::hex << c.value.bits;
    }
}

TEST_P(ToDecimalForm, BothZerosGiveTheFormOfZero) {
    // The two patterns differ only in the sign bit, and the expected blank shows that the
    // conversion drops the sign of a negative zero.
    for (std::uint32_t bits : {0x00000000U, 0x80000000U}) {
        const DecimalForm form = toDecimalForm(unit, arith::Single{bits});
        EXPECT_EQ(describe(form), " 0E0") << std::hex << bits;
        EXPECT_TRUE(form.isZero());
    }
}

TEST_P(ToDecimalForm, PowersOfTenGiveTheDigitOne) {
    // The estimate of the point may fall one short here, and the scaled fraction then reaches 1.
    float value = 1.0F;
    // Repeated multiplication stays exact up to 10^10, because 5^10 = 9765625 fits the 24-bit
    // significand. 1e20F below is not an exact power, so its neighbouring digits appear.
    for (int power = 0; power <= 10; ++power, value *= 10.0F) {
        std::string expected = " 1E";
        expected += std::to_string(power);
        EXPECT_EQ(describe(toDecimalForm(unit, single(value))), expected);
    }
    EXPECT_EQ(describe(toDecimalForm(unit, single(1e20F))), " 1000000020040877E5");
}

TEST_P(ToDecimalForm, WorksUnderItsOwnHighByteAndRestoresTheControlWord) {
    // Precision 24 bits and rounding up would change the digits if they were used.
    constexpr arith::ControlWord kOdd = 0x0B3F;
    // Two conversions run on the same unit before the word is read back, so a change left behind
    // by the first could also show in the second.
    unit.setControlWord(kOdd);
    EXPECT_EQ(describe(toDecimalForm(unit, single(1.0F / 3.0F))), " 3333333432674408E-16");
    EXPECT_EQ(describe(toDecimalForm(unit, single(0.1F))), " 1000000014901161E-16");
    EXPECT_EQ(unit.controlWord(), kOdd);
}

TEST_P(ToDecimalForm, SpecialValuesGiveTheirMarkers) {
    struct Case {
        std::uint32_t bits;
        const char* expected;
    };
    // The markers use the digit places for text: five characters with exponent -4 put the point
    // after the 1. Only the pattern 0xFFC00000 gives IND; the same fraction with a clear sign, or
    // one more fraction bit, gives NAN.
    const Case cases[] = {
        {0x7F800000U, " 1#INFE-4"},
        {0xFF800000U, "-1#INFE-4"},
        {0xFFC00000U, "-1#INDE-4"},  // the indefinite NaN
        {0x7FC00000U, " 1#NANE-4"},
        {0xFFC00001U, "-1#NANE-4"},
        {0x7F800001U, " 1#NANE-4"},
    };
    for (const Case& c : cases) {
        const DecimalForm form = toDecimalForm(unit, arith::Single{c.bits});
        EXPECT_EQ(describe(form), c.expected) << std::hex << c.bits;
        EXPECT_TRUE(form.isSpecial());
    }
}

TEST(RoundDigits, DecidesOnTheFirstDroppedDigitAndCarries) {
    struct Case {
        const char* digits;
        int exponent;
        int keep;
        const char* expected;
    };
    // Each dropped digit raises the exponent by one: 12345675E-1 kept to 7 loses its 5, becomes
    // 1234568 and ends at exponent 0. With keep 0 a 1 or a 0 is left one place above the old
    // digits, so 75E-3 becomes 1E-1. Trailing zeros go even when nothing is rounded, as 1300
    // shows.
    const Case cases[] = {
        {"12345675", -1, 7, " 1234568E0"},
        {"123456749999", -5, 7, " 1234567E0"},  // only the deciding digit counts
        {"1999999880", -9, 7, " 2E0"},          // the carry runs through every digit
        {"9999999403953552", -16, 7, " 9999999E-7"},
        {"999999921875", -7, 7, " 9999999E-2"},
        {"12", 0, 7, " 12E0"},                  // keep >= count: unchanged
        {"25", -1, 2, " 25E-1"},
        {"25", -1, -1, " 25E-1"},               // negative keep: unchanged
        {"25", -1, 1, " 3E0"},
        {"95", -1, 1, " 1E1"},
        {"5", -1, 0, " 1E0"},                   // keep 0: the digit 1 above the old digits
        {"75", -3, 0, " 1E-1"},
        {"3", -1, 0, " 0E0"},                   // keep 0, rounded away
        {"49", -3, 0, " 0E-1"},
        {"1204", -3, 3, " 12E-1"},              // kept trailing zeros are removed
        {"1300", 0, 7, " 13E2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(roundDigits(makeForm(' ', c.digits, c.exponent), c.keep)), c.expected)
            << c.digits << "E" << c.exponent << " keep " << c.keep;
    }
}

// Unlike the conversion of a negative zero, rounding to zero leaves the minus in place.
TEST(RoundDigits, KeepsTheSignOfAValueThatRoundsAway) {
    const DecimalForm form = roundDigits(makeForm('-', "3", -1), 0);
    EXPECT_EQ(describe(form), "-0E0");
    EXPECT_TRUE(form.isZero());
}

}  // namespace
}  // namespace rootfind::output
