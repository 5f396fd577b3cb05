#pragma once
// Module ROOTFIND: the quadratic equation program. It repeats one pass (entry screen and the
// three coefficients, the two roots by the literal formula, result screen and the go-again
// question) until the answer is N in either case. Everything goes through Statements.

#include <string_view>

#include "arith/Extended.h"
#include "lifetime/TextStore.h"
#include "solver/Statements.h"

namespace rootfind::solver {

inline constexpr std::string_view kModuleName = "ROOTFIND";

// The module's variables: zero and the empty text at start, never reset between passes.
struct ModuleVariables {
    Single a;
    Single b;
    Single c;
    Single x1;
    Single x2;
    lifetime::Text answer;
};

class Solver {
public:
    Solver(Statements& statements, ModuleVariables& variables) : statements_(statements), variables_(variables) {}

    [[noreturn]] void runSolver();
    void showEntryScreen();
    void computeRoots();
    void showResultScreen();

private:
    Statements& step(Site site) {
        statements_.at(site);
        return statements_;
    }
    void inputCoefficient(Single& target, std::string_view prompt, std::int16_t row, Site locate);
    Single root(bool plusRoot);

    Statements& statements_;
    ModuleVariables& variables_;
};

}  // namespace rootfind::solver
