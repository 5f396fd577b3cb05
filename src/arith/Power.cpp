#include "arith/Unit.h"

#include "arith/soft/detail/Core.h"
#include "lifetime/RunError.h"

namespace rootfind::arith {

namespace {

using soft::detail::Class;
using soft::detail::kIntegerBit;

constexpr Extended kOne{kIntegerBit, Extended::kBias};
// |y * log2(x)| from here on leaves every format: 32767.
constexpr Extended kThreshold{0xFFFE000000000000ULL, 0x400D};

// The operation's own record of a range or domain fault, kept for one call.
enum class ErrorKind : std::int8_t {
    Computed = -1,
    None = 0,
    Domain = 1,
    Singularity = 2,
    Overflow = 3,
    Underflow = 4,
    TotalLossOfPrecision = 5,
    PartialLossOfPrecision = 6,
};

// The four operand classes of the operation, each with its sign. An Extended denormal counts
// as zero; an unsupported encoding as a NaN.
enum class OperandClass : std::uint8_t { Finite, Zero, NaN, Infinity };

OperandClass classOf(Extended value) {
    switch (soft::detail::classify(value)) {
    case Class::Zero:
    case Class::Denormal: return OperandClass::Zero;
    case Class::Normal: return OperandClass::Finite;
    case Class::Infinity: return OperandClass::Infinity;
    case Class::QuietNaN:
    case Class::SignalingNaN:
    case Class::Unsupported: break;
    }
    return OperandClass::NaN;
}

// The working word: the caller's masks with overflow, underflow and precision masked, and 13h
// in the high byte (64-bit precision, round to nearest, affine).
constexpr ControlWord workingWord(ControlWord caller) {
    return static_cast<ControlWord>((caller & 0x00FFU) | 0x0038U | 0x1300U);
}

// An integer exponent y of a negative base: whether y is one, and whether it is odd. |y| < 1,
// |y| >= 2^64 and any fraction bit make it a non-integer.
struct IntegerTest {
    bool integer;
    bool odd;
};
IntegerTest integerTest(Extended y) {
    const std::int32_t e = y.exponent() - Extended::kBias;
    if (e < 0 || e >= 64) return {false, false};
    const std::uint64_t fraction = e == 63 ? 0 : y.significand << (e + 1);
    if (fraction != 0) return {false, false};
    return {true, ((y.significand >> (63 - e)) & 1U) != 0};
}

bool magnitudeAtLeast(Extended value, Extended limit) {
    const std::uint16_t e = value.exponent();
    return e > limit.exponent() || (e == limit.exponent() && value.significand >= limit.significand);
}

void reportKind(ErrorKind kind, ControlWord caller) {
    const bool invalidMasked = (caller & flag::kInvalid) != 0;
    const bool overflowMasked = (caller & flag::kOverflow) != 0;
    switch (kind) {
    case ErrorKind::Computed:
    case ErrorKind::None:
    case ErrorKind::Underflow:
    case ErrorKind::PartialLossOfPrecision: return;
    case ErrorKind::Domain:
        if (!invalidMasked) raiseError(error::kIllegalFunctionCall);
        return;
    case ErrorKind::Singularity:
        if (!overflowMasked) raiseError(error::kIllegalFunctionCall);
        return;
    case ErrorKind::Overflow:
        if (!overflowMasked) raiseError(error::kOverflow);
        return;
    case ErrorKind::TotalLossOfPrecision: break;
    }
    raiseError(error::kIllegalFunctionCall);
}

}  // namespace

Extended Unit::power(Extended base, Extended exponent) {
    const ControlWord caller = controlWord_;
    struct Restore {
        Unit& unit;
        ControlWord word;
        // Whether the call ends normally or by an error, the flags go and the caller's word returns.
        ~Restore() {
            unit.clearStatus();
            unit.setControlWord(word);
        }
    } restore{*this, caller};
    setControlWord(workingWord(caller));

    ErrorKind kind = ErrorKind::None;
    Extended result = kIndefinite;
    const Extended x = base;
    const Extended y = exponent;
    const OperandClass classX = classOf(x);
    const OperandClass classY = classOf(y);

    if (classX == OperandClass::NaN || classY == OperandClass::NaN) {
        kind = ErrorKind::Domain;
    } else if (classY == OperandClass::Zero) {
        result = kOne;  // x^0 = 1 for every x, 0 and the infinities included
    } else if (classX == OperandClass::Zero) {
        // +0 for a positive exponent whatever the sign of the base; 1/0 for a negative one.
        result = y.sign() ? soft::detail::infinity(false) : soft::detail::zero(false);
        if (y.sign()) kind = ErrorKind::Singularity;
    } else if (classX == OperandClass::Infinity) {
        // +inf^y is +inf or +0 by the sign of y; -inf^y needs an integer y for its sign.
        bool negative = false;
        if (x.sign()) {
            const IntegerTest test = classY == OperandClass::Finite ? integerTest(y) : IntegerTest{false, false};
            if (!test.integer) {
                kind = ErrorKind::Domain;
            }
            negative = test.odd;
        }
        if (kind == ErrorKind::None) result = y.sign() ? soft::detail::zero(negative) : soft::detail::infinity(negative);
    } else if (classY == OperandClass::Infinity) {
        // |x| = 1 stays 1; otherwise +inf (an overflow) or +0 by which side of 1 x is on.
        const bool isOne = x.exponent() == Extended::kBias && x.significand == kIntegerBit;
        const bool aboveOne = magnitudeAtLeast(x, kOne) && !isOne;
        if (x.sign()) {
            kind = ErrorKind::Domain;
        } else if (isOne) {
            result = kOne;
        } else if (aboveOne != y.sign()) {
            result = soft::detail::infinity(false);
            kind = ErrorKind::Overflow;
        } else {
            result = soft::detail::zero(false);
        }
    } else {
        bool negate_ = false;
        bool domain = false;
        if (x.sign()) {
            const IntegerTest test = integerTest(y);
            domain = !test.integer;
            negate_ = test.odd;
        }
        if (domain) {
            kind = ErrorKind::Domain;
        } else {
            const Extended t = yLog2X(y, x.sign() ? x.negated() : x);
            kind = ErrorKind::Computed;
            if (t.isNaN() || magnitudeAtLeast(t, kThreshold)) {
                if (t.sign()) {
                    result = soft::detail::zero(false);
                } else {
                    result = soft::detail::infinity(false);
                    kind = ErrorKind::Overflow;
                }
            } else {
                const Extended n = roundToInteger(t);
                const Extended f = subtract(t, n);
                Extended g = add(exp2Minus1(f.sign() ? f.negated() : f), kOne);
                if (f.sign()) g = divide(kOne, g);
                if (!n.isZero()) g = scale(g, n);
                result = negate_ ? g.negated() : g;
            }
        }
    }

    reportKind(kind, caller);
    return result;
}

}  // namespace rootfind::arith
