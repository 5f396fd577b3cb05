#include "solver/RootfindModule.h"

#include "solver/RunTimeStatements.h"

namespace rootfind::solver {

void RootfindModule::run(lifetime::RunTime& rt) {
    // However the run ends, the answer's text goes back to the text store before the store
    // itself goes away.
    class ReleaseTexts {
    public:
        explicit ReleaseTexts(ModuleVariables& variables) : variables_(variables) {}
        ReleaseTexts(const ReleaseTexts&) = delete;
        ReleaseTexts& operator=(const ReleaseTexts&) = delete;
        ~ReleaseTexts() { variables_.answer.release(); }

    private:
        ModuleVariables& variables_;
    };
    const ReleaseTexts releaseTexts(variables_);

    RunTimeStatements statements(rt);
    Solver(statements, variables_).runSolver();
}

}  // namespace rootfind::solver
