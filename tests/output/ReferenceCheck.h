#pragma once
// The check of one value against the exact reference, shared by the sampled and the exhaustive
// runs: the print text and the "##" field must agree; the 16-digit form may differ from the
// exact one by one unit in its last place, where the table scaling meets a rounding boundary.

#include <cstdint>
#include <string>

#include "../common/Hex.h"
#include "ExactReference.h"
#include "arith/Unit.h"
#include "output/DecimalForm.h"
#include "output/NumberText.h"
#include "output/Template.h"

namespace rootfind::output::testing {

enum class Verdict : std::uint8_t { Same, LastDigitDiffers, Disagrees };

struct ValueCheck {
    Verdict text = Verdict::Same;
    Verdict field = Verdict::Same;
    Verdict form = Verdict::Same;
    DecimalForm found;  // the 16-digit form the unit gave
};

inline ExactDigits digitsOf(const DecimalForm& form) {
    std::uint64_t digits = 0;
    for (int i = 0; i < DecimalForm::kMaxDigits; ++i) {
        digits = digits * 10 + (i < form.count ? static_cast<std::uint64_t>(form.digits[static_cast<std::size_t>(i)] - '0') : 0);
    }
    if (form.isZero()) return {};
    return {form.sign == '-', digits, form.pointPosition()};
}

// Forms one unit of the 16th digit apart, the decade boundary included.
inline bool oneUnitApart(const ExactDigits& a, const ExactDigits& b) {
    constexpr std::uint64_t kTen15 = 1'000'000'000'000'000ULL;
    if (a.negative != b.negative) return false;
    if (a.point == b.point) return a.digits + 1 == b.digits || b.digits + 1 == a.digits;
    const ExactDigits& high = a.point > b.point ? a : b;
    const ExactDigits& low = a.point > b.point ? b : a;
    return high.point == low.point + 1 && high.digits == kTen15 && low.digits == 10 * kTen15 - 1;
}

inline ValueCheck checkValue(arith::Unit& unit, arith::Single value, const ExactDigits& exact) {
    constexpr FieldSpec kTwoDigits{FieldKind::Numeric, 2, 0, 0, 0};
    ValueCheck check;
    if (numberToText(unit, value) != referenceNumberText(exact).view()) check.text = Verdict::Disagrees;
    check.found = toDecimalForm(unit, value);
    if (formatField(check.found, kTwoDigits).view() != referenceTwoDigitField(exact).view()) check.field = Verdict::Disagrees;
    const ExactDigits found = digitsOf(check.found);
    if (!(found == exact)) check.form = oneUnitApart(found, exact) ? Verdict::LastDigitDiffers : Verdict::Disagrees;
    return check;
}

inline std::string describeCheck(arith::Unit& unit, arith::Single value, const ExactDigits& exact) {
    constexpr FieldSpec kTwoDigits{FieldKind::Numeric, 2, 0, 0, 0};
    const DecimalForm form = toDecimalForm(unit, value);
    return "bits=" + rootfind::test::hexText(value) + " text \"" + std::string(numberToText(unit, value)) + "\" (exact \"" +
           std::string(referenceNumberText(exact).view()) + "\") field \"" +
           std::string(formatField(form, kTwoDigits).view()) + "\" (exact \"" +
           std::string(referenceTwoDigitField(exact).view()) + "\") digits " + std::string(form.digitText()) +
           " P=" + std::to_string(form.pointPosition()) + " (exact " + std::to_string(exact.digits) +
           " P=" + std::to_string(exact.point) + ")";
}

}  // namespace rootfind::output::testing
