#pragma once
// The decimal form of a Single: a sign, up to 16 significant digits and the power of ten of the
// last digit. The template fields and the plain number text are both built from it.

#include <array>
#include <cstdint>
#include <string_view>

#include "arith/Extended.h"
#include "arith/Unit.h"

namespace rootfind::output {

struct DecimalForm {
    static constexpr int kMaxDigits = 16;

    char sign = ' ';                          // ' ' for zero and positive values, '-' for negative
    std::array<char, kMaxDigits> digits{'0'};  // most significant first; no trailing zeros
    std::uint8_t count = 1;                   // 1..16
    std::int16_t exponent = 0;                // magnitude = digits as an integer * 10^exponent

    // Digits before the decimal point; 0 or negative for a magnitude below 1.
    int pointPosition() const { return exponent + count; }
    std::string_view digitText() const { return {digits.data(), count}; }
    // The form of zero, and what roundDigits leaves when everything rounds away.
    bool isZero() const { return count == 1 && digits[0] == '0'; }
    // An infinity or NaN arrived: the digits are "1#INF", "1#IND" or "1#NAN".
    bool isSpecial() const { return count > 1 && digits[1] == '#'; }

    friend bool operator==(const DecimalForm& a, const DecimalForm& b) {
        return a.sign == b.sign && a.count == b.count && a.exponent == b.exponent &&
               a.digitText() == b.digitText();
    }
};

// The value's 16 significant digits, f rounded at the 16th place where a remainder below
// 0.50018 of a unit is dropped (so an exact half rounds down), trailing zeros removed. Works in
// Extended on the unit's backend, with the control word's high byte at 13h (64-bit precision,
// round to nearest) for the length of the call; the whole previous word is restored. The low
// byte stays the caller's: with the precision exception masked, as in the system's word 1332h,
// nothing is raised. +0 and -0 give the form of zero; an infinity gives "1#INF", the negative
// quiet NaN with an empty payload "1#IND" and any other NaN "1#NAN", each with the point after
// the "1".
DecimalForm toDecimalForm(arith::Unit& unit, arith::Single value);

// The form rounded half away from zero to keep significant digits, decided by the first
// dropped digit alone. keep < 0 or keep >= count leaves the digits; keep = 0 gives the digit 1
// (first digit 5 or more) or the digit 0, which callers treat as zero whatever its exponent.
// Trailing zeros are removed, at least one digit remains.
DecimalForm roundDigits(const DecimalForm& form, int keep);

}  // namespace rootfind::output
