// numberToText beside the standard library's conversions at 7 significant digits (to_chars and
// printf), on the same 4,096 varied values, for each arithmetic backend; the ratios at the end.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <random>
#include <vector>

#include "../RatioReport.h"
#include "arith/Unit.h"
#include "output/NumberText.h"

namespace {

using rootfind::arith::Backend;
using rootfind::arith::Single;
using rootfind::arith::Unit;

// A quarter small integers (what the solver mostly prints), a quarter short decimals, a half
// random finite values of every magnitude.
const std::vector<float>& valueMix() {
    // Built on the first call and kept for the whole run. Each benchmark asks for it before its
    // timing loop, so that cost stays out of the figures, and the fixed seed gives the same values
    // in every run.
    static const std::vector<float> values = [] {
        std::mt19937 random(20261222);
        std::vector<float> mix;
        for (int i = 0; i < 4096; ++i) {
            switch (i % 4) {
            case 0: mix.push_back(static_cast<float>(static_cast<int>(random() % 2001) - 1000)); break;
            // The integer runs from -100000 to 100000, so the values lie between -1000.00 and
            // 1000.00: a draw of 112345 gives 12345 and then 123.45.
            case 1: mix.push_back(static_cast<float>(static_cast<int>(random() % 200001) - 100000) / 100.0F); break;
            default: {
                std::uint32_t bits = static_cast<std::uint32_t>(random());
                // An exponent field of all ones means infinity or NaN. Flipping bit 30 turns 0xFF
                // into 0x7F and leaves sign and fraction alone: 0x7F800000 (infinity) becomes
                // 0x3F800000 (1.0).
                if (((bits >> 23) & 0xFFU) == 0xFFU) bits ^= 0x40000000U;  // keep it finite
                mix.push_back(Single{bits}.toFloat());
            }
            }
        }
        return mix;
    }();
    return values;
}

void numberToText(benchmark::State& state, Backend backend) {
    // Tested before the unit is built. A skipped run counts as an error, which RatioReporter
    // leaves out, so its ratios print "(not measured)".
    if (backend == Backend::Coprocessor && !Unit::coprocessorAvailable()) {
        state.SkipWithError("no coprocessor backend in this build");
        return;
    }
    Unit unit(backend);
    const std::vector<float>& values = valueMix();
    for (auto _ : state) {
        for (float v : values) benchmark::DoNotOptimize(rootfind::output::numberToText(unit, Single::fromFloat(v)).data());
    }
    // One iteration converts the whole mix, so the time in the table is for 4,096 values; the item
    // rate is per value. The other two benchmarks count the same way, which keeps the ratios fair.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
// The capture's name goes after a slash, so this is registered as "numberToText/Software", the
// spelling kRatios has to use.
BENCHMARK_CAPTURE(numberToText, Software, Backend::Software);
BENCHMARK_CAPTURE(numberToText, Coprocessor, Backend::Coprocessor);

void toChars(benchmark::State& state) {
    const std::vector<float>& values = valueMix();
    std::array<char, 32> buffer;
    for (auto _ : state) {
        for (float v : values) {
            // The general format with precision 7 follows the rules of printf's %g. No terminating
            // null is written, so the end pointer is the only mark of the length; the longest
            // results, such as -1.175494e-38 with 13 characters, fit easily.
            const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::general, 7);
            benchmark::DoNotOptimize(result.ptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(toChars);

void snprintfG(benchmark::State& state) {
    const std::vector<float>& values = valueMix();
    std::array<char, 32> buffer;
    for (auto _ : state) {
        for (float v : values) {
            // A float passed through variable arguments becomes a double anyway; the widening is
            // exact, so the digits are still those of the Single.
            benchmark::DoNotOptimize(std::snprintf(buffer.data(), buffer.size(), "%.7G", static_cast<double>(v)));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(snprintfG);

// Subject and reference are looked up by their full registered names; a renamed benchmark still
// compiles but its ratio is no longer measured.
constexpr rootfind::bench::Ratio kRatios[] = {
    {"numberToText (software) against snprintf(\"%.7G\")", "numberToText/Software", "snprintfG", true},
    {"numberToText (software) / std::to_chars", "numberToText/Software", "toChars"},
    {"numberToText (coprocessor) against snprintf(\"%.7G\")", "numberToText/Coprocessor", "snprintfG", true},
    {"numberToText (coprocessor) / std::to_chars", "numberToText/Coprocessor", "toChars"},
};

}  // namespace

int main(int argc, char** argv) { return rootfind::bench::runWithRatios(argc, argv, kRatios); }
