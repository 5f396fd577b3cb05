#pragma once
// The status flags in the x87 status-word layout (Intel SDM vol. 1, 8.1.3), plus the marker that
// the square root of a negative operand sets beside the invalid flag. Both backends raise them;
// the control word's six mask bits sit at the same places.

#include <cstdint>

namespace rootfind::arith::flag {

inline constexpr std::uint16_t kInvalid = 0x0001;
inline constexpr std::uint16_t kDenormal = 0x0002;
inline constexpr std::uint16_t kZeroDivide = 0x0004;
inline constexpr std::uint16_t kOverflow = 0x0008;
inline constexpr std::uint16_t kUnderflow = 0x0010;
inline constexpr std::uint16_t kPrecision = 0x0020;
inline constexpr std::uint16_t kStackFault = 0x0040;
inline constexpr std::uint16_t kNegativeSquareRoot = 0x8000;
// The six exception flags, which are also the six mask bits of the control word.
inline constexpr std::uint16_t kExceptions = 0x003F;

}  // namespace rootfind::arith::flag
