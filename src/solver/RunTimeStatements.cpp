/*
 * Turns the solver's abstract operations into calls on the screen, input and lifetime functions,
 * using the RunTime given at construction. The argument structs become arrays in the order in
 * which the screen functions read them.
 */
#include "solver/RunTimeStatements.h"

#include <array>

#include "input/TextOperations.h"
#include "lifetime/Termination.h"
#include "screen/ScreenStatements.h"

namespace rootfind::solver {

RunTimeStatements::RunTimeStatements(lifetime::RunTime& rt)
    : rt_(rt), printer_(rt.console, rt.unit), input_(rt) {}

// Only records the position and runs nothing. It stays in force until the next call, so several
// operations can share one site.
void RunTimeStatements::at(Site site) { rt_.errors.position = {kModuleSegment, returnPoint(site)}; }

void RunTimeStatements::setColor(const ColorArguments& a) {
    const std::array<Argument, 3> arguments = {a.foreground, a.background, a.border};
    screen::setColor(rt_.console, arguments);
}

void RunTimeStatements::clearScreen(std::int16_t kind) { screen::clearScreen(rt_.console, kind); }

void RunTimeStatements::locate(const LocateArguments& a) {
    // All five slots are passed, and an empty one tells screen::locate to leave that setting
    // alone.
    const std::array<Argument, 5> arguments = {a.row, a.column, a.cursorVisible, a.cursorStart, a.cursorStop};
    screen::locate(rt_.console, arguments);
}

lifetime::Text RunTimeStatements::upperCase(lifetime::TextOperand text) {
    return input::upperCase(rt_.texts, std::move(text));
}

std::strong_ordering RunTimeStatements::compareText(lifetime::TextOperand left, lifetime::TextOperand right) {
    return input::compareText(std::move(left), std::move(right));
}

void RunTimeStatements::endProgram() { lifetime::endProgram(rt_); }

}  // namespace rootfind::solver
