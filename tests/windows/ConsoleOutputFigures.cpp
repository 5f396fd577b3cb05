// The console host's output for one whole pass of the program: at each wait, the rectangles
// it writes (one WriteConsoleOutputW call each) and their cells, beside the fewest cells that
// changed. A frame that changes most of the page is a whole screen; the others follow a typed
// key (the largest of them, a new screen's texts on the same colours, shown apart). Scrolls are counted as cells written (the console host moves them with one scroll call
// instead), so the figures are an upper bound. Printed as a table; run by make windows-bench.

#include <cstdio>
#include <string_view>
#include <vector>

#include "lifetime/StartUp.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "platform/PcKeys.h"
#include "platform/windows/ConsoleMapping.h"
#include "solver/RootfindModule.h"

namespace {

using namespace rootfind;
using platform::Cell;
using platform::Display;

struct Tally {
    unsigned frames = 0;
    unsigned long calls = 0;
    unsigned long written = 0;
    unsigned long changed = 0;
};

void print(const char* what, const Tally& t) {
    if (t.frames == 0) return;
    const double n = t.frames;
    std::printf("%-22s %6u %10.1f %14.1f %14.1f %8.2f\n", what, t.frames, static_cast<double>(t.calls) / n,
                static_cast<double>(t.written) / n, static_cast<double>(t.changed) / n,
                t.changed == 0 ? 0.0 : static_cast<double>(t.written) / static_cast<double>(t.changed));
}

}  // namespace

int main() {
    platform::StartState start;
    start.environment = {"NO87="};
    platform::HeadlessHost host(start);
    std::vector<Cell> shown(80U * 25U, Cell{0xFF, 0xFF});
    Tally key;
    Tally screen;
    Tally largest;
    host.onRecord([&](const Display& frame) {
        const platform::Viewport view{0, 0, frame.rows, frame.columns};
        unsigned long changed = 0;
        for (std::size_t i = 0; i < frame.cells.size(); ++i) changed += frame.cells[i] == shown[i] ? 0UL : 1UL;
        Tally one{1, 1, 0, changed};  // one call for the cursor's position
        for (const platform::windows::CellRectangle& r : platform::windows::changedRectangles(shown, frame, view)) {
            ++one.calls;
            one.written += (r.bottom - r.top + 1UL) * (r.right - r.left + 1UL);
        }
        Tally& t = changed > 500 ? screen : key;
        ++t.frames;
        t.calls += one.calls;
        t.written += one.written;
        t.changed += one.changed;
        if (&t == &key && one.written > largest.written) largest = one;
        shown = frame.cells;
    });
    for (std::string_view line : {"1", "-3", "2", "y", "-174.2614E-20", ".2888665E-19", "74.3648875E13", "n"}) {
        for (const char ch : line) {
            host.typingPause();
            host.typeKey(platform::KeyCode{static_cast<std::uint8_t>(ch), platform::scanOfAscii(ch)});
        }
        host.typingPause();
        host.typeKey(platform::kEnterKey);
    }
    platform::Pc pc(host, host.handles());
    solver::RootfindModule module;
    (void)lifetime::startUp(pc, module);
    std::printf("%-22s %6s %10s %14s %14s %8s\n", "frames", "count", "calls", "cells written", "cells changed",
                "ratio");
    print("after a typed key", key);
    print("whole screen", screen);
    print("largest after a key", largest);
    return 0;
}
