/*
 * Computes the expected digits and texts with GMP rationals and integers, so no rounding of the
 * tested arithmetic can enter. A value is split into significand and binary exponent, scaled so
 * that sixteen digits stand before the point, shifted by a constant just under one half and cut to
 * an integer. exactDigits does this for a single value, while BinadeWalker does the costly set-up
 * once per power of ten and then only adds fixed-width integers. Both finish in settleDigits, and
 * the two text functions work from the resulting digits alone.
 */
#include "ExactReference.h"

#include <gmpxx.h>

#include <stdexcept>

#include "../common/Rationals.h"

namespace rootfind::output::testing {
namespace {

constexpr std::uint64_t kTen15 = 1'000'000'000'000'000ULL;
constexpr std::uint64_t kTen16 = 10 * kTen15;

using rootfind::test::floorOf;
using rootfind::test::powerOfTen;
using rootfind::test::powerOfTwo;

// m = significand * 2^binaryExponent as a reduced rational.
mpq_class exactValue(std::uint32_t significand, int binaryExponent) {
    return mpq_class(significand) * powerOfTwo(binaryExponent);
}

// About 0.49982, slightly less than half a unit of the sixteenth digit, so a tail of exactly one
// half is still cut off: 0.5 + 0.49982 stays below 1. The static is built once, even when several
// threads ask for it first, and is only read afterwards.
const mpq_class& halfUnit() {  // h * 10^16
    static const mpq_class h = 922 * powerOfTen(16) * powerOfTwo(-64);
    return h;
}

// P with 10^(P-1) <= m < 10^P.
int exactPoint(const mpq_class& m) {
    // At most one of the two loops moves the point. For m = 1 the first gives 1; for m = 0.001 the
    // second gives -2. m must be positive, since zero would keep the second loop running for ever;
    // callers handle zero beforehand.
    int point = 0;
    while (m >= powerOfTen(point)) ++point;
    while (m < powerOfTen(point - 1)) --point;
    return point;
}

template <typename Unsigned>
Unsigned toUnsigned(const mpz_class& value) {
    // One bit of the type stays free, so a uint64_t takes values below 2^63 and a 128-bit integer
    // values below 2^127.
    if (value < 0 || mpz_sizeinbase(value.get_mpz_t(), 2) > sizeof(Unsigned) * 8 - 1)
        throw std::range_error("reference value out of range");
    Unsigned result = 0;
    std::array<std::uint64_t, 2> limbs{};
    std::size_t count = 0;
    mpz_export(limbs.data(), &count, -1, sizeof(std::uint64_t), 0, 0, value.get_mpz_t());
    // The limbs arrive lowest first and are joined from the top. Two shifts by 32 replace one by
    // 64, which would be undefined for a 64-bit type. Zero exports no limbs and leaves the result
    // 0.
    for (std::size_t i = count; i-- > 0;) result = static_cast<Unsigned>((result << 32) << 32) | limbs[i];
    return result;
}

void significandOf(std::uint32_t exponentField, std::uint32_t fraction, std::uint32_t& significand, int& binaryExponent) {
    // Field 0 has no hidden bit but shares the scale 2^-149 with field 1, so denormals run on into
    // the normals without a gap. 1.0 has field 127, which gives 2^23 * 2^-23.
    significand = exponentField == 0 ? fraction : (fraction | (1U << 23));
    binaryExponent = exponentField == 0 ? -149 : static_cast<int>(exponentField) - 150;
}

// digits at P, with the move of the point when the fraction reaches 1 - h.
ExactDigits settleDigits(bool negative, std::uint64_t scaled, int point) {
    // The scaled value is below 10^16 + 0.5, so the floor can reach 10^16 but not pass it, and
    // replacing it by 10^15 one place higher loses nothing.
    if (scaled >= kTen16) return {negative, kTen15, point + 1};
    return {negative, scaled, point};
}

void pushTwoDigits(ReferenceText& text, int power) {
    const int magnitude = power < 0 ? -power : power;
    text.push(power < 0 ? '-' : '+');
    if (magnitude >= 100) text.push(static_cast<char>('0' + magnitude / 100));
    text.push(static_cast<char>('0' + magnitude / 10 % 10));
    text.push(static_cast<char>('0' + magnitude % 10));
}

void pushDecimal(ReferenceText& text, std::uint64_t value) {
    std::array<char, 20> reversed{};
    std::size_t n = 0;
    // The body runs at least once so that 0 gives the character '0'. Twenty places hold the
    // longest 64-bit value.
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) text.push(reversed[--n]);
}

}  // namespace

ExactDigits exactDigits(arith::Single value) {
    // The mask removes the sign, so both zeros return the default: no digits, point 0, not
    // negative.
    if ((value.bits & 0x7FFFFFFFU) == 0) return {};
    std::uint32_t significand = 0;
    int binaryExponent = 0;
    significandOf(value.exponentField(), value.fraction(), significand, binaryExponent);
    const mpq_class m = exactValue(significand, binaryExponent);
    const int point = exactPoint(m);
    const mpz_class scaled = floorOf(m * powerOfTen(16 - point) + halfUnit());
    return settleDigits(value.sign(), toUnsigned<std::uint64_t>(scaled), point);
}

BinadeWalker::BinadeWalker(std::uint32_t exponentField, bool negative, std::uint32_t fractionBegin)
    : exponentField_(exponentField), negative_(negative), fraction_(fractionBegin) {
    // Zero has no decimal point to search for, so it forms a segment of its own. The end at 1
    // makes next() set up the smallest denormal properly.
    if (exponentField_ == 0 && fraction_ == 0) {
        digits_ = {};  // zero: the first value of the lowest binade
        segmentEnd_ = 1;
        return;
    }
    startSegment();
}

arith::Single BinadeWalker::value() const {
    return arith::Single{(negative_ ? 0x80000000U : 0U) | (exponentField_ << 23) | fraction_};
}

// While the point stays the same, the scaled value grows by a constant step per significand. This
// sets up the start and the step as quotient and remainder over a common denominator, and finds
// where the point next moves.
void BinadeWalker::startSegment() {
    std::uint32_t significand = 0;
    int binaryExponent = 0;
    significandOf(exponentField_, fraction_, significand, binaryExponent);
    point_ = exactPoint(exactValue(significand, binaryExponent));

    // X(M) = M * C + H with C = 2^e * 10^(16 - P), over one common denominator.
    const mpq_class step = exactValue(1, binaryExponent) * powerOfTen(16 - point_);
    mpz_class denominator;
    mpz_lcm(denominator.get_mpz_t(), step.get_den_mpz_t(), halfUnit().get_den_mpz_t());
    const mpz_class stepNumerator = mpz_class(step.get_num()) * (denominator / step.get_den());
    const mpz_class start = significand * stepNumerator +
                            mpz_class(halfUnit().get_num()) * (denominator / halfUnit().get_den());
    denominator_ = toUnsigned<Uint128>(denominator);
    quotient_ = toUnsigned<std::uint64_t>(start / denominator);
    remainder_ = toUnsigned<Uint128>(start % denominator);
    stepQuotient_ = toUnsigned<std::uint64_t>(stepNumerator / denominator);
    stepRemainder_ = toUnsigned<Uint128>(stepNumerator % denominator);
    // Both remainders are below the denominator, so their sum in next() stays below 2^127 and
    // cannot overflow.
    if (denominator_ >> 126 != 0) throw std::range_error("reference denominator too wide");

    // The first significand whose value reaches 10^P starts the next segment.
    const mpq_class limit = powerOfTen(point_) / exactValue(1, binaryExponent);
    mpz_class first;
    mpz_cdiv_q(first.get_mpz_t(), limit.get_num_mpz_t(), limit.get_den_mpz_t());
    const std::uint64_t base = exponentField_ == 0 ? 0 : (1U << 23);
    segmentEnd_ = first > mpz_class(static_cast<unsigned long>(base + kFractions))
                      ? kFractions
                      : toUnsigned<std::uint64_t>(first) - base;
    settle();
}

double BinadeWalker::distanceToBoundary() const {
    // The smaller distance is chosen in exact integers, so a tiny gap just below a boundary isn't
    // lost in the conversion to double.
    const Uint128 nearest = remainder_ < denominator_ - remainder_ ? remainder_ : denominator_ - remainder_;
    return static_cast<double>(nearest) / static_cast<double>(denominator_);
}

void BinadeWalker::settle() { digits_ = settleDigits(negative_, quotient_, point_); }

void BinadeWalker::next() {
    ++fraction_;
    // Must come before the segment check: past the last fraction there is no value of this binade
    // left to set up.
    if (done()) return;
    if (fraction_ >= segmentEnd_) {
        startSegment();
        return;
    }
    quotient_ += stepQuotient_;
    remainder_ += stepRemainder_;
    // One subtraction is enough, because the sum of two remainders is less than twice the
    // denominator.
    if (remainder_ >= denominator_) {
        remainder_ -= denominator_;
        ++quotient_;
    }
    settle();
}

ReferenceText referenceNumberText(const ExactDigits& exact) {
    ReferenceText text;
    if (exact.digits == 0) {
        text.push(' ');
        text.push('0');
        return text;
    }
    text.push(exact.negative ? '-' : ' ');

    // Seven digits, the eighth deciding, half away from zero.
    std::uint64_t kept = exact.digits / 1'000'000'000ULL;
    int point = exact.point;
    if (exact.digits / 100'000'000ULL % 10 >= 5) ++kept;
    // 9999999 rounded up becomes 10000000, which is 1000000 with the point one place further
    // right.
    if (kept == 10'000'000ULL) {
        kept = 1'000'000ULL;
        ++point;
    }
    int count = 7;
    // Ends because kept is at least 10^6 here and so has a nonzero digit.
    while (kept % 10 == 0) {
        kept /= 10;
        --count;
    }
    ReferenceText digits;
    pushDecimal(digits, kept);
    const std::string_view d = digits.view();
    const int exponent = point - count;

    // Fixed notation needs the last digit no lower than 10^-7 and at most seven places before the
    // point. The digits 1234567 print as .1234567 with point 0, but as 1.234567E-02 with point -1.
    if (exponent >= -7 && point <= 7) {
        if (point <= 0) {
            text.push('.');
            for (int i = 0; i < -point; ++i) text.push('0');
            for (char ch : d) text.push(ch);
        } else if (point >= count) {
            for (char ch : d) text.push(ch);
            for (int i = count; i < point; ++i) text.push('0');
        } else {
            for (int i = 0; i < count; ++i) {
                if (i == point) text.push('.');
                text.push(d[static_cast<std::size_t>(i)]);
            }
        }
    } else {
        text.push(d[0]);
        if (count > 1) {
            text.push('.');
            for (char ch : d.substr(1)) text.push(ch);
        }
        text.push('E');
        pushTwoDigits(text, point - 1);
    }
    return text;
}

ReferenceText referenceTwoDigitField(const ExactDigits& exact) {
    ReferenceText text;
    const bool negative = exact.negative && exact.digits != 0;
    const int point = exact.point;

    // The integer the value rounds to, half away from zero on the 16 digits; below 0.1 it is 0.
    std::uint64_t integer = 0;
    int integerDigits = 0;
    if (exact.digits != 0 && point >= 16) {
        integerDigits = point;  // far too wide for any fallback but the exponent form
    } else if (exact.digits != 0 && point >= 0) {
        std::uint64_t scale = 1;
        for (int i = 0; i < 16 - point; ++i) scale *= 10;
        // 2.5 has point 1 and scale 10^15: the integer is 2, the next digit 5 raises it to 3.
        // Points from 16 up are kept out of this branch because scale / 10 would become 0.
        integer = exact.digits / scale;
        if (exact.digits / (scale / 10) % 10 >= 5) ++integer;
        for (std::uint64_t v = integer; v != 0; v /= 10) ++integerDigits;
    }

    // Counts the characters beyond the two of the field, minus sign included. An integer of 0
    // counts no digits here.
    const int excess = integerDigits + (negative ? 1 : 0) - 2;
    if (excess <= 0) {
        int padding = -excess;
        // Gives " 0" for a positive value rounded to zero and "-0" for a negative one.
        if (integerDigits == 0) --padding;  // the zero digit takes a padding place
        for (int i = 0; i < padding; ++i) text.push(' ');
        if (negative) text.push('-');
        pushDecimal(text, integer);
    } else if (excess <= 4) {
        // Up to six characters are written in full behind the percent sign, such as %123456 or
        // %-12345.
        text.push('%');
        if (negative) text.push('-');
        pushDecimal(text, integer);
    } else {
        std::uint64_t first = exact.digits / kTen15;
        int power = point - 1;
        // Only the second digit decides: 9500000 has first digit 9 and then 5, becomes 10 and
        // prints as "% 1E+07".
        if (exact.digits / (kTen15 / 10) % 10 >= 5) ++first;
        if (first == 10) {
            first = 1;
            ++power;
        }
        text.push('%');
        text.push(negative ? '-' : ' ');
        text.push(static_cast<char>('0' + first));
        text.push('E');
        pushTwoDigits(text, power);
    }
    return text;
}

}  // namespace rootfind::output::testing
