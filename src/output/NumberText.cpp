/*
 * Turns a Single into print text in three steps: its decimal form, rounding to the printed digits,
 * then layout through one advancing write pointer into a caller's or per-thread buffer.
 */
#include "output/NumberText.h"

#include <algorithm>

#include "output/detail/ExponentText.h"

namespace rootfind::output {

std::string_view layoutNumberText(const DecimalForm& form, NumberTextBuffer& buffer) {
    char* out = buffer.data();
    const std::string_view digits = form.digitText();
    const int count = form.count;
    const int point = form.pointPosition();
    *out++ = form.sign;

    const auto put = [&out](std::string_view text) { out = std::copy(text.begin(), text.end(), out); };
    const auto zeros = [&out](int n) {
        for (; n > 0; --n) *out++ = '0';
    };
    // The last digit's place counts too: 1234567 with exponent -8 has P = -1 but becomes
    // "1.234567E-02".
    if (useFixedNotation(form.exponent, point)) {
        if (point <= 0) {
            // digits 15, P = -1 -> ".015"
            *out++ = '.';
            zeros(-point);
            put(digits);
        } else if (count <= point) {
            // digits 12, P = 4 -> "1200"
            put(digits);
            // With count equal to point this adds nothing, so 12 with P = 2 ends without a point.
            zeros(point - count);
        } else {
            // digits 15, P = 1 -> "1.5"
            put(digits.substr(0, static_cast<std::size_t>(point)));
            *out++ = '.';
            put(digits.substr(static_cast<std::size_t>(point)));
        }
    } else {
        // digits 123, P = 9 -> "1.23E+08"; digits 1, P = -7 -> "1E-08"
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            put(digits.substr(1));
        }
        detail::putExponent(point - 1, [&out](char ch) { *out++ = ch; });
    }
    return {buffer.data(), static_cast<std::size_t>(out - buffer.data())};
}

std::string_view numberToText(arith::Unit& unit, arith::Single value) {
    thread_local NumberTextBuffer buffer;
    // Rounding must come before layout, because dropping trailing zeros raises the exponent: 0.1
    // arrives as 1000000014901161 with exponent -16, and rounding leaves 1 with exponent -1,
    // giving " .1" instead of exponential notation.
    return layoutNumberText(roundDigits(toDecimalForm(unit, value), kPrintedDigits), buffer);
}

}  // namespace rootfind::output
