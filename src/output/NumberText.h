#pragma once
// The plain print text of a number: its decimal form rounded to 7 significant digits, laid out
// in fixed or exponential notation behind one sign character (a blank or "-").

#include <array>
#include <string_view>

#include "arith/Extended.h"
#include "arith/Unit.h"
#include "output/DecimalForm.h"

namespace rootfind::output {

// Plain printing shows a Single's 7 significant digits.
inline constexpr int kPrintedDigits = 7;

// The longest print text has 13 characters ("-3.402823E+38"); the buffer also holds the layout
// of an unrounded 16-digit form.
using NumberTextBuffer = std::array<char, 32>;

// Fixed notation holds at most 7 digits before the point, the last one at most 7 places after.
constexpr bool useFixedNotation(int exponent, int pointPosition) {
    return exponent >= -kPrintedDigits && pointPosition <= kPrintedDigits;
}

// Lays out a form (already rounded by the caller) into buffer; the view points into buffer.
std::string_view layoutNumberText(const DecimalForm& form, NumberTextBuffer& buffer);

// The print text of value, with no blank after it. The view points into one buffer of the
// calling thread that the next call overwrites; nothing is allocated.
std::string_view numberToText(arith::Unit& unit, arith::Single value);

}  // namespace rootfind::output
