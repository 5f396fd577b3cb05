// scanNumber on its own: where a number stops and the M x 10^E it read.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>

#include "../common/Backends.h"
#include "arith/PowersOfTen.h"
#include "input/NumberScan.h"
#include "LineText.h"

namespace rootfind::input {
namespace {

using testing::bytesOf;

// A number is M x 10^E with M scaled to 18 digits, so 1 is 10^17 x 10^-17 and 0.001 has the
// exponent -20. The end is the index of the first byte not taken.
TEST(ScanNumber, WhereTheNumberStopsAndWhatItRead) {
    constexpr std::uint64_t kOne = 100'000'000'000'000'000;  // M always has 18 digits
    struct Case {
        std::string_view typed;
        std::size_t end;
        DecimalNumber decimal;
        Suffix suffix = Suffix::None;
    };
    // Blanks are passed over even inside a number: "1 2" is 12, and "1 E - 4 5 #" is 1E-45 with a
    // suffix. A second point after digits stops the scan, as in "1.2.3" at 3. An E without digits
    // is taken and counts as exponent 0. The 19th digit of 1234567890123456789 is cut off without
    // rounding and raises E to 1. Huge typed exponents are held at -346 and 314 instead of
    // overflowing.
    const Case cases[] = {
        {"1", 1, {false, kOne, -17}},
        {"  -1.5e2  ", 10, {true, 150'000'000'000'000'000, -17 + 2}},
        {"1 2", 3, {false, 120'000'000'000'000'000, -16}},
        {"0.001", 5, {false, kOne, -20}},
        {"1.2.3", 3, {false, 120'000'000'000'000'000, -17}},
        {"..", 2, {}},
        {"...", 2, {}},
        {"-0", 2, {}},
        {"5!!", 2, {false, 500'000'000'000'000'000, -17}, Suffix::Single},
        {"12abc", 2, {false, 120'000'000'000'000'000, -16}},
        {"1e", 2, {false, kOne, -17}},
        {"1 E - 4 5 #", 11, {false, kOne, -17 - 45}, Suffix::Double},
        {"1234567890123456789", 19, {false, 123'456'789'012'345'678, 1}},
        {"0.0000000000000000001E-32767", 28, {false, kOne, -346}},
        {"1E99999999999999999999", 22, {false, kOne, 314}},
        {"$5", 0, {}},
    };
    for (const Case& c : cases) {
        const NumberScan scan = scanNumber(bytesOf(c.typed), 0);
        EXPECT_EQ(scan.end, c.end) << "«" << c.typed << "»";
        EXPECT_FALSE(scan.number.radixForm) << "«" << c.typed << "»";
        EXPECT_EQ(scan.number.decimal, c.decimal) << "«" << c.typed << "» M " << scan.number.decimal.mantissa << " E "
                                                  << scan.number.decimal.exponent;
        EXPECT_EQ(scan.number.suffix, c.suffix) << "«" << c.typed << "»";
    }
}

TEST(ScanNumber, PlainIntegersAndTheirRanges) {
    // plain is about how the number was written, not its value: "5." and "5e0" are whole but not
    // plain. Leading zeros do not count against the range.
    struct Case {
        std::string_view typed;
        bool plain;
        bool fits16;
        bool fits32;
        std::int32_t value;
    };
    // Hex digits give a bit pattern: &HFFFF is the 16-bit value -1, while the & suffix makes it
    // 65535. Neither range flag follows from the other, as &H100000000 expects fitsInt16 set and
    // fitsInt32 clear.
    const Case cases[] = {
        {"32767", true, true, true, 32767},       {"-32768", true, true, true, -32768},
        {"32768", true, false, true, 32768},      {"-2147483648", true, false, true, -2147483648},
        {"2147483648", true, false, false, 0},    {"00000000000000000000012", true, true, true, 12},
        {"99999999999", true, false, false, 0},   {"5.", false, false, false, 0},
        {"5e0", false, false, false, 0},          {"", false, false, false, 0},
        {"&HFFFF", true, true, true, -1},         {"&HFFFF&", true, false, true, 65535},
        {"&H-80000000", true, false, true, -2147483647 - 1}, {"&H100000000", true, true, false, 0},
    };
    for (const Case& c : cases) {
        const ScannedNumber n = scanNumber(bytesOf(c.typed), 0).number;
        EXPECT_EQ(n.plainInteger, c.plain) << "«" << c.typed << "»";
        EXPECT_EQ(n.fitsInt16, c.fits16) << "«" << c.typed << "»";
        EXPECT_EQ(n.fitsInt32, c.fits32) << "«" << c.typed << "»";
        // The integer is compared only where it fits 32 bits; the 0 in the other rows is just a
        // filler.
        if (c.fits32) {
            EXPECT_EQ(n.integer, c.value) << "«" << c.typed << "»";
        }
    }
}

// The conversion is the unit's own sequence: M loaded, one multiply per non-zero octal digit
// of |E| by the factor of arith/PowersOfTen.h, the store to double, all under the system's
// control word; checked on each backend, over the whole exponent range.
class ConversionOnTheUnit : public test::OnEachBackend {
protected:
    DoubleConversion onTheUnit(DecimalNumber number) {
        // The cast keeps the value: an 18-digit M is below 10^18, well inside a signed 64-bit
        // integer.
        arith::Extended value = unit.loadInteger(static_cast<std::int64_t>(number.mantissa));
        const bool down = number.exponent < 0;
        auto magnitude = static_cast<unsigned>(down ? -number.exponent : number.exponent);
        // For E = 17, octal 21, position 0 multiplies by 10^1 and position 1 by 10^16. The order
        // matters, since each product is rounded and another order could give a different last
        // bit.
        for (unsigned position = 0; magnitude != 0; ++position, magnitude /= 8) {
            // A zero digit costs no multiply, so 10^8 (octal 10) takes one and not two.
            if (magnitude % 8 == 0) continue;
            value = unit.multiply(value, down ? arith::kOctalInversePowersOfTen[position][magnitude % 8]
                                              : arith::kOctalPowersOfTen[position][magnitude % 8]);
        }
        // 53 one bits and 11 zero bits at exponent 1023: the largest finite double. A magnitude
        // equal to it already counts as too large, and the test comes before the store, so the
        // store never sees such a value.
        constexpr arith::Extended kLargestDouble{0xFFFFFFFFFFFFF800ULL, arith::Extended::kBias + 1023};
        if (arith::magnitudeAtLeast(value, kLargestDouble)) return {0, true};
        return {unit.storeDouble(number.negative ? value.negated() : value), false};
    }
};

TEST_P(ConversionOnTheUnit, GivesTheUnitsDoubleForEveryExponent) {
    // The fixed seed gives the same numbers on each run and each backend, so a failure can be
    // repeated.
    std::mt19937_64 random(2014);
    for (std::int32_t e = DecimalNumber::kMinExponent; e <= DecimalNumber::kMaxExponent; ++e) {
        for (int i = 0; i < 200; ++i) {
            // 18 digits, and some with many trailing zeros (short typed numbers).
            std::uint64_t m = 100'000'000'000'000'000ULL + random() % 900'000'000'000'000'000ULL;
            // Clearing the last 12 digits leaves 6 significant ones. M stays at 10^17 or more,
            // because 10^17 is itself a multiple of 10^12.
            if (i % 3 == 0) m -= m % 1'000'000'000'000ULL;
            const DecimalNumber number{i % 2 == 1, m, e};
            const DoubleConversion expected = onTheUnit(number);
            const DoubleConversion converted = decimalToDouble(number);
            ASSERT_EQ(converted.tooLarge, expected.tooLarge) << m << "E" << e;
            // For a number that is too large only the flag is agreed on; the bits have no meaning
            // then.
            if (!expected.tooLarge) {
                ASSERT_EQ(converted.bits, expected.bits) << m << "E" << e;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ConversionOnTheUnit, ::testing::ValuesIn(test::availableBackends()),
                         test::backendTestName);

}  // namespace
}  // namespace rootfind::input
