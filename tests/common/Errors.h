#pragma once
// The error number a step raises, for tests that expect a RunError as a value.

#include <cstdint>

#include "errors/RunError.h"

namespace rootfind::test {

// The code of the RunError that run raises, or 0 when it returns.
template <typename Run>
std::uint16_t errorOf(Run run) {
    try {
        run();
    } catch (const RunError& error) {
        return error.code;
    }
    return 0;
}

}  // namespace rootfind::test
