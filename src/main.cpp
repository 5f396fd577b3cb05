// rootfind: the quadratic equation program on the PC text screen.
//
// The command line is not read (there are no options); NO87 in the environment is the only
// setting. The host is the terminal when there is one, a batch host over the standard
// handles otherwise; it puts the terminal back as found when it goes.

#include <memory>

#include "lifetime/StartUp.h"
#include "platform/MakeHost.h"
#include "platform/Pc.h"
#include "solver/RootfindModule.h"

int main() {
    std::unique_ptr<rootfind::platform::Host> host = rootfind::platform::makeHost();
    int exitCode = 0;
    {
        rootfind::platform::Pc pc(*host);
        rootfind::solver::RootfindModule module;
        exitCode = rootfind::lifetime::startUp(pc, module);
    }
    host.reset();
    return exitCode;
}
