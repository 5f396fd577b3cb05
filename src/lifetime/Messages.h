#pragma once
// The message table of the run time: every text the run time writes, keyed by a 16-bit
// message number. Numbered run-time errors n (1 to 255) are stored as 1000h + n.

#include <cstdint>
#include <string_view>

namespace rootfind::lifetime {

namespace message {
inline constexpr std::uint16_t kNumberedBase = 0x1000;
inline constexpr std::uint16_t kUnprintableError = 0x10FF;
inline constexpr std::uint16_t kRedoFromStart = 0x8000;
inline constexpr std::uint16_t kHitAnyKey = 0x8007;
inline constexpr std::uint16_t kIn = 0x8008;
inline constexpr std::uint16_t kModule = 0x800B;
inline constexpr std::uint16_t kAtAddress = 0x800C;
inline constexpr std::uint16_t kBreak = 0x800D;
inline constexpr std::uint16_t kStartUpHeading = 0x9AFF;
}  // namespace message

// The text of a message or error number (1 to 255 are looked up as 1000h + number), or
// "Unprintable error" when the table has no entry for it.
std::string_view messageText(std::uint16_t number);

}  // namespace rootfind::lifetime
