#pragma once
// The code map of module ROOTFIND: every step of the module that can fail has a site, and
// every site a fixed return point in the module's code, segment:offset. An error report
// shows the return point of the failing statement's call, or the point just after the failing
// arithmetic operation. The module is taken to be loaded at a fixed segment and the offsets
// are laid out in program order, so a report is the same on every run and every machine.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace rootfind::solver {

enum class Site : std::uint8_t {
    // showEntryScreen
    SetColor,
    ClearEntryScreen,
    LocateWelcome,
    PrintWelcome,
    LocateA,
    InputA,
    AssignA,
    InputEndA,
    LocateB,
    InputB,
    AssignB,
    InputEndB,
    LocateC,
    InputC,
    AssignC,
    InputEndC,
    // computeRoots, x1 then x2
    NegateB1,
    PowerB1,
    MultiplyFourA1,
    MultiplyC1,
    Subtract1,
    SquareRoot1,
    AddRoot1,
    MultiplyTwo1,
    Divide1,
    StoreX1,
    NegateB2,
    PowerB2,
    MultiplyFourA2,
    MultiplyC2,
    Subtract2,
    SquareRoot2,
    SubtractRoot2,
    MultiplyTwo2,
    Divide2,
    StoreX2,
    // showResultScreen
    ClearResultScreen,
    LocateTitle,
    PrintTitle,
    LocateRule,
    PrintRule,
    LocateEquation,
    PrintFormatted,
    PrintA,
    PrintB,
    PrintC,
    LocateRoots,
    PrintRootsLabel,
    PrintX1,
    PrintOr,
    PrintX2,
    LocateQuestion,
    InputAnswer,
    AssignAnswer,
    InputEndAnswer,
    // runSolver
    UpperCaseAnswer,
    CompareAnswer,
    EndProgram,
    Count
};

inline constexpr std::uint16_t kModuleSegment = 0x0F2A;

// Return points, in the order of the sites above.
inline constexpr auto kReturnPoints = std::to_array<std::uint16_t>({
    0x0040, 0x0048, 0x0055, 0x0062,                  // colour, clear, welcome
    0x006F, 0x007F, 0x0086, 0x008B,                  // a
    0x0098, 0x00A8, 0x00AF, 0x00B4,                  // b
    0x00C1, 0x00D1, 0x00D8, 0x00DD,                  // c
    0x00E7, 0x00F3, 0x00F9, 0x00FD, 0x00FF,          // x1: -b, b^2, 4a, 4ac, b^2 - 4ac
    0x0101, 0x0103, 0x0109, 0x010B, 0x010F,          //     sqrt, -b + s, 2a, n / m, store
    0x0117, 0x0123, 0x0129, 0x012D, 0x012F,          // x2: -b, b^2, 4a, 4ac, b^2 - 4ac
    0x0131, 0x0133, 0x0139, 0x013B, 0x013F,          //     sqrt, -b - s, 2a, n / m, store
    0x0147, 0x0154, 0x0161, 0x016E, 0x017B,          // clear, title, rule
    0x0188, 0x0192, 0x019C, 0x01A6, 0x01B0,          // equation
    0x01BD, 0x01CA, 0x01D4, 0x01E1, 0x01EB,          // roots
    0x01F8, 0x0208, 0x020F, 0x0214,                  // go-again question
    0x021E, 0x022B, 0x0235,                          // answer test, end
});
static_assert(kReturnPoints.size() == static_cast<std::size_t>(Site::Count), "one return point for every site");
static_assert(std::is_sorted(kReturnPoints.begin(), kReturnPoints.end()) &&
                  std::adjacent_find(kReturnPoints.begin(), kReturnPoints.end()) == kReturnPoints.end(),
              "return points in program order, each its own");

constexpr std::uint16_t returnPoint(Site site) { return kReturnPoints[static_cast<std::size_t>(site)]; }

}  // namespace rootfind::solver
