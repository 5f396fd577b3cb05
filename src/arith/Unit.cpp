#include "arith/Unit.h"

#include "arith/detail/StoreSingle.h"
#include "arith/soft/Soft.h"
#include "arith/soft/detail/Core.h"
#include "errors/RunError.h"

#if defined(ROOTFIND_X87)
#include "arith/x87/Instructions.h"
#endif

namespace rootfind::arith {

namespace {

// The flags of one operation that end the run: those whose mask bit is clear, never the
// denormal flag, always the negative-square-root marker and a stack fault.
constexpr std::uint16_t fatalFlags(std::uint16_t raised, ControlWord word) {
    const auto unmasked = static_cast<std::uint16_t>(raised & ~word & flag::kExceptions & ~flag::kDenormal);
    return static_cast<std::uint16_t>(unmasked | (raised & (flag::kStackFault | flag::kNegativeSquareRoot)));
}

[[noreturn]] void raiseFatal(std::uint16_t fatal) {
    // Stack fault first (underflow and overflow of the register stack alike), then the negative
    // square root, invalid, division by zero, overflow, underflow, precision.
    if ((fatal & flag::kStackFault) != 0) raiseError(error::kIllegalFunctionCall);
    if ((fatal & flag::kNegativeSquareRoot) != 0) raiseError(error::kIllegalFunctionCall);
    if ((fatal & flag::kInvalid) != 0) raiseError(error::kOverflow);
    if ((fatal & flag::kZeroDivide) != 0) raiseError(error::kDivisionByZero);
    if ((fatal & flag::kOverflow) != 0) raiseError(error::kOverflow);
    if ((fatal & flag::kUnderflow) != 0) raiseError(error::kOverflow);
    raiseError(error::kIllegalFunctionCall);
}

// The marker goes with the invalid flag when the operand is a negative number (not a NaN, not
// a zero, not an unsupported encoding).
bool isNegativeNumber(Extended value) {
    using soft::detail::Class;
    const Class c = soft::detail::classify(value);
    return value.sign() && (c == Class::Normal || c == Class::Denormal || c == Class::Infinity);
}

// The coprocessor's status word bits that are flags (the rest are condition codes and the like).
constexpr std::uint16_t kStatusFlags = flag::kExceptions | flag::kStackFault;

#if defined(ROOTFIND_X87)
constexpr std::uint32_t kNoWordLoaded = 0x10000;
// The word of the unit this thread's coprocessor last worked for, and the word the coprocessor
// holds, so that checks and loads are paid only on a change.
thread_local std::uint32_t tUnitWord = kNoWordLoaded;
thread_local std::uint32_t tHardwareWord = kNoWordLoaded;

// On 32-bit x86 the compiler's own float and double arithmetic runs on this same coprocessor,
// under the C++ run time's control word: the flags that arithmetic raises are not the unit's,
// and the unit's word must not stay loaded for it. There each operation starts from clear flags
// under the unit's word, keeps its flags in status_ and hands the run time's word back.
#if defined(__i386__)
constexpr bool kSharedCoprocessor = true;
thread_local std::uint16_t tRunTimeWord = 0;
#else
constexpr bool kSharedCoprocessor = false;
#endif
#endif

}  // namespace

Unit::Unit(Backend backend) : backend_(coprocessorAvailable() ? backend : Backend::Software) { reset(); }

bool Unit::coprocessorAvailable() {
#if defined(ROOTFIND_X87)
    return true;
#else
    return false;
#endif
}

void Unit::reset() {
    controlWord_ = kSystemControlWord;
    status_ = 0;
#if defined(ROOTFIND_X87)
    if (backend_ == Backend::Coprocessor) {
        x87::initialize();
        tUnitWord = kNoWordLoaded;
        tHardwareWord = kNoWordLoaded;
    }
#endif
}

std::uint16_t Unit::status() const {
#if defined(ROOTFIND_X87)
    if (backend_ == Backend::Coprocessor && !kSharedCoprocessor) {
        return static_cast<std::uint16_t>(status_ | (x87::statusWord() & kStatusFlags));
    }
#endif
    return status_;
}

void Unit::clearStatus() {
    status_ = 0;
#if defined(ROOTFIND_X87)
    if (backend_ == Backend::Coprocessor) x87::clearExceptions();
#endif
}

void Unit::finish(std::uint16_t raised) {
    status_ = static_cast<std::uint16_t>(status_ | raised);
    const std::uint16_t fatal = fatalFlags(raised, controlWord_);
    if (fatal != 0) raiseFatal(fatal);
}

void Unit::prepareCoprocessor() {
#if defined(ROOTFIND_X87)
#if defined(__i386__)
    tRunTimeWord = x87::controlWord();
    x87::clearExceptions();
    x87::loadControlWord(static_cast<std::uint16_t>(controlWord_ | flag::kExceptions));
#else
    if (tUnitWord == controlWord_) return;
    // The coprocessor's flags are sticky. A flag that this word unmasks must not be left standing,
    // or the next operation would seem to raise it: move the flags into status_ and clear them.
    const std::uint16_t standing = x87::statusWord() & kStatusFlags;
    if (fatalFlags(standing, controlWord_) != 0) {
        status_ = static_cast<std::uint16_t>(status_ | standing);
        x87::clearExceptions();
    }
    tUnitWord = controlWord_;
    // Words that differ only in their masks are the same word to the masked coprocessor.
    const auto hardwareWord = static_cast<std::uint16_t>(controlWord_ | flag::kExceptions);
    if (tHardwareWord != hardwareWord) {
        x87::loadControlWord(hardwareWord);
        tHardwareWord = hardwareWord;
    }
#endif
#endif
}

void Unit::finishCoprocessor(std::uint16_t statusWord, std::uint16_t marker) {
#if defined(ROOTFIND_X87) && defined(__i386__)
    x87::loadControlWord(tRunTimeWord);
    status_ = static_cast<std::uint16_t>(status_ | (statusWord & kStatusFlags));
#endif
    // Under the word in force no unmasked flag was standing before the instruction, so an
    // unmasked flag now is this instruction's; masked ones may be older and stay sticky.
    const auto raised = static_cast<std::uint16_t>((statusWord & kStatusFlags) | marker);
    status_ = static_cast<std::uint16_t>(status_ | marker);
    const std::uint16_t fatal = fatalFlags(raised, controlWord_);
    if (fatal == 0) return;
    status_ = static_cast<std::uint16_t>(status_ | raised);
#if defined(ROOTFIND_X87)
    x87::clearExceptions();
#endif
    raiseFatal(fatal);
}

#if defined(ROOTFIND_X87)
#define ROOTFIND_ON_COPROCESSOR(call)                                                              \
    if (backend_ == Backend::Coprocessor) {                                                        \
        prepareCoprocessor();                                                                      \
        const x87::Result result = call;                                                           \
        finishCoprocessor(result.status);                                                          \
        return result.value;                                                                       \
    }
#else
#define ROOTFIND_ON_COPROCESSOR(call)
#endif

#define ROOTFIND_ON_SOFTWARE(call)                                                                 \
    soft::Context context{controlWord_};                                                           \
    const Extended produced = call;                                                                \
    finish(context.flags);                                                                         \
    return produced;

Extended Unit::load(Single value) {
    ROOTFIND_ON_COPROCESSOR(x87::loadSingle(value.bits))
    ROOTFIND_ON_SOFTWARE(soft::singleToExt(context, value.bits))
}

Extended Unit::loadDouble(std::uint64_t bits) {
    ROOTFIND_ON_COPROCESSOR(x87::loadDouble(bits))
    ROOTFIND_ON_SOFTWARE(soft::doubleToExt(context, bits))
}

Extended Unit::loadInteger(std::int64_t value) {
    ROOTFIND_ON_COPROCESSOR(x87::loadInteger(value))
    return soft::integerToExt(value);
}

Extended Unit::negate(Extended value) { return value.negated(); }

Extended Unit::add(Extended left, Extended right) {
    ROOTFIND_ON_COPROCESSOR(x87::add(left, right))
    ROOTFIND_ON_SOFTWARE(soft::extAdd(context, left, right))
}

Extended Unit::subtract(Extended left, Extended right) {
    ROOTFIND_ON_COPROCESSOR(x87::subtract(left, right))
    ROOTFIND_ON_SOFTWARE(soft::extSubtract(context, left, right))
}

Extended Unit::multiply(Extended left, Extended right) {
    ROOTFIND_ON_COPROCESSOR(x87::multiply(left, right))
    ROOTFIND_ON_SOFTWARE(soft::extMultiply(context, left, right))
}

Extended Unit::divide(Extended dividend, Extended divisor) {
    ROOTFIND_ON_COPROCESSOR(x87::divide(dividend, divisor))
    ROOTFIND_ON_SOFTWARE(soft::extDivide(context, dividend, divisor))
}

Extended Unit::squareRoot(Extended value) {
    const std::uint16_t marker = isNegativeNumber(value) ? flag::kNegativeSquareRoot : 0;
#if defined(ROOTFIND_X87)
    if (backend_ == Backend::Coprocessor) {
        prepareCoprocessor();
        const x87::Result result = x87::squareRoot(value);
        finishCoprocessor(result.status, marker);
        return result.value;
    }
#endif
    soft::Context context{controlWord_};
    const Extended result = soft::extSquareRoot(context, value);
    finish(static_cast<std::uint16_t>(context.flags | marker));
    return result;
}

Extended Unit::yLog2X(Extended y, Extended x) {
    ROOTFIND_ON_COPROCESSOR(x87::yLog2X(x, y))
    ROOTFIND_ON_SOFTWARE(soft::extYLog2X(context, y, x))
}

Extended Unit::exp2Minus1(Extended x) {
    ROOTFIND_ON_COPROCESSOR(x87::exp2Minus1(x))
    ROOTFIND_ON_SOFTWARE(soft::extExp2Minus1(context, x))
}

Extended Unit::roundToInteger(Extended value) {
    ROOTFIND_ON_COPROCESSOR(x87::roundToInteger(value))
    ROOTFIND_ON_SOFTWARE(soft::extRoundToInteger(context, value))
}

Extended Unit::scale(Extended value, Extended exponent) {
    ROOTFIND_ON_COPROCESSOR(x87::scale(value, exponent))
    ROOTFIND_ON_SOFTWARE(soft::extScale(context, value, exponent))
}

#undef ROOTFIND_ON_COPROCESSOR
#undef ROOTFIND_ON_SOFTWARE

std::partial_ordering Unit::compare(Extended left, Extended right) {
#if defined(ROOTFIND_X87)
    if (backend_ == Backend::Coprocessor) {
        prepareCoprocessor();
        const x87::CompareResult result = x87::compare(left, right);
        finishCoprocessor(result.status);
        return result.order;
    }
#endif
    soft::Context context{controlWord_};
    const std::partial_ordering order = soft::extCompare(context, left, right);
    finish(context.flags);
    return order;
}

std::uint64_t Unit::storeDouble(Extended value) {
#if defined(ROOTFIND_X87)
    if (backend_ == Backend::Coprocessor) {
        prepareCoprocessor();
        const x87::DoubleResult result = x87::storeDouble(value);
        finishCoprocessor(result.status);
        return result.bits;
    }
#endif
    soft::Context context{controlWord_};
    const std::uint64_t bits = soft::extToDouble(context, value);
    finish(context.flags);
    return bits;
}

Single Unit::storeSingle(Extended value) {
    std::uint16_t raised = 0;
    const Single stored = detail::roundToSingle(value, controlWord_, raised);
    finish(raised);
    return stored;
}

ControlWordScope::ControlWordScope(Unit& unit, ControlWord word) : unit_(unit), saved_(unit.controlWord()) {
    unit_.setControlWord(word);
}

ControlWordScope::~ControlWordScope() { unit_.setControlWord(saved_); }

}  // namespace rootfind::arith
