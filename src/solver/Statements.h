#pragma once
// Statements: the statement operations through which the solver module does everything it
// does to the screen, the keyboard, the texts and the arithmetic unit. The run time binds
// them to its real operations (RunTimeStatements); tests bind a recording double.

#include <compare>
#include <cstdint>
#include <string_view>

#include "arith/Extended.h"
#include "input/ItemList.h"
#include "lifetime/TextStore.h"
#include "output/PrintEnd.h"
#include "screen/ScreenStatements.h"
#include "solver/CodeMap.h"

namespace rootfind::solver {

using arith::Extended;
using arith::Single;
using output::PrintEnd;
using screen::Argument;

struct ColorArguments {
    Argument foreground;
    Argument background;
    Argument border;
};

struct LocateArguments {
    Argument row;
    Argument column;
    Argument cursorVisible;
    Argument cursorStart;
    Argument cursorStop;
};

class Statements {
public:
    virtual ~Statements() = default;

    // The module's step that runs next; an error raised by it is reported at its return point.
    virtual void at(Site site) = 0;

    virtual void setColor(const ColorArguments& arguments) = 0;
    virtual void clearScreen(std::int16_t kind) = 0;
    virtual void locate(const LocateArguments& arguments) = 0;

    virtual void printText(std::string_view text, PrintEnd end) = 0;
    virtual void printNumber(Single value, PrintEnd end) = 0;
    virtual void printFormatted(std::string_view templateText) = 0;

    virtual void inputBegin(std::string_view prompt, input::ItemList items) = 0;
    virtual void assignSingle(Single& target) = 0;
    virtual void assignText(lifetime::Text& target) = 0;
    virtual void inputEnd() = 0;

    virtual lifetime::Text upperCase(lifetime::TextOperand text) = 0;
    virtual std::strong_ordering compareText(lifetime::TextOperand left, lifetime::TextOperand right) = 0;

    // The arithmetic unit: values in the wide format, each Single widened exactly on load.
    virtual Extended load(Single value) = 0;
    virtual Extended negate(Extended value) = 0;
    virtual Extended add(Extended left, Extended right) = 0;
    virtual Extended subtract(Extended left, Extended right) = 0;
    virtual Extended multiply(Extended left, Extended right) = 0;
    virtual Extended divide(Extended dividend, Extended divisor) = 0;
    virtual Extended squareRoot(Extended value) = 0;
    virtual Extended power(Extended base, Extended exponent) = 0;
    virtual Single storeSingle(Extended value) = 0;

    [[noreturn]] virtual void endProgram() = 0;
};

}  // namespace rootfind::solver
