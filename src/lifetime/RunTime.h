#pragma once
// The run-time state of one run: the PC services, the Console, the arithmetic unit, the text
// store and the error state. start-up builds it once; every statement operation works on it.

#include <cstdint>

#include "arith/Unit.h"
#include "lifetime/TextStore.h"
#include "platform/Pc.h"
#include "screen/Console.h"

namespace rootfind::lifetime {

// A place in the program module's code, as error reports show it: segment:offset.
struct CodePosition {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    friend constexpr bool operator==(const CodePosition&, const CodePosition&) = default;
};

struct ErrorState {
    // 0 while the program runs normally; the error's code during a report and the shutdown
    // after it (800Dh after Break).
    std::uint16_t currentCode = 0;
    // The return point of the module's step that runs now: a statement's call, or the
    // arithmetic operation being evaluated. The report of a run-time error shows it.
    CodePosition position{};
};

struct RunTime {
    RunTime(platform::Pc& machine, arith::Backend backend) : pc(machine), console(machine), unit(backend) {}

    platform::Pc& pc;
    screen::Console console;
    arith::Unit unit;
    TextStore texts;
    ErrorState errors;
};

}  // namespace rootfind::lifetime
