#pragma once
// The host for this process: a TerminalHost when standard input or standard output is a
// terminal (the page on standard output, or on the controlling terminal when standard output
// is redirected), a StreamHost otherwise (a batch run with the page kept in memory). A terminal
// that cannot address the cursor (TERM=dumb) gets a LineModeHost: the dialogue as in batch.

#include <memory>

#include "platform/Host.h"

namespace rootfind::platform::terminal {

std::unique_ptr<Host> makeHost();

}  // namespace rootfind::platform::terminal
