#pragma once
// The ways out of a run. Each records the current error code, writes what it must and then
// throws ProgramExit, which start-up catches to run the shutdown sequence with the exit code.

#include "lifetime/RunTime.h"

namespace rootfind::lifetime {

struct ProgramExit {
    int exitCode = 0;
};

// The normal end (answer N): current error code 0, exit code 0, no key wait.
[[noreturn]] void endProgram(RunTime& rt);

// Ctrl-C or Ctrl-Break during line entry: flushes the keyboard, writes "*Break*" at the cursor
// with no line end before it, and ends the run (with the key prompt unless redirected).
[[noreturn]] void breakProgram(RunTime& rt);

}  // namespace rootfind::lifetime
