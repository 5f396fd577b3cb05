#include "arith/Unit.h"

#include "arith/soft/Soft.h"
#include "arith/soft/detail/Core.h"
#include "errors/RunError.h"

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

// The pairs of operand classes the system never reaches: fixed results.
Extended specialPower(Extended x, Extended y, OperandClass classX, OperandClass classY, ErrorKind& kind) {
    using soft::detail::infinity;
    using soft::detail::zero;
    if (classX == OperandClass::NaN || classY == OperandClass::NaN) {
        kind = ErrorKind::Domain;
        return kIndefinite;
    }
    if (classY == OperandClass::Zero) return kOne;  // x^0 = 1 for every x, 0 and the infinities included
    if (classX == OperandClass::Zero) {
        // +0 for a positive exponent whatever the sign of the base; 1/0 for a negative one.
        if (!y.sign()) return zero(false);
        kind = ErrorKind::Singularity;
        return infinity(false);
    }
    if (classX == OperandClass::Infinity) {
        // +inf^y is +inf or +0 by the sign of y; -inf^y needs an integer y for its sign.
        bool negative = false;
        if (x.sign()) {
            const IntegerTest test = classY == OperandClass::Finite ? integerTest(y) : IntegerTest{false, false};
            if (!test.integer) {
                kind = ErrorKind::Domain;
                return kIndefinite;
            }
            negative = test.odd;
        }
        return y.sign() ? zero(negative) : infinity(negative);
    }
    // y infinite: |x| = 1 stays 1; otherwise +inf (an overflow) or +0 by which side of 1 x is on.
    if (x.sign()) {
        kind = ErrorKind::Domain;
        return kIndefinite;
    }
    if (x == kOne) return kOne;
    if (magnitudeAtLeast(x, kOne) != y.sign()) {
        kind = ErrorKind::Overflow;
        return infinity(false);
    }
    return zero(false);
}

// Both operands finite and non-zero: 2^(y log2 x). The logarithm and the exponential come from
// the software model on either backend (see Unit::power); rounding, subtraction, the 1 added,
// the reciprocal and the scaling are the unit's own operations.
template <typename SoftwareStep>
Extended finitePower(Unit& unit, Extended x, Extended y, ErrorKind& kind, const SoftwareStep& softwareStep) {
    bool negative = false;
    if (x.sign()) {
        const IntegerTest test = integerTest(y);
        if (!test.integer) {
            kind = ErrorKind::Domain;
            return kIndefinite;
        }
        negative = test.odd;
        x = x.negated();
    }

    const Extended t = softwareStep([&](soft::Context& context) { return soft::extYLog2X(context, y, x); });
    kind = ErrorKind::Computed;
    if (t.isNaN() || magnitudeAtLeast(t, kThreshold)) {
        if (t.sign()) return soft::detail::zero(false);
        kind = ErrorKind::Overflow;
        return soft::detail::infinity(false);
    }
    const Extended n = unit.roundToInteger(t);
    const Extended f = unit.subtract(t, n);  // |f| <= 1/2
    const Extended z = f.sign() ? f.negated() : f;
    Extended g = unit.add(softwareStep([&](soft::Context& context) { return soft::extExp2Minus1(context, z); }), kOne);
    if (f.sign()) g = unit.divide(kOne, g);
    if (!n.isZero()) g = unit.scale(g, n);
    return negative ? g.negated() : g;
}

}  // namespace

Extended Unit::power(Extended base, Extended exponent) {
    // However the call ends, an error included, the flags are cleared and then the caller's
    // word is loaded again (members go in reverse order).
    struct ClearFlags {
        Unit& unit;
        ~ClearFlags() { unit.clearStatus(); }
    };
    // The two transcendental steps are the software model's on both backends: correctly rounded,
    // and so the same on every machine, where the coprocessor's fyl2x and f2xm1 are a unit off
    // now and then (and differently from one processor to the next). Then b^2, and the roots
    // with it, do not depend on the backend. Each step runs under the unit's word and hands its
    // flags to the unit like any other operation.
    const auto softwareStep = [this](const auto& step) {
        soft::Context context{controlWord_};
        const Extended result = step(context);
        raiseIfFatal(context.flags);
        return result;
    };
    const ControlWord caller = controlWord_;
    const ControlWordScope working(*this, workingWord(caller));
    const ClearFlags clear{*this};

    ErrorKind kind = ErrorKind::None;
    const OperandClass classX = classOf(base);
    const OperandClass classY = classOf(exponent);
    const Extended result = classX == OperandClass::Finite && classY == OperandClass::Finite
                                ? finitePower(*this, base, exponent, kind, softwareStep)
                                : specialPower(base, exponent, classX, classY, kind);
    reportKind(kind, caller);
    return result;
}

}  // namespace rootfind::arith
