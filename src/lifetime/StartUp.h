#pragma once
// The program's entry and exit. startUp checks the operating system, lays out the data area,
// prepares the run-time state and runs the program module; every way out ends in shutDown.

#include <cstddef>
#include <string_view>

#include "lifetime/RunTime.h"
#include "platform/Pc.h"

namespace rootfind::lifetime {

// The program module that the run time starts: its name for reports, the size of its data,
// its local frame, the code position of its entry, and its body.
class ProgramModule {
public:
    virtual ~ProgramModule() = default;
    virtual std::string_view name() const = 0;     // 8 bytes, written as stored
    virtual std::size_t dataBytes() const = 0;     // initialised data in the data area
    virtual std::size_t frameBytes() const = 0;    // local frame on entry
    virtual CodePosition entryPoint() const = 0;
    virtual void clearVariables() = 0;
    [[noreturn]] virtual void run(RunTime& rt) = 0;
};

// Data area layout: at most 64 KB; the stack (2 KB) follows the initialised data; the text
// store takes what is left.
inline constexpr std::size_t kDataAreaLimit = 0x10000;
inline constexpr std::size_t kStackBytes = 0x800;
// What the run time itself keeps on the stack when it enters the module.
inline constexpr std::size_t kRunTimeStackUse = 0x40;

// Runs the whole program on the machine and returns its exit code.
int startUp(platform::Pc& pc, ProgramModule& module);

}  // namespace rootfind::lifetime
