// The conversion of typed numbers (scan, then M x 10^E in extended precision, then the double)
// beside strtod and std::from_chars on the same strings, in one run so that the figures can be
// compared as ratios; then the rounding to Single on both arithmetic backends.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "arith/Unit.h"
#include "input/NumberScan.h"

namespace {

using namespace rootfind;

// Coefficients as users type them, and a few of the longer shapes.
constexpr std::array<std::string_view, 16> kTyped = {
    "1", "-3", "2", "0.5", "2.5", "-4.75", "100", "1.5e3", "0.001", "123456.789", "6.02E23", "-1.602E-19",
    "3.4028235E38", "1E-40", "0.000123456789", "123456789012345678901234567890",
};

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The scanner alone: what the conversion adds is the difference.
void typedNumberScanOnly(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view s : kTyped) benchmark::DoNotOptimize(input::scanNumber(bytesOf(s), 0).number.decimal);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTyped.size()));
}

// Scan and conversion to double, as strtod and from_chars do.
void typedNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view s : kTyped) {
            const input::NumberValue n = input::convertNumber(input::scanNumber(bytesOf(s), 0).number);
            benchmark::DoNotOptimize(n.doubleBits);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTyped.size()));
}

// And on to the Single, through the unit's storeSingle on each backend.
void typedNumberToSingle(benchmark::State& state, arith::Backend backend) {
    arith::Unit unit(backend);
    if (unit.backend() != backend) {
        state.SkipWithError("no coprocessor backend in this build");
        return;
    }
    for (auto _ : state) {
        for (std::string_view s : kTyped) {
            const input::NumberValue n = input::convertNumber(input::scanNumber(bytesOf(s), 0).number);
            if (!n.tooLarge) benchmark::DoNotOptimize(input::toSingle(unit, n));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTyped.size()));
}

void typedNumberToSingleSoftware(benchmark::State& state) { typedNumberToSingle(state, arith::Backend::Software); }
void typedNumberToSingleCoprocessor(benchmark::State& state) { typedNumberToSingle(state, arith::Backend::Coprocessor); }

void strtodOnTheSameStrings(benchmark::State& state) {
    std::array<std::string, kTyped.size()> terminated;  // strtod needs a zero byte
    for (std::size_t i = 0; i < kTyped.size(); ++i) terminated[i] = std::string(kTyped[i]);
    for (auto _ : state) {
        for (const std::string& s : terminated) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTyped.size()));
}

void fromCharsOnTheSameStrings(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view s : kTyped) {
            double value = 0;
            std::from_chars(s.data(), s.data() + s.size(), value);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTyped.size()));
}

BENCHMARK(typedNumberScanOnly);
BENCHMARK(typedNumber);
BENCHMARK(typedNumberToSingleSoftware);
BENCHMARK(typedNumberToSingleCoprocessor);
BENCHMARK(strtodOnTheSameStrings);
BENCHMARK(fromCharsOnTheSameStrings);

}  // namespace
