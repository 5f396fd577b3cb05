#pragma once
// The arithmetic unit: x87 semantics on one of two backends (the coprocessor or the software
// model), the control word, the status flags, and the fatality test that turns an unmasked
// exception into a RunError.
//
// CONTRACT FOR THE REST OF THE SYSTEM:
//   - every operation rounds by the control word and raises flags; after each operation the
//     fatality test runs and an unmasked exception raises RunError with its error number
//     (square root of a negative value 5, invalid operation 6, division by zero 11, overflow 6,
//     underflow 6, precision 5; the denormal-operand flag is never fatal);
//   - storeSingle and storeDouble round an Extended into the narrower format by this system's rules;
//   - ControlWordScope sets a control word for its own lifetime and restores the previous one.
//
// One coprocessor serves a thread: its sticky flags are read into the Unit that uses it, so two
// coprocessor Units in one thread share their flags (the software model has no such limit), and
// nothing else in the thread may load the coprocessor's control word (the unit keeps track of
// what it loaded, to pay for a load only when the word changes).
//
// storeSingle follows this system's rules, which are not the nearest Single everywhere: a value
// in [2^-150, 2^-149) gives +0 (see detail/StoreSingle.h).

#include <compare>
#include <cstdint>

#include "arith/Extended.h"
#include "arith/Flags.h"

namespace rootfind::arith {

using ControlWord = std::uint16_t;
inline constexpr ControlWord kSystemControlWord = 0x1332;


enum class Backend : std::uint8_t { Coprocessor, Software };

namespace detail {

// The flags of one operation that end the run: those whose mask bit is clear, never the
// denormal flag, always the negative-square-root marker and a stack fault.
constexpr std::uint16_t fatalFlags(std::uint16_t raised, ControlWord word) {
    const auto unmasked = static_cast<std::uint16_t>(raised & ~word & flag::kExceptions & ~flag::kDenormal);
    return static_cast<std::uint16_t>(unmasked | (raised & (flag::kStackFault | flag::kNegativeSquareRoot)));
}

}  // namespace detail

class Unit {
public:
    // The software model is always there; the coprocessor only in builds with the x87 backend
    // (ROOTFIND_X87). Asking for the coprocessor where there is none gives the software model,
    // which backend() then reports. The new unit is in its reset state.
    explicit Unit(Backend backend);
    static bool coprocessorAvailable();

    Backend backend() const { return backend_; }

    // fpReset: empty register stack, clear status flags, control word 1332h.
    void reset();
    ControlWord controlWord() const { return controlWord_; }
    // The unit keeps the word as given; the coprocessor itself always runs with every exception
    // masked, and the fatality test applies this word's masks in software.
    void setControlWord(ControlWord word) { controlWord_ = word; }
    // The sticky flags raised since the last reset or clearStatus (flag:: layout).
    std::uint16_t status() const;
    void clearStatus();

    // Exact loads (a signalling NaN is quieted and raises invalid; a denormal source raises the
    // denormal flag).
    Extended load(Single value);
    Extended loadDouble(std::uint64_t bits);
    Extended loadInteger(std::int64_t value);

    // Rounded by the control word's precision and rounding fields; each runs the fatality test
    // and may raise a RunError.
    static Extended negate(Extended value);  // flips the sign, never raises anything
    Extended add(Extended left, Extended right);
    Extended subtract(Extended left, Extended right);  // left - right
    Extended multiply(Extended left, Extended right);
    Extended divide(Extended dividend, Extended divisor);
    Extended squareRoot(Extended value);
    Extended power(Extended base, Extended exponent);

    // The primitives beneath power (fyl2x, f2xm1, frndint, fscale), always at the full 64-bit
    // precision; the rounding field applies. On the coprocessor yLog2X and exp2Minus1 are its
    // own instructions; power itself takes the software model's two on either backend.
    //   yLog2X: y * log2(x) rounded once; x = 0 gives -inf (for y > 0) and division by zero,
    //     x < 0 is invalid; exact when x is a power of two and the product fits.
    //   exp2Minus1: 2^x - 1 for -1 <= x <= 1, exact for x = 0; beyond that range the operand
    //     comes back with the precision flag (what the coprocessor does).
    //   roundToInteger: x rounded to an integer by the rounding field.
    //   scale: value * 2^n, n = exponent truncated towards zero.
    Extended yLog2X(Extended y, Extended x);
    Extended exp2Minus1(Extended x);
    Extended roundToInteger(Extended value);
    Extended scale(Extended value, Extended exponent);

    // Exact comparison; an unordered pair (a NaN or an unsupported encoding) raises invalid.
    std::partial_ordering compare(Extended left, Extended right);

    // Stores into the narrower formats; overflow raises RunError 6 under the system's word.
    Single storeSingle(Extended value);
    std::uint64_t storeDouble(Extended value);

private:
    // The fatality test on the flags one operation raised: they join the sticky status, and an
    // unmasked one raises its RunError (after the coprocessor's standing flags are taken into
    // the status and cleared, so that the next operation does not find them again).
    void raiseIfFatal(std::uint16_t raised) {
        status_ = static_cast<std::uint16_t>(status_ | raised);
        if (const std::uint16_t fatal = detail::fatalFlags(raised, controlWord_); fatal != 0) [[unlikely]] raiseFatal(fatal);
    }
    [[noreturn]] void raiseFatal(std::uint16_t fatal);
    // Runs one operation on this unit's backend (operation(backend) gives the result and the
    // raised flags) and the fatality test after it; marker is added to the raised flags.
    template <typename Operation>
    auto perform(Operation operation, std::uint16_t marker = 0);
    // action(backend) on the backend of this unit.
    template <typename Action>
    auto onBackend(Action action) const;

    Backend backend_;
    ControlWord controlWord_ = kSystemControlWord;
    // The flags raised as the fatality test saw them, and those taken out of the coprocessor when
    // it was cleared; status() adds the coprocessor's standing flags.
    std::uint16_t status_ = 0;
};

// Sets a control word for the length of a step and always restores the previous one.
class ControlWordScope {
public:
    ControlWordScope(Unit& unit, ControlWord word);
    ~ControlWordScope();
    ControlWordScope(const ControlWordScope&) = delete;
    ControlWordScope& operator=(const ControlWordScope&) = delete;

private:
    Unit& unit_;
    ControlWord saved_;
};

}  // namespace rootfind::arith
