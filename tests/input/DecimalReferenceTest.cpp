// The conversion of typed decimal numbers against an exact reference in rational arithmetic
// (GMP): the same 18-digit truncation, the same factors 10^(d * 8^k) rounded to the extended
// format, each product rounded to 64 bits, then the rounding to double and to Single. The
// strings are generated from their parts, so the reference reads nothing the scanner reads.
// ROOTFIND_REFERENCE_COUNT strings (a sample here; millions in the long build).

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "../common/Backends.h"
#include "../common/Rationals.h"
#include "arith/Unit.h"
#include "input/NumberScan.h"
#include "errors/RunError.h"
#include "LineText.h"

#ifndef ROOTFIND_REFERENCE_COUNT
#define ROOTFIND_REFERENCE_COUNT 20000
#endif

namespace rootfind::input {
namespace {

// --- The reference ---------------------------------------------------------------------

using test::floorOf;
using test::powerOfTen;
using test::powerOfTwo;

// floor(log2 q) for q > 0.
long floorLog2(const mpq_class& q) {
    long e = static_cast<long>(mpz_sizeinbase(q.get_num_mpz_t(), 2)) - static_cast<long>(mpz_sizeinbase(q.get_den_mpz_t(), 2));
    while (powerOfTwo(e) > q) --e;
    while (powerOfTwo(e + 1) <= q) ++e;
    return e;
}

// q >= 0 rounded to nearest, ties to even, with `bits` significant bits and no quantum below
// 2^minQuantum.
mpq_class roundTo(const mpq_class& q, long bits, long minQuantum) {
    if (q == 0) return q;
    const long quantum = std::max(floorLog2(q) - bits + 1, minQuantum);
    const mpq_class scaled = q / powerOfTwo(quantum);
    mpz_class whole = floorOf(scaled);
    const mpq_class rest = scaled - mpq_class(whole);
    if (rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && mpz_odd_p(whole.get_mpz_t()))) ++whole;
    return mpq_class(whole) * powerOfTwo(quantum);
}

mpq_class toExtended(const mpq_class& q) { return roundTo(q, 64, -16445); }

struct Expected {
    bool tooLarge = false;         // the magnitude reached the largest double: "Overflow"
    bool singleOverflow = false;   // beyond the Single range: "Overflow"
    double value = 0;
    std::uint32_t single = 0;
};

Expected reference(bool negative, const std::string& digits, long pointAt, long exponent) {
    Expected out;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return out;  // zero, and its sign dropped
    std::string significant = digits.substr(first);
    long e = pointAt - static_cast<long>(digits.size()) + exponent + static_cast<long>(significant.size()) - 18;
    significant.resize(18, '0');  // the first 18 digits, missing ones as zeros, the rest dropped
    e = std::clamp(e, -346L, 314L);

    mpq_class value(mpz_class(significant, 10));
    const long magnitude = e < 0 ? -e : e;
    long weight = 1;
    for (long rest = magnitude; rest != 0; rest /= 8, weight *= 8) {
        if (rest % 8 == 0) continue;
        const mpq_class factor = toExtended(powerOfTen(e < 0 ? -(rest % 8) * weight : (rest % 8) * weight));
        value = toExtended(value * factor);
    }

    const mpq_class largestDouble = (powerOfTwo(53) - 1) * powerOfTwo(971);
    if (value >= largestDouble) {
        out.tooLarge = true;
        return out;
    }
    const mpq_class asDouble = roundTo(value, 53, -1074);
    out.value = (negative ? -1 : 1) * asDouble.get_d();  // exact: it is a double

    // storeSingle: below 2^-149 +0 outright; below 2^-126 multiples of 2^-149; else 24 bits.
    if (asDouble < powerOfTwo(-149)) return out;
    const mpq_class asSingle = roundTo(asDouble, 24, -149);
    if (asSingle >= powerOfTwo(128)) {
        out.singleOverflow = true;
        return out;
    }
    out.single = std::bit_cast<std::uint32_t>(static_cast<float>(asSingle.get_d())) | (negative ? 0x80000000U : 0U);
    return out;
}

// --- The generator ---------------------------------------------------------------------

struct Sample {
    std::string typed;
    bool negative = false;
    std::string digits;
    long pointAt = 0;  // digits before the point
    long exponent = 0;
};

Sample randomSample(std::mt19937_64& rng) {
    auto pick = [&rng](long low, long high) { return std::uniform_int_distribution<long>(low, high)(rng); };
    Sample s;
    s.negative = pick(0, 1) == 1;
    const long leadingZeros = pick(0, 3) == 0 ? pick(1, 25) : 0;
    const long count = pick(0, 3) == 0 ? pick(19, 40) : pick(1, 18);
    s.digits.assign(static_cast<std::size_t>(leadingZeros), '0');
    for (long i = 0; i < count; ++i) {
        // Runs of 9s and 0s reach the ties and the carries of the roundings.
        const long shape = pick(0, 9);
        s.digits.push_back(shape == 0 ? '9' : shape == 1 ? '0' : static_cast<char>('0' + pick(0, 9)));
    }
    s.pointAt = pick(0, 2) == 0 ? static_cast<long>(s.digits.size()) : pick(0, static_cast<long>(s.digits.size()));
    // Exponents around the edges that matter: the Single range, its subnormals, the double
    // range, the limits of E; and anywhere.
    static constexpr long kCentres[] = {0, 38, -38, -45, 308, -324, 314, -346, 4000, -4000};
    const long centre = kCentres[pick(0, std::size(kCentres) - 1)];
    s.exponent = centre - static_cast<long>(s.pointAt) + pick(-4, 4);
    if (pick(0, 4) == 0) s.exponent = pick(-400, 400);

    if (s.negative) s.typed.push_back('-');
    s.typed += s.digits.substr(0, static_cast<std::size_t>(s.pointAt));
    if (s.pointAt < static_cast<long>(s.digits.size()) || pick(0, 3) == 0) {
        s.typed.push_back('.');
        s.typed += s.digits.substr(static_cast<std::size_t>(s.pointAt));
    }
    if (s.exponent != 0 || pick(0, 3) == 0) {
        static constexpr char kLetters[] = {'E', 'e', 'D', 'd'};
        s.typed.push_back(kLetters[pick(0, 3)]);
        if (s.exponent < 0 || pick(0, 1) == 1) s.typed.push_back(s.exponent < 0 ? '-' : '+');
        s.typed += std::string(static_cast<std::size_t>(pick(0, 1) * pick(0, 5)), '0');
        s.typed += std::to_string(s.exponent < 0 ? -s.exponent : s.exponent);
    }
    return s;
}

using testing::bytesOf;

// Both arithmetic backends must give the reference's bits.
class DecimalConversion : public ::testing::TestWithParam<arith::Backend> {};

INSTANTIATE_TEST_SUITE_P(Backends, DecimalConversion,
                         ::testing::Values(arith::Backend::Software, arith::Backend::Coprocessor), test::backendTestName);

TEST_P(DecimalConversion, MatchesTheExactReference) {
    if (GetParam() == arith::Backend::Coprocessor && !arith::Unit::coprocessorAvailable()) {
        GTEST_SKIP() << "no coprocessor backend in this build";
    }
    arith::Unit unit(GetParam());
    std::mt19937_64 rng(20260101);
    int failures = 0;
    for (long i = 0; i < ROOTFIND_REFERENCE_COUNT && failures < 20; ++i) {
        const Sample s = randomSample(rng);
        const Expected expected = reference(s.negative, s.digits, s.pointAt, s.exponent);
        const NumberScan scan = scanNumber(bytesOf(s.typed), 0);
        ASSERT_EQ(scan.end, s.typed.size()) << s.typed;
        const NumberValue number = convertNumber(scan.number);

        bool overflow = false;
        std::uint32_t single = 0;
        try {
            single = toSingle(unit, number).bits;
        } catch (const RunError& e) {
            ASSERT_EQ(e.code, error::kOverflow) << s.typed;
            overflow = true;
        }
        bool ok = number.tooLarge == expected.tooLarge && overflow == (expected.tooLarge || expected.singleOverflow);
        if (!expected.tooLarge) ok = ok && std::bit_cast<double>(number.doubleBits) == expected.value;
        if (!overflow) ok = ok && single == expected.single;
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "«" << s.typed << "»: double " << std::hexfloat << std::bit_cast<double>(number.doubleBits)
                          << " expected " << expected.value << ", single " << std::hex << single << " expected "
                          << expected.single << ", tooLarge " << number.tooLarge << "/" << expected.tooLarge;
        }
    }
}

// Fixed cases in the same terms, each at an edge of one of the roundings.
TEST(DecimalConversionEdges, EdgesOfTheRoundings) {
    struct Case {
        const char* typed;
        bool negative;
        const char* digits;
        long pointAt;
        long exponent;
    };
    const Case cases[] = {
        {"1.7976931348623157E308", false, "17976931348623157", 1, 308},
        {"1.7976931348623158E308", false, "17976931348623158", 1, 308},
        {"4.9406564584124654E-324", false, "49406564584124654", 1, -324},
        {"2.4703282292062328E-324", false, "24703282292062328", 1, -324},
        {"3.4028235677973366E38", false, "34028235677973366", 1, 38},
        {"3.4028235677973362E38", false, "34028235677973362", 1, 38},
        {"1.4012984643248171E-45", false, "14012984643248171", 1, -45},
        {"-0.1", true, "01", 1, 0},
        {"123456789012345678.5", false, "1234567890123456785", 18, 0},
        {"9999999999999999999999", false, "9999999999999999999999", 22, 0},
    };
    arith::Unit unit(arith::Backend::Software);
    for (const Case& c : cases) {
        const Expected expected = reference(c.negative, c.digits, c.pointAt, c.exponent);
        const NumberValue number = convertNumber(scanNumber(bytesOf(c.typed), 0).number);
        EXPECT_EQ(number.tooLarge, expected.tooLarge) << c.typed;
        if (!expected.tooLarge) {
            EXPECT_EQ(std::bit_cast<double>(number.doubleBits), expected.value) << c.typed;
        }
    }
}

}  // namespace
}  // namespace rootfind::input
