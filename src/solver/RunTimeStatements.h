/*
 * Implements the Statements interface for a real run by handing each operation to the printer, the
 * input statement, the arithmetic unit or a free function. The solver calls at before an operation
 * so that the run time's error position is already set if it fails. Printing and arithmetic use
 * the same unit, the one inside the shared RunTime.
 */
#pragma once
// RunTimeStatements: the statement operations bound to the run time's real ones: the screen
// statements and the Console, the print items and the template, the input statement and the
// text operations, the arithmetic unit, and the normal end.

#include "input/InputStatement.h"
#include "lifetime/RunTime.h"
#include "output/Printer.h"
#include "solver/Statements.h"

namespace rootfind::solver {

class RunTimeStatements final : public Statements {
public:
    // Keeps a reference to rt, so rt must outlive this object.
    explicit RunTimeStatements(lifetime::RunTime& rt);

    void at(Site site) override;

    void setColor(const ColorArguments& arguments) override;
    void clearScreen(std::int16_t kind) override;
    void locate(const LocateArguments& arguments) override;

    void printText(std::string_view text, PrintEnd end) override { printer_.printText(text, end); }
    void printNumber(Single value, PrintEnd end) override { printer_.printNumber(value, end); }
    void printFormatted(std::string_view templateText) override { printer_.printFormatted(templateText); }

    // One input statement is inputBegin, an assign call for its item, then inputEnd. All of them
    // go to the same input_ object, so they must run in that order.
    void inputBegin(std::string_view prompt, input::ItemList items) override { input_.inputBegin(prompt, items); }
    void assignSingle(Single& target) override { input_.assignSingle(target); }
    void assignText(lifetime::Text& target) override { input_.assignText(target); }
    void inputEnd() override { input_.inputEnd(); }

    lifetime::Text upperCase(lifetime::TextOperand text) override;
    std::strong_ordering compareText(lifetime::TextOperand left, lifetime::TextOperand right) override;

    Extended load(Single value) override { return rt_.unit.load(value); }
    // A static call, unlike its neighbours: it works without the unit's control word or status.
    Extended negate(Extended value) override { return arith::Unit::negate(value); }
    Extended add(Extended left, Extended right) override { return rt_.unit.add(left, right); }
    Extended subtract(Extended left, Extended right) override { return rt_.unit.subtract(left, right); }
    Extended multiply(Extended left, Extended right) override { return rt_.unit.multiply(left, right); }
    Extended divide(Extended dividend, Extended divisor) override { return rt_.unit.divide(dividend, divisor); }
    Extended squareRoot(Extended value) override { return rt_.unit.squareRoot(value); }
    Extended power(Extended base, Extended exponent) override { return rt_.unit.power(base, exponent); }
    Single storeSingle(Extended value) override { return rt_.unit.storeSingle(value); }

    [[noreturn]] void endProgram() override;

private:
    // Declared before the printer and the input statement, which are built from the same RunTime.
    lifetime::RunTime& rt_;
    output::Printer printer_;
    input::InputStatement input_;
};

}  // namespace rootfind::solver
