// The conversion of typed numbers (scan, then M x 10^E in extended precision, then the double)
// beside strtod and std::from_chars on the same 4,096 varied strings, in one run so that the
// figures can be compared as ratios; then the rounding to Single on both arithmetic backends.

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../RatioReport.h"
#include "arith/Unit.h"
#include "input/NumberScan.h"

namespace {

using namespace rootfind;

// Coefficients as users type them: a quarter small integers, a quarter short decimals, a quarter
// values in exponent form, and a quarter what a user pastes: up to nine significant digits of a
// value of any magnitude in a Single's range, or a long run of digits.
std::vector<std::string> typedMix() {
    std::mt19937 random(20261224);
    std::vector<std::string> mix;
    char text[64];
    for (int i = 0; i < 4096; ++i) {
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        switch (i % 4) {
        case 0: std::snprintf(text, sizeof text, "%d", pick(2001) - 1000); break;
        case 1: std::snprintf(text, sizeof text, "%.*f", 1 + pick(3), (pick(200001) - 100000) / 100.0); break;
        case 2: std::snprintf(text, sizeof text, "%d.%03dE%d", pick(19) - 9, pick(1000), pick(75) - 37); break;
        default:
            if (pick(8) == 0) {
                std::string digits;
                for (int d = 10 + pick(20); d > 0; --d) digits.push_back(static_cast<char>('0' + pick(10)));
                if (digits[0] == '0') digits[0] = '1';
                std::snprintf(text, sizeof text, "%s", digits.c_str());
            } else {
                std::snprintf(text, sizeof text, "%.*G", 1 + pick(9), static_cast<double>(std::ldexp(1.0F + static_cast<float>(pick(1 << 23)) / 0x1p23F, pick(250) - 125)));
            }
        }
        mix.emplace_back(text);
    }
    return mix;
}
const std::vector<std::string>& typed() {
    static const std::vector<std::string> strings = typedMix();
    return strings;
}

std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

void countItems(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(typed().size()));
}

// The scanner alone: what the conversion adds is the difference.
void typedNumberScanOnly(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& s : typed()) benchmark::DoNotOptimize(input::scanNumber(bytesOf(s), 0).number.decimal);
    }
    countItems(state);
}

// Scan and conversion to double, as strtod and from_chars do.
void typedNumber(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& s : typed()) {
            const input::NumberValue n = input::convertNumber(input::scanNumber(bytesOf(s), 0).number);
            benchmark::DoNotOptimize(n.doubleBits);
        }
    }
    countItems(state);
}

// And on to the Single, through the unit's storeSingle on each backend.
void typedNumberToSingle(benchmark::State& state, arith::Backend backend) {
    arith::Unit unit(backend);
    if (unit.backend() != backend) {
        state.SkipWithError("no coprocessor backend in this build");
        return;
    }
    for (auto _ : state) {
        for (const std::string& s : typed()) {
            const input::NumberValue n = input::convertNumber(input::scanNumber(bytesOf(s), 0).number);
            if (!n.tooLarge) benchmark::DoNotOptimize(input::toSingle(unit, n));
        }
    }
    countItems(state);
}

void typedNumberToSingleSoftware(benchmark::State& state) { typedNumberToSingle(state, arith::Backend::Software); }
void typedNumberToSingleCoprocessor(benchmark::State& state) { typedNumberToSingle(state, arith::Backend::Coprocessor); }

void strtodOnTheSameStrings(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& s : typed()) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
    }
    countItems(state);
}

void fromCharsOnTheSameStrings(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& s : typed()) {
            double value = 0;
            std::from_chars(s.data(), s.data() + s.size(), value);
            benchmark::DoNotOptimize(value);
        }
    }
    countItems(state);
}

BENCHMARK(typedNumberScanOnly);
BENCHMARK(typedNumber);
BENCHMARK(typedNumberToSingleSoftware);
BENCHMARK(typedNumberToSingleCoprocessor);
BENCHMARK(strtodOnTheSameStrings);
BENCHMARK(fromCharsOnTheSameStrings);

constexpr bench::Ratio kRatios[] = {
    {"typed-number conversion against strtod", "typedNumber", "strtodOnTheSameStrings", true},
    {"typed-number conversion / std::from_chars", "typedNumber", "fromCharsOnTheSameStrings"},
    {"conversion to Single (software) against strtod", "typedNumberToSingleSoftware", "strtodOnTheSameStrings", true},
    {"conversion to Single (coprocessor) against strtod", "typedNumberToSingleCoprocessor", "strtodOnTheSameStrings", true},
};

}  // namespace

int main(int argc, char** argv) { return rootfind::bench::runWithRatios(argc, argv, kRatios); }
