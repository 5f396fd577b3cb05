#pragma once
// The arithmetic unit: x87 semantics on one of two backends (the coprocessor or the software
// model), the control word, the status flags, and the fatality test that turns an unmasked
// exception into a RunError.
//
// CONTRACT FOR THE REST OF THE SYSTEM (the implementation may add to it, not change it):
//   - every operation rounds by the control word and raises flags; after each operation the
//     fatality test runs and an unmasked exception raises RunError with its error number
//     (invalid operation 6, division by zero 11, overflow 6, negative square root 5, ...);
//   - storeSingle and storeDouble round an Extended into the narrower format by this system's rules;
//   - ControlWordScope sets a control word for its own lifetime and restores the previous one.

#include <cstdint>

#include "arith/Extended.h"

namespace rootfind::arith {

using ControlWord = std::uint16_t;
inline constexpr ControlWord kSystemControlWord = 0x1332;

// Status flags in the x87 status-word layout, plus the marker that the square root of a
// negative operand sets beside the invalid flag.
namespace flag {
inline constexpr std::uint16_t kInvalid = 0x0001;
inline constexpr std::uint16_t kDenormal = 0x0002;
inline constexpr std::uint16_t kZeroDivide = 0x0004;
inline constexpr std::uint16_t kOverflow = 0x0008;
inline constexpr std::uint16_t kUnderflow = 0x0010;
inline constexpr std::uint16_t kPrecision = 0x0020;
inline constexpr std::uint16_t kStackFault = 0x0040;
inline constexpr std::uint16_t kNegativeSquareRoot = 0x8000;
}  // namespace flag

enum class Backend : std::uint8_t { Coprocessor, Software };

class Unit {
public:
    // The software model is always there; the coprocessor only in builds with the x87 backend
    // and on hosts that have one.
    explicit Unit(Backend backend);
    static bool coprocessorAvailable();

    Backend backend() const;

    // fpReset: empty register stack, clear status flags, control word 1332h.
    void reset();
    ControlWord controlWord() const;
    void setControlWord(ControlWord word);
    std::uint16_t status() const;
    void clearStatus();

    // Exact loads.
    Extended load(Single value);
    Extended loadDouble(std::uint64_t bits);
    Extended loadInteger(std::int64_t value);

    // Rounded by the control word; each runs the fatality test and may raise a RunError.
    Extended negate(Extended value);
    Extended add(Extended left, Extended right);
    Extended subtract(Extended left, Extended right);  // left - right
    Extended multiply(Extended left, Extended right);
    Extended divide(Extended dividend, Extended divisor);
    Extended squareRoot(Extended value);
    Extended power(Extended base, Extended exponent);

    // Stores into the narrower formats; overflow raises RunError 6 under the system's word.
    Single storeSingle(Extended value);
    std::uint64_t storeDouble(Extended value);

private:
    struct State;
    // The implementation owns its state here (control word, flags, backend dispatch).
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
