#pragma once
// The stack protector's guard for a Windows process, and what ends the process when a guard is
// found overwritten.
//
// Every function with an array or an address-taken local keeps a copy of the guard between its
// locals and its return address and compares it before returning. The guard is set once, before
// the program's own constructors run, to a value no outsider can predict: from the processor's
// random-number instruction where it has one, else from the system's generator, always mixed
// with the clocks and the process's random addresses. Its lowest byte is zero, so that a string
// copy that runs over an array cannot write it back. A guard found changed ends the process at
// once with STATUS_STACK_BUFFER_OVERRUN (no handler, no clean-up: the stack is not to be
// trusted), as the system's own checks do.

#include <cstdint>
#include <optional>

namespace rootfind::platform::windows {

// The guard in force.
std::uint64_t stackGuard();

// A new guard made as the one in force was.
std::uint64_t freshStackGuard();

// The sources, each nullopt where it gives nothing: the processor's random-number instruction
// (none on processors without it, or when it fails ten times running), and the system's
// generator (BCryptGenRandom, loaded from the system folder only when asked for).
std::optional<std::uint64_t> processorRandom();
std::optional<std::uint64_t> systemRandom();

}  // namespace rootfind::platform::windows
