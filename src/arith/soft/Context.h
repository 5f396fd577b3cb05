#pragma once
// The state one software operation reads and writes: the control word it runs under and the
// flags it raises (flag:: layout of arith/Flags.h).

#include <cstdint>

namespace rootfind::arith::soft {

enum class Rounding : std::uint8_t { NearestEven = 0, Down = 1, Up = 2, TowardZero = 3 };

// Significand bits kept by add, subtract, multiply, divide and square root (precision control).
enum class Precision : std::uint8_t { Bits24, Bits53, Bits64 };

struct Context {
    std::uint16_t controlWord;
    std::uint16_t flags = 0;

    void raise(std::uint16_t raised) { flags = static_cast<std::uint16_t>(flags | raised); }
    Rounding rounding() const { return static_cast<Rounding>((controlWord >> 10) & 3U); }
    // Intel SDM vol. 1, 8.1.5.2: 00 single, 10 double, 11 extended; the reserved 01 rounds as
    // extended on the x87 this was measured on.
    Precision precision() const {
        switch ((controlWord >> 8) & 3U) {
        case 0: return Precision::Bits24;
        case 2: return Precision::Bits53;
        default: return Precision::Bits64;
        }
    }
};

}  // namespace rootfind::arith::soft
