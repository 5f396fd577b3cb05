#include "solver/RootfindModule.h"

#include "solver/RunTimeStatements.h"

namespace rootfind::solver {

void RootfindModule::run(lifetime::RunTime& rt) {
    // However the run ends, the answer's text goes back to the text store before the store
    // itself goes away.
    struct ReleaseTexts {
        ModuleVariables& variables;
        ~ReleaseTexts() { variables.answer.release(); }
    } releaseTexts{variables_};

    RunTimeStatements statements(rt);
    Solver(statements, variables_).runSolver();
}

}  // namespace rootfind::solver
