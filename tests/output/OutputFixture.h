#pragma once
// Shared helpers of the output tests: the arithmetic backends to run on, and a Printer over a
// Console on the in-memory host.

#include <string>

#include "../common/Backends.h"
#include "../common/PageText.h"
#include "arith/Unit.h"
#include "output/Printer.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "screen/Console.h"

namespace rootfind::output::testing {

using rootfind::test::availableBackends;
using rootfind::test::backendTestName;

inline arith::Single single(float value) { return arith::Single::fromFloat(value); }

// The screen starts with the cursor at row 1, column 1 of an 80 x 25 page.
struct PrinterFixture {
    explicit PrinterFixture(arith::Backend backend = arith::Backend::Software)
        : pc(host, host.handles()), console(pc), unit(backend), printer(console, unit) {
        console.readStartState();
    }

    // The characters of a row (1-based), trailing blanks removed.
    std::string rowText(unsigned row) const { return test::withoutTrailingBlanks(test::rowText(pc, row)); }
    // The characters of row from column, count of them.
    std::string cells(unsigned row, unsigned column, std::size_t count) const {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text.push_back(static_cast<char>(pc.display().at(row - 1, column - 1 + static_cast<unsigned>(i)).code));
        return text;
    }

    platform::HeadlessHost host;
    platform::Pc pc;
    screen::Console console;
    arith::Unit unit;
    Printer printer;
};

}  // namespace rootfind::output::testing
