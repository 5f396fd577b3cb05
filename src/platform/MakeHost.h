#pragma once
// makeHost: the host this process runs on. Each host folder under platform/ defines it for
// its own system (the terminal's: a terminal host, a line-mode host or a batch host, by what
// the standard handles are); the build links exactly one of them into the program.

#include <memory>

#include "platform/Host.h"

namespace rootfind::platform {

std::unique_ptr<Host> makeHost();

}  // namespace rootfind::platform
