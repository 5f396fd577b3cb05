#pragma once
// The program module as the run time starts it: module ROOTFIND with its variables.

#include "lifetime/StartUp.h"
#include "solver/Solver.h"

namespace rootfind::solver {

class RootfindModule final : public lifetime::ProgramModule {
public:
    std::string_view name() const override { return kModuleName; }
    // The module's variables and constants and the run time's own data.
    std::size_t dataBytes() const override { return 0x0C80; }
    std::size_t frameBytes() const override { return 0; }
    lifetime::CodePosition entryPoint() const override { return {kModuleSegment, 0x0030}; }
    void clearVariables() override { variables_ = ModuleVariables{}; }
    [[noreturn]] void run(lifetime::RunTime& rt) override;

private:
    ModuleVariables variables_;
};

}  // namespace rootfind::solver
