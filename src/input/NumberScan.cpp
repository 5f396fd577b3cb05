#include "input/NumberScan.h"

#include <algorithm>
#include <limits>

#include "input/detail/PowersOfTen.h"
#include "lifetime/RunError.h"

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

constexpr bool fitsInt16(std::int64_t v) { return v >= -32768 && v <= 32767; }
constexpr bool fitsInt32(std::int64_t v) { return v >= -2147483648LL && v <= 2147483647LL; }

// Digits beyond this add nothing to what the limits and the range tests can tell apart.
constexpr std::int64_t kSaturation = 1'000'000'000'000LL;

class Cursor {
public:
    Cursor(std::span<const std::uint8_t> line, std::size_t position) : line_(line), at_(position) {}
    // The current character, 0 at the end of the line.
    std::uint8_t peek() const { return at_ < line_.size() ? line_[at_] : 0; }
    bool atEnd() const { return at_ >= line_.size(); }
    void next() { ++at_; }
    void skipNumberBlanks() {
        while (!atEnd() && isNumberBlank(line_[at_])) ++at_;
    }
    std::size_t position() const { return at_; }

private:
    std::span<const std::uint8_t> line_;
    std::size_t at_;
};

// Decimal form: sign, mantissa, exponent, suffix, with blanks skipped between any two parts.
NumberTextScan scanDecimal(Cursor& in) {
    NumberText number;
    bool negative = false;
    in.skipNumberBlanks();
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.next();
    }

    std::uint64_t mantissa = 0;
    int significant = 0;
    std::int64_t shift = 0;        // power of ten of the last digit kept in the mantissa
    std::int64_t integerPart = 0;  // the digits' value for the plain-integer tests, saturated
    bool anyDigit = false;
    bool point = false;
    for (;;) {
        in.skipNumberBlanks();
        const std::uint8_t c = in.peek();
        if (in.atEnd()) break;
        if (isDigit(c)) {
            const unsigned digit = c - '0';
            anyDigit = true;
            integerPart = std::min(integerPart * 10 + digit, kSaturation);
            if (significant == 0 && digit == 0) {
                if (point) --shift;  // a leading zero after the point
            } else if (significant < DecimalNumber::kDigits) {
                mantissa = mantissa * 10 + digit;
                ++significant;
                if (point) --shift;
            } else if (!point) {
                ++shift;  // dropped, not rounded, but still counted for the magnitude
            }
            in.next();
        } else if (c == '.') {
            if (!point) {
                point = true;
                in.next();
                continue;
            }
            // A second point ends the mantissa; it belongs to the number only when no digit
            // came before it (". ." is then zero), else it is left for what follows.
            if (!anyDigit) in.next();
            break;
        } else {
            break;
        }
    }

    bool exponentLetter = false;
    std::int64_t exponent = 0;
    in.skipNumberBlanks();
    if (!in.atEnd() && (upper(in.peek()) == 'E' || upper(in.peek()) == 'D')) {
        exponentLetter = true;
        in.next();
        in.skipNumberBlanks();
        bool exponentNegative = false;
        if (in.peek() == '+' || in.peek() == '-') {
            exponentNegative = in.peek() == '-';
            in.next();
        }
        for (;;) {
            in.skipNumberBlanks();
            if (in.atEnd() || !isDigit(in.peek())) break;
            exponent = std::min<std::int64_t>(exponent * 10 + (in.peek() - '0'), kSaturation);
            in.next();
        }
        if (exponentNegative) exponent = -exponent;
    }

    in.skipNumberBlanks();
    if (!in.atEnd()) {
        number.suffix = suffixOf(in.peek());
        if (number.suffix != Suffix::None) in.next();
    }

    if (significant > 0) {
        for (; significant < DecimalNumber::kDigits; ++significant) {
            mantissa *= 10;
            --shift;
        }
        const std::int64_t e = std::clamp<std::int64_t>(shift + exponent, DecimalNumber::kMinExponent,
                                                        DecimalNumber::kMaxExponent);
        number.decimal = DecimalNumber{negative, mantissa, static_cast<std::int32_t>(e)};
    }

    number.plainInteger = anyDigit && !point && !exponentLetter;
    if (number.plainInteger) {
        const std::int64_t value = negative ? -integerPart : integerPart;
        number.fitsInt16 = fitsInt16(value);
        number.fitsInt32 = fitsInt32(value);
        if (number.fitsInt32) number.integer = static_cast<std::int32_t>(value);
    }
    return {number, in.position()};
}

// &H and &O forms: no blanks inside; the digits form a 32-bit pattern.
NumberTextScan scanRadix(Cursor& in) {
    NumberText number;
    number.radixForm = true;
    number.plainInteger = true;
    in.next();  // the ampersand
    unsigned radix = 8;
    if (upper(in.peek()) == 'H') {
        radix = 16;
        in.next();
    } else if (upper(in.peek()) == 'O') {
        in.next();
    }
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.next();
    }

    std::uint32_t digits = 0;
    bool beyond32Bits = false;
    for (; !in.atEnd(); in.next()) {
        const std::uint8_t c = upper(in.peek());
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
    if (!in.atEnd()) {
        number.suffix = suffixOf(in.peek());
        if (number.suffix != Suffix::None) in.next();
    }

    const std::uint32_t pattern = negative ? 0U - digits : digits;
    // 0 to FFFFh without a sign or the suffix & is a 16-bit value: &HFFFF is -1, &HFFFF& 65535.
    if (!negative && pattern <= 0xFFFFU && number.suffix != Suffix::Long) {
        number.integer = static_cast<std::int16_t>(pattern);
    } else {
        number.integer = static_cast<std::int32_t>(pattern);
    }
    number.fitsInt16 = fitsInt16(number.integer);
    number.fitsInt32 = !beyond32Bits && (negative ? digits <= 0x80000000U : digits < 0x80000000U);
    return {number, in.position()};
}

std::uint64_t doubleBitsOf(arith::Unit& unit, std::int32_t value) {
    return unit.storeDouble(unit.loadInteger(value));
}

// The largest finite double, 1.7976931348623157E+308, in the extended format.
constexpr arith::Extended kLargestDouble{0xFFFFFFFFFFFFF800ULL, 0x43FE};

}  // namespace

NumberTextScan scanNumber(std::span<const std::uint8_t> line, std::size_t position) {
    Cursor in(line, position);
    in.skipNumberBlanks();
    if (in.peek() == '&' && !in.atEnd()) return scanRadix(in);
    return scanDecimal(in);
}

DoubleConversion decimalToDouble(arith::Unit& unit, DecimalNumber number) {
    if (number.mantissa == 0) return {0, false};
    arith::Extended value = unit.loadInteger(static_cast<std::int64_t>(number.mantissa));
    const bool down = number.exponent < 0;
    unsigned magnitude = static_cast<unsigned>(down ? -number.exponent : number.exponent);
    for (unsigned position = 0; magnitude != 0; ++position, magnitude /= 8) {
        const unsigned digit = magnitude % 8;
        if (digit == 0) continue;
        value = unit.multiply(value, down ? detail::kInversePowersOfTen[position][digit]
                                          : detail::kPowersOfTen[position][digit]);
    }
    if (unit.compare(value, kLargestDouble) != std::partial_ordering::less) return {0, true};
    std::uint64_t bits = unit.storeDouble(value);
    if (number.negative) bits |= 0x8000000000000000ULL;
    return {bits, false};
}

NumberScan convertNumber(arith::Unit& unit, const NumberText& number) {
    // Only the high byte changes: precision and rounding are those of the system's word.
    const arith::ControlWord scannerWord =
        static_cast<arith::ControlWord>((unit.controlWord() & 0x00FFU) | 0x1300U);
    arith::ControlWordScope scope(unit, scannerWord);

    NumberScan scan;
    scan.plainInteger = number.plainInteger;
    scan.fitsInt16 = number.fitsInt16;
    scan.fitsInt32 = number.fitsInt32;
    scan.integer = number.integer;
    scan.suffix = number.suffix;
    if (number.radixForm) {
        scan.doubleBits = doubleBitsOf(unit, number.integer);
    } else {
        const DoubleConversion converted = decimalToDouble(unit, number.decimal);
        scan.doubleBits = converted.bits;
        scan.tooLarge = converted.tooLarge;
    }
    return scan;
}

void checkSuffix(const NumberScan& number) {
    if ((number.suffix == Suffix::Integer && !number.fitsInt16) || (number.suffix == Suffix::Long && !number.fitsInt32)) {
        raiseError(error::kTypeMismatch);
    }
}

arith::Single toSingle(arith::Unit& unit, const NumberScan& number) {
    if (number.tooLarge) raiseError(error::kOverflow);
    return unit.storeSingle(unit.loadDouble(number.doubleBits));
}

}  // namespace rootfind::input
