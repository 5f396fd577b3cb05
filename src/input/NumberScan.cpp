#include "input/NumberScan.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "arith/DecimalToDouble.h"
#include "errors/RunError.h"

namespace rootfind::input {

namespace {

// Inside a decimal number these are ignored wherever they stand.
constexpr bool isNumberBlank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
constexpr std::uint8_t upper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 0x20) : c; }

constexpr Suffix suffixOf(std::uint8_t c) {
    switch (c) {
        case '!':
            return Suffix::Single;
        case '#':
            return Suffix::Double;
        case '%':
            return Suffix::Integer;
        case '&':
            return Suffix::Long;
        default:
            return Suffix::None;
    }
}

constexpr bool inInt16Range(std::int64_t v) { return v >= -32768 && v <= 32767; }
constexpr bool inInt32Range(std::int64_t v) { return v >= -2147483648LL && v <= 2147483647LL; }

// Exponent digits beyond this change nothing: E is limited to -346..314 in the end.
constexpr std::int64_t kExponentSaturation = 1'000'000'000LL;

std::size_t skipBlanks(std::span<const std::uint8_t> line, std::size_t at) {
    while (at < line.size() && isNumberBlank(line[at])) ++at;
    return at;
}

// An optional sign at `at`: true for a minus; `at` moves past it.
bool scanSign(std::span<const std::uint8_t> line, std::size_t& at) {
    if (at >= line.size() || (line[at] != '+' && line[at] != '-')) return false;
    return line[at++] == '-';
}

// A type suffix at `at`, if one stands there; `at` moves past it.
Suffix scanSuffix(std::span<const std::uint8_t> line, std::size_t& at) {
    if (at >= line.size()) return Suffix::None;
    const Suffix suffix = suffixOf(line[at]);
    if (suffix != Suffix::None) ++at;
    return suffix;
}

// The digits and the point of a decimal mantissa, blanks ignored among them.
struct MantissaDigits {
    std::uint64_t value = 0;  // the first 18 significant digits
    unsigned significant = 0;  // digits in value, from the first non-zero one
    int dropped = 0;           // significant digits after the 18th
    std::int64_t shift = 0;    // power of ten of the last digit kept in value
    bool anyDigit = false;
    bool point = false;
};

MantissaDigits scanMantissa(std::span<const std::uint8_t> line, std::size_t& at) {
    constexpr auto kDigits = static_cast<unsigned>(DecimalNumber::kDigits);
    // Locals, not the record's fields, so that the loop keeps them in registers.
    std::uint64_t value = 0;
    unsigned significant = 0;
    int dropped = 0;
    std::int64_t shift = 0;
    bool anyDigit = false;
    bool point = false;
    std::size_t i = at;
    for (; i < line.size(); ++i) {
        const std::uint8_t c = line[i];
        const auto digit = static_cast<unsigned>(c - '0');
        if (digit <= 9) {
            anyDigit = true;
            if (significant - 1U < kDigits - 1U) {  // the usual case: 1..17 digits so far
                value = value * 10 + digit;
                ++significant;
                if (point) --shift;
            } else if (significant == 0) {
                if (digit != 0) {
                    value = digit;
                    significant = 1;
                }
                if (point) --shift;  // a leading zero after the point, or the first digit
            } else {
                ++dropped;
                if (!point) ++shift;  // dropped, not rounded, but still counted for the magnitude
            }
        } else if (isNumberBlank(c)) {
            continue;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            // A second point ends the mantissa; it belongs to the number only when no digit
            // came before it (". ." is then zero), else it is left for what follows.
            if (c == '.' && !anyDigit) ++i;
            break;
        }
    }
    at = i;
    return {value, significant, dropped, shift, anyDigit, point};
}

// The exponent part: E or D, blanks, an optional sign, digits (blanks ignored among them).
struct ExponentPart {
    bool letter = false;
    std::int64_t value = 0;  // saturated far beyond what can matter
};

ExponentPart scanExponent(std::span<const std::uint8_t> line, std::size_t& at) {
    ExponentPart e;
    if (at >= line.size() || (upper(line[at]) != 'E' && upper(line[at]) != 'D')) return e;
    e.letter = true;
    at = skipBlanks(line, at + 1);
    const bool negative = scanSign(line, at);
    for (; at < line.size(); ++at) {
        const std::uint8_t c = line[at];
        if (isDigit(c)) {
            e.value = std::min<std::int64_t>(e.value * 10 + (c - '0'), kExponentSaturation);
        } else if (!isNumberBlank(c)) {
            break;
        }
    }
    if (negative) e.value = -e.value;
    return e;
}

// M x 10^E of a mantissa with a non-zero digit: missing digits count as zeros, so that M
// always has 18 digits.
DecimalNumber decimalValue(bool negative, const MantissaDigits& m, std::int64_t exponent) {
    static constexpr std::uint64_t kPowers[DecimalNumber::kDigits] = {
        1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000,
        10'000'000'000, 100'000'000'000, 1'000'000'000'000, 10'000'000'000'000, 100'000'000'000'000,
        1'000'000'000'000'000, 10'000'000'000'000'000, 100'000'000'000'000'000};
    const unsigned missing = static_cast<unsigned>(DecimalNumber::kDigits) - m.significant;
    const std::int64_t e = std::clamp<std::int64_t>(m.shift - missing + exponent, DecimalNumber::kMinExponent,
                                                    DecimalNumber::kMaxExponent);
    return DecimalNumber{negative, m.value * kPowers[missing], static_cast<std::int32_t>(e)};
}

// The integer reading of a plain integer. One of more than 10 significant digits fits
// neither range.
void setPlainInteger(ScannedNumber& number, bool negative, const MantissaDigits& m) {
    if (m.dropped != 0 || m.value > 9'999'999'999ULL) return;
    const auto magnitude = static_cast<std::int64_t>(m.value);
    const std::int64_t value = negative ? -magnitude : magnitude;
    number.fitsInt16 = inInt16Range(value);
    number.fitsInt32 = inInt32Range(value);
    if (number.fitsInt32) number.integer = static_cast<std::int32_t>(value);
}

// Decimal form: sign, mantissa, exponent, suffix, with blanks skipped between any two parts.
NumberScan scanDecimal(std::span<const std::uint8_t> line, std::size_t at) {
    NumberScan scan;
    ScannedNumber& number = scan.number;
    at = skipBlanks(line, at);
    const bool negative = scanSign(line, at);
    const MantissaDigits mantissa = scanMantissa(line, at);
    at = skipBlanks(line, at);
    const ExponentPart exponent = scanExponent(line, at);
    at = skipBlanks(line, at);
    number.suffix = scanSuffix(line, at);
    scan.end = at;

    if (mantissa.significant > 0) number.decimal = decimalValue(negative, mantissa, exponent.value);
    number.plainInteger = mantissa.anyDigit && !mantissa.point && !exponent.letter;
    if (number.plainInteger) setPlainInteger(number, negative, mantissa);
    return scan;
}

// &H and &O forms: no blanks inside; the digits form a 32-bit pattern.
NumberScan scanRadix(std::span<const std::uint8_t> line, std::size_t at) {
    const std::size_t size = line.size();
    ScannedNumber number;
    number.radixForm = true;
    number.plainInteger = true;
    ++at;  // the ampersand
    unsigned radix = 8;
    if (at < size && upper(line[at]) == 'H') {
        radix = 16;
        ++at;
    } else if (at < size && upper(line[at]) == 'O') {
        ++at;
    }
    const bool negative = scanSign(line, at);

    std::uint32_t digits = 0;
    bool beyond32Bits = false;
    for (; at < size; ++at) {
        const std::uint8_t c = upper(line[at]);
        unsigned digit = 0;
        if (isDigit(c)) {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10U;
        } else {
            break;
        }
        if (digit >= radix) break;
        // Digits beyond 32 bits keep the low 32 bits of the value.
        if (digits > (std::numeric_limits<std::uint32_t>::max() - digit) / radix) beyond32Bits = true;
        digits = digits * radix + digit;
    }
    number.suffix = scanSuffix(line, at);

    const std::uint32_t pattern = negative ? 0U - digits : digits;
    // 0 to FFFFh without a sign or the suffix & is a 16-bit value: &HFFFF is -1, &HFFFF& 65535.
    if (!negative && pattern <= 0xFFFFU && number.suffix != Suffix::Long) {
        number.integer = static_cast<std::int16_t>(pattern);
    } else {
        number.integer = static_cast<std::int32_t>(pattern);
    }
    number.fitsInt16 = inInt16Range(number.integer);
    number.fitsInt32 = !beyond32Bits && (negative ? digits <= 0x80000000U : digits < 0x80000000U);
    return {number, at};
}

}  // namespace

NumberScan scanNumber(std::span<const std::uint8_t> line, std::size_t position) {
    std::size_t at = position;
    while (at < line.size() && isNumberBlank(line[at])) ++at;
    if (at < line.size() && line[at] == '&') return scanRadix(line, at);
    return scanDecimal(line, at);
}

DoubleConversion decimalToDouble(DecimalNumber number) {
    const arith::ScaledDouble scaled = arith::decimalToDouble(number.negative, number.mantissa, number.exponent);
    return {scaled.bits, scaled.tooLarge};
}

NumberValue convertNumber(const ScannedNumber& number) {
    NumberValue value;
    value.plainInteger = number.plainInteger;
    value.fitsInt16 = number.fitsInt16;
    value.fitsInt32 = number.fitsInt32;
    value.integer = number.integer;
    value.suffix = number.suffix;
    if (number.radixForm) {
        value.doubleBits = std::bit_cast<std::uint64_t>(static_cast<double>(number.integer));  // exact
    } else {
        const DoubleConversion converted = decimalToDouble(number.decimal);
        value.doubleBits = converted.bits;
        value.tooLarge = converted.tooLarge;
    }
    return value;
}

void checkSuffix(const NumberValue& number) {
    if ((number.suffix == Suffix::Integer && !number.fitsInt16) || (number.suffix == Suffix::Long && !number.fitsInt32)) {
        raiseError(error::kTypeMismatch);
    }
}

arith::Single toSingle(arith::Unit& unit, const NumberValue& number) {
    if (number.tooLarge) raiseError(error::kOverflow);
    return unit.storeSingle(unit.loadDouble(number.doubleBits));
}

}  // namespace rootfind::input
