/*
 * Ends a run by setting the error code that shutDown reads, then throwing, so control never
 * returns to the caller.
 */
#include "lifetime/Termination.h"

#include "lifetime/ErrorReport.h"
#include "lifetime/Messages.h"

namespace rootfind::lifetime {

void endProgram(RunTime& rt) {
    rt.errors.currentCode = 0;
    throw ProgramExit{0};
}

void breakProgram(RunTime& rt) {
    rt.pc.flushKeyboard();
    rt.errors.currentCode = error::kBreak;
    writeMessage(rt, message::kBreak);
    throw ProgramExit{0};
}

}  // namespace rootfind::lifetime
