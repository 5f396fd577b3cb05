// rootfind: the quadratic equation program on the PC text screen.
//
// The command line is not read (there are no options); NO87 in the environment is the only
// setting. The host is the terminal when there is one, the batch device beside the standard
// handles otherwise; the Pc ends it (the terminal put back as found, the output written out)
// when it goes.

#include "lifetime/StartUp.h"
#include "platform/MakeHost.h"
#include "platform/Pc.h"
#include "solver/RootfindModule.h"

int main() {
    rootfind::platform::Pc pc(rootfind::platform::makeHost());
    rootfind::solver::RootfindModule module;
    const int exitCode = rootfind::lifetime::startUp(pc, module);
    pc.finish();
    return exitCode;
}
