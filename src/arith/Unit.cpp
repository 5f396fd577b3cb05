#include "arith/Unit.h"

#include <type_traits>

#include "arith/detail/StoreSingle.h"
#include "arith/soft/Soft.h"
#include "arith/soft/detail/Core.h"
#include "errors/RunError.h"

#if defined(ROOTFIND_X87)
#include "arith/x87/Instructions.h"
#endif

namespace rootfind::arith {

namespace {

using detail::fatalFlags;

[[noreturn]] void raiseByPriority(std::uint16_t fatal) {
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
    if (!value.sign()) return false;  // the usual case, settled by one test
    const Class c = soft::detail::classify(value);
    return c == Class::Normal || c == Class::Denormal || c == Class::Infinity;
}

// What a backend gives back for one operation: its result and the flags the fatality test is to
// look at.
template <typename Value>
struct Outcome {
    Value value;
    std::uint16_t raised;
};

// The shape both backends fill, constructed for one operation under the unit's control word:
//   one member per instruction, each giving its Outcome;
//   prepare(): before an operation, the flags taken out of the backend to keep the fatality test
//     honest (they join the unit's status);
//   takeFlags(): the backend's own standing flags, which it then clears;
//   standingFlags(): the same without clearing; initialize(): the backend's reset.
// The software model keeps no flags of its own: every flag is in an Outcome.
class SoftwareBackend {
public:
    explicit SoftwareBackend(ControlWord word) : word_(word) {}

    static std::uint16_t prepare() { return 0; }
    static std::uint16_t takeFlags() { return 0; }
    static std::uint16_t standingFlags() { return 0; }
    static void initialize() {}

    Outcome<Extended> load(Single value) const { return run(soft::singleToExt, value.bits); }
    Outcome<Extended> loadDouble(std::uint64_t bits) const { return run(soft::doubleToExt, bits); }
    static Outcome<Extended> loadInteger(std::int64_t value) { return {soft::integerToExt(value), 0}; }
    Outcome<Extended> add(Extended left, Extended right) const { return run(soft::extAdd, left, right); }
    Outcome<Extended> subtract(Extended left, Extended right) const { return run(soft::extSubtract, left, right); }
    Outcome<Extended> multiply(Extended left, Extended right) const { return run(soft::extMultiply, left, right); }
    Outcome<Extended> divide(Extended dividend, Extended divisor) const { return run(soft::extDivide, dividend, divisor); }
    Outcome<Extended> squareRoot(Extended value) const { return run(soft::extSquareRoot, value); }
    Outcome<Extended> yLog2X(Extended y, Extended x) const { return run(soft::extYLog2X, y, x); }
    Outcome<Extended> exp2Minus1(Extended x) const { return run(soft::extExp2Minus1, x); }
    Outcome<Extended> roundToInteger(Extended value) const { return run(soft::extRoundToInteger, value); }
    Outcome<Extended> scale(Extended value, Extended exponent) const { return run(soft::extScale, value, exponent); }
    Outcome<std::partial_ordering> compare(Extended left, Extended right) const { return run(soft::extCompare, left, right); }
    Outcome<std::uint64_t> storeDouble(Extended value) const { return run(soft::extToDouble, value); }

private:
    template <typename Function, typename... Operands>
    Outcome<std::invoke_result_t<Function, soft::Context&, Operands...>> run(Function function, Operands... operands) const {
        soft::Context context{word_};
        const auto value = function(context, operands...);
        return {value, context.flags};
    }

    ControlWord word_;
};

#if defined(ROOTFIND_X87)
// The coprocessor's status word bits that are flags (the rest are condition codes and the like).
constexpr std::uint16_t kStatusFlags = flag::kExceptions | flag::kStackFault;

constexpr std::uint32_t kNoWordLoaded = 0x10000;
// The word of the unit this thread's coprocessor last worked for, and the word the coprocessor
// holds, so that checks and loads are paid only on a change.
thread_local std::uint32_t tUnitWord = kNoWordLoaded;
thread_local std::uint32_t tHardwareWord = kNoWordLoaded;

// On 32-bit x86 the compiler's own float and double arithmetic runs on this same coprocessor,
// under the C++ run time's control word: the flags that arithmetic raises are not the unit's,
// and the unit's word must not stay loaded for it. There each operation starts from clear flags
// under the unit's word, keeps its flags in the unit's status and hands the run time's word back.
#if defined(__i386__)
constexpr bool kSharedCoprocessor = true;
thread_local std::uint16_t tRunTimeWord = 0;
#else
constexpr bool kSharedCoprocessor = false;
#endif

// The coprocessor, always with all six exceptions masked: its flags are sticky, and under the
// word in force no unmasked flag is left standing before an instruction (prepare sees to it when
// the word changes, takeFlags after a fatal one), so an unmasked flag standing after it is its
// own.
//
// On 32-bit x86 (kSharedCoprocessor) prepare instead loads the unit's word over the run time's
// and clears the flags, and every instruction reads its flags and loads the run time's word back.
//
// Elsewhere reading the status word waits for the instruction to finish and costs more than the
// instruction, so it is read only when the result could come with a flag that the word makes
// fatal. With precision masked, an ordinary normal result (exponent field 2 to 7FFDh) cannot:
// invalid operations and stack faults give NaNs (or an unordered comparison), a division by zero
// an infinity, an overflow an infinity or the largest finite value of the precision (field
// 7FFEh), an underflow a denormal, a zero or, rounded up, the smallest normal (field 1); the
// denormal flag is never fatal.
class CoprocessorBackend {
public:
    explicit CoprocessorBackend(ControlWord word) : word_(word) {}

    // A flag that a new word unmasks must not be left standing, or the next instruction would
    // seem to raise it: it is moved into the unit's status and cleared.
    std::uint16_t prepare() const {
#if defined(__i386__)
        tRunTimeWord = x87::controlWord();
        x87::clearExceptions();
        x87::loadControlWord(static_cast<std::uint16_t>(word_ | flag::kExceptions));
        return 0;
#else
        if (tUnitWord == word_) [[likely]] return 0;
        std::uint16_t moved = 0;
        if (fatalFlags(standingFlags(), word_) != 0) moved = takeFlags();
        tUnitWord = word_;
        // Words that differ only in their masks are the same word to the masked coprocessor.
        const auto hardwareWord = static_cast<std::uint16_t>(word_ | flag::kExceptions);
        if (tHardwareWord != hardwareWord) {
            x87::loadControlWord(hardwareWord);
            tHardwareWord = hardwareWord;
        }
        return moved;
#endif
    }
    static std::uint16_t takeFlags() {
        const std::uint16_t flags = standingFlags();
        x87::clearExceptions();
        return flags;
    }
    // On 32-bit x86 the unit's flags are all in its status, none standing in the coprocessor.
    static std::uint16_t standingFlags() { return kSharedCoprocessor ? std::uint16_t{0} : flagsNow(); }
    static void initialize() {
        x87::initialize();
        tUnitWord = kNoWordLoaded;
        tHardwareWord = kNoWordLoaded;
    }

    Outcome<Extended> load(Single value) const { return judged(x87::loadSingle(value.bits)); }
    Outcome<Extended> loadDouble(std::uint64_t bits) const { return judged(x87::loadDouble(bits)); }
    Outcome<Extended> loadInteger(std::int64_t value) const { return judged(x87::loadInteger(value)); }
    Outcome<Extended> add(const Extended& left, const Extended& right) const { return judged(x87::add(left, right)); }
    Outcome<Extended> subtract(const Extended& left, const Extended& right) const { return judged(x87::subtract(left, right)); }
    Outcome<Extended> multiply(const Extended& left, const Extended& right) const { return judged(x87::multiply(left, right)); }
    Outcome<Extended> divide(const Extended& dividend, const Extended& divisor) const { return judged(x87::divide(dividend, divisor)); }
    Outcome<Extended> squareRoot(const Extended& value) const { return judged(x87::squareRoot(value)); }
    Outcome<Extended> yLog2X(const Extended& y, const Extended& x) const { return judged(x87::yLog2X(x, y)); }
    Outcome<Extended> exp2Minus1(const Extended& x) const { return judged(x87::exp2Minus1(x)); }
    Outcome<Extended> roundToInteger(const Extended& value) const { return judged(x87::roundToInteger(value)); }
    Outcome<Extended> scale(const Extended& value, const Extended& exponent) const { return judged(x87::scale(value, exponent)); }
    Outcome<std::partial_ordering> compare(const Extended& left, const Extended& right) const {
        const std::partial_ordering order = x87::compare(left, right);
        return {order, flagsAfter(order != std::partial_ordering::unordered)};
    }
    Outcome<std::uint64_t> storeDouble(const Extended& value) const {
        const std::uint64_t bits = x87::storeDouble(value);
        const auto field = static_cast<std::uint32_t>((bits >> 52) & 0x7FFU);
        return {bits, flagsAfter(field - 2U <= 0x7FDU - 2U)};
    }

private:
    static std::uint16_t flagsNow() { return static_cast<std::uint16_t>(x87::statusWord() & kStatusFlags); }
    // The flags to judge after an instruction whose result is ordinary (in the sense above) or
    // not; on 32-bit x86 always read, and the run time's word loaded back.
    std::uint16_t flagsAfter(bool ordinary) const {
#if defined(__i386__)
        static_cast<void>(ordinary);
        const std::uint16_t flags = flagsNow();
        x87::loadControlWord(tRunTimeWord);
        return flags;
#else
        return ordinary && (word_ & flag::kPrecision) != 0 ? std::uint16_t{0} : flagsNow();
#endif
    }
    Outcome<Extended> judged(const Extended& value) const {
        const std::uint32_t field = value.exponent();
        return {value, flagsAfter(field - 2U <= 0x7FFDU - 2U)};
    }

    ControlWord word_;
};
#endif

}  // namespace

template <typename Action>
auto Unit::onBackend(Action action) const {
#if defined(ROOTFIND_X87)
    if (backend_ == Backend::Coprocessor) return action(CoprocessorBackend(controlWord_));
#endif
    return action(SoftwareBackend(controlWord_));
}

// After the coprocessor's standing flags are taken into the status and cleared, so that the next
// operation does not find them again.
void Unit::raiseFatal(std::uint16_t fatal) {
    status_ = static_cast<std::uint16_t>(status_ | onBackend([](auto backend) { return backend.takeFlags(); }));
    raiseByPriority(fatal);
}

template <typename Operation>
auto Unit::perform(Operation operation, std::uint16_t marker) {
    return onBackend([&](auto backend) {
        if (const std::uint16_t moved = backend.prepare(); moved != 0) status_ = static_cast<std::uint16_t>(status_ | moved);
        const auto outcome = operation(backend);
        raiseIfFatal(static_cast<std::uint16_t>(outcome.raised | marker));
        return outcome.value;
    });
}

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
    onBackend([](auto backend) { backend.initialize(); });
}

std::uint16_t Unit::status() const {
    return static_cast<std::uint16_t>(status_ | onBackend([](auto backend) { return backend.standingFlags(); }));
}

void Unit::clearStatus() {
    status_ = 0;
    onBackend([](auto backend) { backend.takeFlags(); });
}

Extended Unit::load(Single value) {
    return perform([=](auto backend) { return backend.load(value); });
}

Extended Unit::loadDouble(std::uint64_t bits) {
    return perform([=](auto backend) { return backend.loadDouble(bits); });
}

Extended Unit::loadInteger(std::int64_t value) {
    return perform([=](auto backend) { return backend.loadInteger(value); });
}

Extended Unit::negate(Extended value) { return value.negated(); }

Extended Unit::add(Extended left, Extended right) {
    return perform([=](auto backend) { return backend.add(left, right); });
}

Extended Unit::subtract(Extended left, Extended right) {
    return perform([=](auto backend) { return backend.subtract(left, right); });
}

Extended Unit::multiply(Extended left, Extended right) {
    return perform([=](auto backend) { return backend.multiply(left, right); });
}

Extended Unit::divide(Extended dividend, Extended divisor) {
    return perform([=](auto backend) { return backend.divide(dividend, divisor); });
}

Extended Unit::squareRoot(Extended value) {
    const std::uint16_t marker = isNegativeNumber(value) ? flag::kNegativeSquareRoot : 0;
    return perform([=](auto backend) { return backend.squareRoot(value); }, marker);
}

Extended Unit::yLog2X(Extended y, Extended x) {
    return perform([=](auto backend) { return backend.yLog2X(y, x); });
}

Extended Unit::exp2Minus1(Extended x) {
    return perform([=](auto backend) { return backend.exp2Minus1(x); });
}

Extended Unit::roundToInteger(Extended value) {
    return perform([=](auto backend) { return backend.roundToInteger(value); });
}

Extended Unit::scale(Extended value, Extended exponent) {
    return perform([=](auto backend) { return backend.scale(value, exponent); });
}

std::partial_ordering Unit::compare(Extended left, Extended right) {
    return perform([=](auto backend) { return backend.compare(left, right); });
}

std::uint64_t Unit::storeDouble(Extended value) {
    return perform([=](auto backend) { return backend.storeDouble(value); });
}

// The system's own rounding on both backends (the coprocessor's store differs from it).
Single Unit::storeSingle(Extended value) {
    std::uint16_t raised = 0;
    const Single stored = detail::roundToSingle(value, controlWord_, raised);
    raiseIfFatal(raised);
    return stored;
}

ControlWordScope::ControlWordScope(Unit& unit, ControlWord word) : unit_(unit), saved_(unit.controlWord()) {
    unit_.setControlWord(word);
}

ControlWordScope::~ControlWordScope() { unit_.setControlWord(saved_); }

}  // namespace rootfind::arith
