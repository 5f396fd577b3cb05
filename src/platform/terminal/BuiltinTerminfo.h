#pragma once
// Descriptions of the common terminals built into the program, for a machine without a terminfo
// database (a minimal container, the empty root of a static binary): xterm and the emulators
// that call themselves xterm, the Linux console, screen and tmux. Each holds what those
// terminals' entries in the usual database say of the few capabilities the program reads.

#include <span>
#include <string_view>

#include "platform/terminal/TerminalProfile.h"

namespace rootfind::platform::terminal {

// The description of a terminal type; found is false for a type that is not built in.
Terminfo builtinTerminfo(std::string_view term);

// Every terminal type that has a built-in description.
std::span<const std::string_view> builtinTerminalTypes();

}  // namespace rootfind::platform::terminal
