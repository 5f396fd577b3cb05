// The Console's output paths beside the plain memory operation that moves the same bytes; the
// ratios at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <cstring>
#include <vector>

#include "../RatioReport.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "screen/Console.h"
#include "screen/ScreenStatements.h"

namespace {

using rootfind::platform::Cell;

// Members are built in declaration order, and each needs the one before it: pc takes the host and
// its handles, console takes pc. Each benchmark makes its Screen before its loop, so the start-up
// calls are not timed.
struct Screen {
    rootfind::platform::HeadlessHost host;
    rootfind::platform::Pc pc{host, host.handles()};
    rootfind::screen::Console console{pc};
    Screen() {
        console.readStartState();
        console.ensureScreenReady();
    }
};

constexpr char kLine[] = "Welcome to the Quadratic Equation Program, and a few more words to fill eighty.";
// One short of a row, so each benchmark supplies the 80th character itself.
static_assert(sizeof kLine - 1 == 79);

// 80 characters written one at a time from column 1 of a row.
void BM_PutChar80(benchmark::State& state) {
    Screen s;
    std::uint8_t codes[80];
    // Index 79 wraps to 0 and gives a second W; without the remainder the last code would be the
    // string's terminating zero.
    for (int i = 0; i < 80; ++i) codes[i] = static_cast<std::uint8_t>(kLine[i % 79]);
    for (auto _ : state) {
        // Each iteration starts again from the same place instead of going on where the last one
        // ended. The call is inside the timed loop, so its cost counts in the figure.
        s.console.setCursor(5, 1);
        for (std::uint8_t code : codes) s.console.putChar(code);
        benchmark::DoNotOptimize(s.pc.display().cells.data());
    }
    state.SetBytesProcessed(state.iterations() * 80);
}

void BM_PutText80(benchmark::State& state) {
    Screen s;
    // Built outside the loop, so that its allocation is not timed; 79 characters and the full stop
    // make 80.
    const std::string text = std::string(kLine) + ".";
    for (auto _ : state) {
        s.console.setCursor(5, 1);
        s.console.putText(text);
        benchmark::DoNotOptimize(s.pc.display().cells.data());
    }
    state.SetBytesProcessed(state.iterations() * 80);
}

// The floor of both: storing 80 cells of character and attribute.
void BM_Plain80Cells(benchmark::State& state) {
    std::vector<Cell> row(80);
    std::uint8_t codes[80];
    for (int i = 0; i < 80; ++i) codes[i] = static_cast<std::uint8_t>(kLine[i % 79]);
    const std::uint8_t attribute = 0x21;
    for (auto _ : state) {
        for (std::size_t i = 0; i < 80; ++i) row[i] = Cell{codes[i], attribute};
        benchmark::DoNotOptimize(row.data());
        // Makes the compiler treat the stores as read; otherwise it could drop them, since the
        // next iteration overwrites the same cells.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 80);
}

void BM_ClearScreen(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        rootfind::screen::clearScreen(s.console, rootfind::screen::kClearNoArgument);
        benchmark::DoNotOptimize(s.pc.display().cells.data());
    }
}

void BM_PlainFill2000(benchmark::State& state) {
    std::vector<Cell> page(2000);
    for (auto _ : state) {
        std::fill(page.begin(), page.end(), Cell{0x20, 0x21});
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
}

void BM_ScrollWindow(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.console.scrollWindowUp();
        benchmark::DoNotOptimize(s.pc.display().cells.data());
    }
}

// The floor of a scroll: moving 23 rows up one and blanking one.
void BM_PlainCopy23Rows(benchmark::State& state) {
    std::vector<Cell> page(2000);
    for (auto _ : state) {
        // Source and destination overlap, so this must be memmove. It moves 23 x 80 = 1,840 cells,
        // from 80..1919 to 0..1839; the fill then blanks 1840..1919, and the 25th row stays
        // untouched.
        std::memmove(page.data(), page.data() + 80, 23 * 80 * sizeof(Cell));
        std::fill_n(page.data() + 23 * 80, 80, Cell{0x20, 0x21});
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PutChar80);
BENCHMARK(BM_PutText80);
BENCHMARK(BM_Plain80Cells);
BENCHMARK(BM_ClearScreen);
BENCHMARK(BM_PlainFill2000);
BENCHMARK(BM_ScrollWindow);
BENCHMARK(BM_PlainCopy23Rows);

// The names must match the registered functions exactly: they are looked up as strings after the
// run, and one that is not found prints "(not measured)". With faster left false, 300 ns against a
// floor of 100 ns prints 3.00 x.
constexpr rootfind::bench::Ratio kRatios[] = {
    {"putChar, 80 characters / a plain store of 80 cells", "BM_PutChar80", "BM_Plain80Cells"},
    {"putText, 80 characters / a plain store of 80 cells", "BM_PutText80", "BM_Plain80Cells"},
    {"clearScreen / a plain fill of the 2,000 cells", "BM_ClearScreen", "BM_PlainFill2000"},
    {"window scroll / a plain move of 23 rows and fill of one", "BM_ScrollWindow", "BM_PlainCopy23Rows"},
};

}  // namespace

int main(int argc, char** argv) { return rootfind::bench::runWithRatios(argc, argv, kRatios); }
