#pragma once
// scanNumber: the syntax of a typed number, in its decimal form (blanks ignored inside, the
// point rules, E or D exponents, the type suffixes) and its hexadecimal and octal forms (an
// ampersand first). The scanner only reads; the conversion to a value is a separate step.

#include <cstddef>
#include <cstdint>
#include <span>

#include "arith/Unit.h"

namespace rootfind::input {

// The type suffix typed after a number.
enum class Suffix : std::uint8_t { None, Single, Double, Integer, Long };  // none ! # % &

// A decimal number as M x 10^E: M the first 18 significant digits (missing digits counting
// as zeros, further digits dropped), E limited to -346..314. M is 0 for a number without a
// non-zero digit, whose sign is dropped.
struct DecimalNumber {
    static constexpr std::int32_t kMinExponent = -346;
    static constexpr std::int32_t kMaxExponent = 314;
    static constexpr int kDigits = 18;

    bool negative = false;
    std::uint64_t mantissa = 0;
    std::int32_t exponent = 0;
    friend constexpr bool operator==(const DecimalNumber&, const DecimalNumber&) = default;
};

// What scanNumber read for one item.
struct ScannedNumber {
    bool radixForm = false;      // &H or &O: the value is `integer`
    DecimalNumber decimal{};     // the decimal form's value
    // A plain integer: at least one digit, no point, no exponent letter (and every radix
    // number); its value is `integer` when it fits 32 bits.
    bool plainInteger = false;
    std::int32_t integer = 0;
    bool fitsInt16 = false;
    bool fitsInt32 = false;
    Suffix suffix = Suffix::None;
};

// What scanNumber read and where it stopped.
struct NumberScan {
    ScannedNumber number;
    std::size_t end = 0;  // the first character after the number
};

// Scans one numeric item from `position`, leading blanks included. Never fails: a number
// without digits is zero, and what does not continue the number is left for the caller.
NumberScan scanNumber(std::span<const std::uint8_t> line, std::size_t position);

// The value of a numeric item: its double (bits), its 32-bit integer when it is a plain
// integer, the range tests, and tooLarge when the magnitude reached the largest double.
struct NumberValue {
    std::uint64_t doubleBits = 0;
    std::int32_t integer = 0;
    bool plainInteger = false;
    bool fitsInt16 = false;
    bool fitsInt32 = false;
    bool tooLarge = false;
    Suffix suffix = Suffix::None;
};

// The value of a scanned item. Raises no error itself: tooLarge is reported.
NumberValue convertNumber(const ScannedNumber& number);

// M x 10^E rounded to double through the unit's decimal scaling (arith/DecimalToDouble.h):
// tooLarge (and no double) when the magnitude is not below the largest finite double.
struct DoubleConversion {
    std::uint64_t bits = 0;
    bool tooLarge = false;
};
DoubleConversion decimalToDouble(DecimalNumber number);

// The suffix rules: % needs fitsInt16 and & needs fitsInt32, else "Type mismatch" (13).
void checkSuffix(const NumberValue& number);

// The Single of a numeric item: "Overflow" (6) for tooLarge and beyond the Single range; a
// value too small becomes a subnormal or zero.
arith::Single toSingle(arith::Unit& unit, const NumberValue& number);

}  // namespace rootfind::input
