#pragma once
// makeHost: the host this process runs on, its device and its standard handles, built once.
// Each host folder under platform/ defines it for its own system (the terminal's: the terminal
// device, or the batch device beside the process's handles when there is no terminal, or a
// terminal that cannot address the cursor); the build links exactly one of them into the
// program.

#include "platform/Host.h"

namespace rootfind::platform {

Host makeHost();

}  // namespace rootfind::platform
