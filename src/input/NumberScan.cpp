#include "input/NumberScan.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "arith/PowersOfTen.h"
#include "input/detail/ExtendedProduct.h"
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

// Decimal form: sign, mantissa, exponent, suffix, with blanks skipped between any two parts.
NumberScan scanDecimal(std::span<const std::uint8_t> line, std::size_t at) {
    const std::size_t size = line.size();
    auto skipBlanks = [&] {
        while (at < size && isNumberBlank(line[at])) ++at;
    };

    ScannedNumber number;
    bool negative = false;
    skipBlanks();
    if (at < size && (line[at] == '+' || line[at] == '-')) {
        negative = line[at] == '-';
        ++at;
    }

    std::uint64_t mantissa = 0;
    unsigned significant = 0;  // digits in the mantissa, from the first non-zero one
    constexpr auto kDigits = static_cast<unsigned>(DecimalNumber::kDigits);
    int dropped = 0;         // significant digits after the 18th
    std::int64_t shift = 0;  // power of ten of the last digit kept in the mantissa
    bool anyDigit = false;
    bool point = false;
    for (; at < size; ++at) {
        const std::uint8_t c = line[at];
        const auto digit = static_cast<unsigned>(c - '0');
        if (digit <= 9) {
            anyDigit = true;
            if (significant - 1U < kDigits - 1U) {  // the usual case: 1..17 digits so far
                mantissa = mantissa * 10 + digit;
                ++significant;
                if (point) --shift;
            } else if (significant == 0) {
                if (digit != 0) {
                    mantissa = digit;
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
            if (c == '.' && !anyDigit) ++at;
            break;
        }
    }
    const std::uint64_t digitsValue = mantissa;

    bool exponentLetter = false;
    std::int64_t exponent = 0;
    skipBlanks();
    if (at < size && (upper(line[at]) == 'E' || upper(line[at]) == 'D')) {
        exponentLetter = true;
        ++at;
        skipBlanks();
        bool exponentNegative = false;
        if (at < size && (line[at] == '+' || line[at] == '-')) {
            exponentNegative = line[at] == '-';
            ++at;
        }
        for (; at < size; ++at) {
            const std::uint8_t c = line[at];
            if (isDigit(c)) {
                exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), kExponentSaturation);
            } else if (!isNumberBlank(c)) {
                break;
            }
        }
        if (exponentNegative) exponent = -exponent;
    }

    skipBlanks();
    if (at < size) {
        number.suffix = suffixOf(line[at]);
        if (number.suffix != Suffix::None) ++at;
    }

    if (significant > 0) {
        // Missing digits count as zeros: M always has 18 digits.
        static constexpr std::uint64_t kPowers[DecimalNumber::kDigits] = {
            1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000,
            10'000'000'000, 100'000'000'000, 1'000'000'000'000, 10'000'000'000'000, 100'000'000'000'000,
            1'000'000'000'000'000, 10'000'000'000'000'000, 100'000'000'000'000'000};
        const unsigned missing = kDigits - significant;
        mantissa *= kPowers[missing];
        shift -= missing;
        const std::int64_t e = std::clamp<std::int64_t>(shift + exponent, DecimalNumber::kMinExponent,
                                                        DecimalNumber::kMaxExponent);
        number.decimal = DecimalNumber{negative, mantissa, static_cast<std::int32_t>(e)};
    }

    // A plain integer of more than 10 significant digits fits neither range.
    number.plainInteger = anyDigit && !point && !exponentLetter;
    if (number.plainInteger && dropped == 0 && digitsValue <= 9'999'999'999ULL) {
        const auto magnitude = static_cast<std::int64_t>(digitsValue);
        const std::int64_t value = negative ? -magnitude : magnitude;
        number.fitsInt16 = inInt16Range(value);
        number.fitsInt32 = inInt32Range(value);
        if (number.fitsInt32) number.integer = static_cast<std::int32_t>(value);
    }
    return {number, at};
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
    bool negative = false;
    if (at < size && (line[at] == '+' || line[at] == '-')) {
        negative = line[at] == '-';
        ++at;
    }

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
    if (at < size) {
        number.suffix = suffixOf(line[at]);
        if (number.suffix != Suffix::None) ++at;
    }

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
    if (number.mantissa == 0) return {0, false};
    detail::Positive value = detail::fromInteger(number.mantissa);
    const bool down = number.exponent < 0;
    auto magnitude = static_cast<unsigned>(down ? -number.exponent : number.exponent);
    for (unsigned position = 0; magnitude != 0; ++position, magnitude /= 8) {
        const unsigned digit = magnitude % 8;
        if (digit == 0) continue;
        const arith::Extended factor =
            down ? arith::kOctalInversePowersOfTen[position][digit] : arith::kOctalPowersOfTen[position][digit];
        value = detail::multiply(value, detail::fromExtended(factor));
    }
    if (detail::reachesLargestDouble(value)) return {0, true};
    const std::uint64_t sign = number.negative ? 0x8000000000000000ULL : 0;
    return {detail::toDoubleBits(value) | sign, false};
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
