#pragma once
// RunError: how every fault of the system travels.
//
// A step that finds a fault calls raiseError, which throws a RunError carrying the 16-bit code.
// Two places catch it: the input statement's trap while it checks a typed line (it shows the
// message and asks again), and the run time's top level, which writes the report and shuts the
// program down. Nothing returns error codes.

#include <cstdint>

namespace rootfind {

struct RunError {
    std::uint16_t code;
};

[[noreturn]] inline void raiseError(std::uint16_t code) { throw RunError{code}; }

// Numbered run-time errors (1 to 255) that this system raises.
namespace error {
inline constexpr std::uint16_t kIllegalFunctionCall = 5;
inline constexpr std::uint16_t kOverflow = 6;
inline constexpr std::uint16_t kOutOfMemory = 7;
inline constexpr std::uint16_t kDivisionByZero = 11;
inline constexpr std::uint16_t kTypeMismatch = 13;
inline constexpr std::uint16_t kOutOfStringSpace = 14;
inline constexpr std::uint16_t kDeviceTimeout = 24;
inline constexpr std::uint16_t kDeviceFault = 25;
inline constexpr std::uint16_t kOutOfPaper = 27;
inline constexpr std::uint16_t kDeviceIoError = 57;
inline constexpr std::uint16_t kInputPastEndOfFile = 62;
inline constexpr std::uint16_t kDeviceUnavailable = 68;
inline constexpr std::uint16_t kPermissionDenied = 70;
inline constexpr std::uint16_t kDiskNotReady = 71;
inline constexpr std::uint16_t kDiskMediaError = 72;

// Codes above 255: Break and the fatal classes.
inline constexpr std::uint16_t kBreak = 0x800D;
inline constexpr std::uint16_t kOutOfStackSpace = 0x9007;
inline constexpr std::uint16_t kRequiresDos210 = 0x9800;
inline constexpr std::uint16_t kInitializationError = 0x9801;
inline constexpr std::uint16_t kStartUpOutOfMemory = 0x9802;
inline constexpr std::uint16_t kStackOverflowFault = 0x9A00;   // R6000
inline constexpr std::uint16_t kFloatingPointNotLoaded = 0x9A02;  // R6002

// The classes of the codes, by their range: from 9400h a fatal fault's report names the module
// without " in "; from 9800h (start-up errors) it names no place at all, and the shutdown
// neither asks for a key nor puts the screen and break checking back.
constexpr bool isStartUpError(std::uint16_t code) { return code >= 0x9800; }
constexpr bool reportSaysIn(std::uint16_t code) { return code < 0x9400; }
}  // namespace error

}  // namespace rootfind
