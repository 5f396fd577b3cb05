#include "output/DecimalForm.h"

#include <bit>
#include <cassert>

#include "arith/Int128.h"
#include "arith/PowersOfTen.h"

namespace rootfind::output {
namespace {

using arith::Uint128;

// 64-bit significand, round to nearest, affine infinities; the low byte (the exception masks)
// is the caller's.
constexpr arith::ControlWord kConversionHighByte = 0x1300;

// h = 922 * 2^-64, a hair under half a unit of the 16th decimal place. A scaled fraction that
// lies within h of the next unit is read as that unit, which absorbs the table scaling's error
// on values with 16 digits or fewer.
constexpr std::uint64_t kHalfUnitNumerator = 922;
// 1 - h: a fraction this large would give 17 digits, so the point moves one place.
constexpr arith::Extended kOneMinusH{0xFFFFFFFFFFFFFC66ULL, 0x3FFE};
static_assert(kOneMinusH.significand == ~std::uint64_t{0} - kHalfUnitNumerator + 1);
// 0.1 in extended, rounded to nearest.
constexpr arith::Extended kTenth = arith::kPowersOfTen[-1 - arith::kLowestPowerOfTen];
static_assert(kTenth == arith::Extended{0xCCCCCCCCCCCCCCCDULL, 0x3FFB});

constexpr int kFractionBits = 72;
constexpr Uint128 kFractionMask = (Uint128{1} << kFractionBits) - 1;

// The Single's magnitude in the extended format: exact, as the value widened to a double and
// loaded would be (a denormal becomes a normal value), so no operation of the unit is needed.
arith::Extended exactMagnitude(arith::Single value) {
    constexpr int kSingleBias = 127;
    std::uint64_t significand = std::uint64_t{value.fraction()} << 40;  // below the integer bit
    int exponent = static_cast<int>(value.exponentField()) - kSingleBias;
    if (value.exponentField() == 0) {
        // fraction * 2^-149: its top bit becomes the integer bit.
        const int top = 31 - std::countl_zero(value.fraction());
        exponent = top - 149;
        significand <<= 23 - top;
    }
    return {significand | (std::uint64_t{1} << 63),
            static_cast<std::uint16_t>(exponent + arith::Extended::kBias)};
}

// P with 10^(P-1) <= m < 10^P, or one less; never more. From log10(m) ~ log10(2) * (e + x),
// where x is the top of the fraction: the chord lies below log2(1 + x) by at most 0.087, and the
// margin of 2^-10 keeps the truncated constant from ever overestimating, so the estimate falls
// short by at most 0.03 + 0.001 of a decade.
int estimatePointPosition(arith::Extended magnitude) {
    constexpr std::int64_t kLog10Of2 = 1292913986;  // log10(2) * 2^32, truncated
    constexpr std::int64_t kMargin = std::int64_t{1} << 38;  // 2^-10 at the product's scale 2^48
    const std::int64_t binaryExponent = std::int64_t{magnitude.exponent()} - arith::Extended::kBias;
    const std::int64_t log2Fixed =
        binaryExponent * 65536 + static_cast<std::int64_t>((magnitude.significand >> 47) & 0xFFFFU);
    return static_cast<int>((log2Fixed * kLog10Of2 - kMargin) >> 48) + 1;
}

DecimalForm specialForm(arith::Single value) {
    DecimalForm form;
    form.sign = value.sign() ? '-' : ' ';
    std::string_view text = "1#NAN";
    if (value.fraction() == 0) {
        text = "1#INF";
    } else if (value == arith::kSingleIndefinite) {
        text = "1#IND";
    }
    text.copy(form.digits.data(), text.size());
    form.count = static_cast<std::uint8_t>(text.size());
    form.exponent = static_cast<std::int16_t>(1 - static_cast<int>(text.size()));
    return form;
}

}  // namespace

DecimalForm toDecimalForm(arith::Unit& unit, arith::Single value) {
    if ((value.bits & 0x7FFFFFFFU) == 0) return DecimalForm{};
    if (value.exponentField() == 0xFF) return specialForm(value);

    DecimalForm form;
    form.sign = value.sign() ? '-' : ' ';

    // Scaling: f = m * 10^-P in [0.1, 1 - h).
    const arith::ControlWordScope scope(
        unit, static_cast<arith::ControlWord>((unit.controlWord() & 0x00FFU) | kConversionHighByte));
    const arith::Extended magnitude = exactMagnitude(value);
    int point = estimatePointPosition(magnitude);
    assert(point >= -arith::kHighestPowerOfTen && point <= -arith::kLowestPowerOfTen);
    arith::Extended f = unit.multiply(magnitude, arith::kPowersOfTen[static_cast<std::size_t>(
                                                     -point - arith::kLowestPowerOfTen)]);
    if (arith::magnitudeAtLeast(f, kOneMinusH)) {
        ++point;
        f = unit.multiply(f, kTenth);
    }

    // f as a 72-bit binary fraction (f < 1 has exponent -1 to -4, so nothing is lost), plus h,
    // then one digit per multiplication by ten: the 16 digits are floor((f + h) * 10^16).
    const int binaryExponent = int{f.exponent()} - arith::Extended::kBias;
    assert(binaryExponent >= -4 && binaryExponent <= -1);
    Uint128 fraction = Uint128{f.significand} << (kFractionBits - 63 + binaryExponent);
    fraction += Uint128{kHalfUnitNumerator} << (kFractionBits - 64);
    int last = 0;
    for (int i = 0; i < DecimalForm::kMaxDigits; ++i) {
        fraction *= 10;
        const auto digit = static_cast<char>('0' + static_cast<int>(fraction >> kFractionBits));
        fraction &= kFractionMask;
        form.digits[static_cast<std::size_t>(i)] = digit;
        if (digit != '0') last = i;
    }

    form.count = static_cast<std::uint8_t>(last + 1);
    form.exponent = static_cast<std::int16_t>(point - form.count);
    return form;
}

DecimalForm roundDigits(const DecimalForm& form, int keep) {
    DecimalForm result = form;
    if (keep >= 0 && keep < form.count) {
        const char deciding = form.digits[static_cast<std::size_t>(keep)];
        result.exponent = static_cast<std::int16_t>(form.exponent + form.count - keep);
        int count = keep;
        if (deciding >= '5') {
            // Carry from the last kept digit; a digit that becomes ten is dropped.
            while (count > 0 && result.digits[static_cast<std::size_t>(count - 1)] == '9') {
                --count;
                ++result.exponent;
            }
            if (count == 0) {
                result.digits[0] = '1';  // 999 -> 1 with the exponent raised; keep 0 -> 1
                count = 1;
            } else {
                ++result.digits[static_cast<std::size_t>(count - 1)];
            }
        } else if (count == 0) {
            result.digits[0] = '0';  // everything rounded away
            count = 1;
        }
        result.count = static_cast<std::uint8_t>(count);
    }
    while (result.count > 1 && result.digits[result.count - 1U] == '0') {
        --result.count;
        ++result.exponent;
    }
    return result;
}

}  // namespace rootfind::output
