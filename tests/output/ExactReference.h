#pragma once
// An exact reference for the conversion of a Single to decimal, with big integers and no
// floating point: the value's exact expansion, the h rule at the 16th digit, then the 7-digit
// rounding and layout of the print text and the "##" field, written afresh from the rules.

#include <array>
#include <cstdint>
#include <string_view>

#include "arith/Extended.h"
#include "arith/Int128.h"

namespace rootfind::output::testing {

// floor((m * 10^-P + h) * 10^16) with h = 922 * 2^-64 and P such that 0.1 <= m * 10^-P < 1;
// where m * 10^-P >= 1 - h the point is P + 1 and the digits are 10^15.
struct ExactDigits {
    bool negative = false;
    std::uint64_t digits = 0;  // 10^15 <= digits < 10^16, or 0 for a zero
    int point = 0;

    friend bool operator==(const ExactDigits&, const ExactDigits&) = default;
};

// One finite value, straight from its exact rational value.
ExactDigits exactDigits(arith::Single value);

// Walks the values of one binade (one exponent field and sign) in increasing order, stepping the
// exact scaled value by integer additions; each power of ten it crosses is set up anew from
// the exact rational values.
class BinadeWalker {
public:
    BinadeWalker(std::uint32_t exponentField, bool negative, std::uint32_t fractionBegin = 0);
    arith::Single value() const;
    const ExactDigits& digits() const { return digits_; }
    // How far the exact scaled value (m * 10^(16-P) + h * 10^16) lies from the nearest integer,
    // in units of the 16th digit: where the digits change.
    double distanceToBoundary() const;
    bool done() const { return fraction_ >= kFractions; }
    void next();

    static constexpr std::uint32_t kFractions = 1U << 23;

private:
    using Uint128 = arith::Uint128;

    void startSegment();
    void settle();

    std::uint32_t exponentField_;
    bool negative_;
    std::uint32_t fraction_;
    std::uint64_t segmentEnd_ = 0;  // first fraction of the next power of ten
    int point_ = 0;
    // The scaled value (m * 10^(16-P) + h * 10^16) as quotient_ + remainder_ / denominator_, and
    // its step per unit of the significand.
    std::uint64_t quotient_ = 0;
    Uint128 remainder_ = 0;
    Uint128 denominator_ = 1;
    std::uint64_t stepQuotient_ = 0;
    Uint128 stepRemainder_ = 0;
    ExactDigits digits_;
};

struct ReferenceText {
    std::array<char, 32> chars{};
    std::size_t size = 0;

    std::string_view view() const { return {chars.data(), size}; }
    void push(char ch) { chars[size++] = ch; }
};

ReferenceText referenceNumberText(const ExactDigits& exact);
ReferenceText referenceTwoDigitField(const ExactDigits& exact);

}  // namespace rootfind::output::testing
