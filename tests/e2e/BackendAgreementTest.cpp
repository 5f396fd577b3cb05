// One equation, one answer: the whole program in batch runs on the coprocessor and on the
// software arithmetic (NO87) must print the same bytes for every equation, the roots or the
// error report alike. Three kinds of random equations, each typed as decimal texts that the
// program reads back as the chosen Single bits:
//   - a*c < 0 with |a|, |b|, |c| in [2^-20, 2^21): often -b and the root of the discriminant
//     nearly cancel, and the last bits of b^2 reach the printed x1 or x2;
//   - a*c > 0 with b^2 close to 4ac (double roots, the coefficients nudged by a few units):
//     the sign of the discriminant, and so the error or the roots, turns on the last bits;
//   - any finite Singles, zeros and denormals included, where most runs end in an error.
// An error ends a run; the next equation starts a fresh run, as a user would.
//
// kEquationsPerKind is small in the ordinary build and 1,000,000 in the long one, which runs on
// every core.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "../common/Backends.h"
#include "../common/Hex.h"
#include "BatchRun.h"

#if !defined(ROOTFIND_BACKEND_EQUATIONS)
#define ROOTFIND_BACKEND_EQUATIONS 20000
#endif
#if !defined(ROOTFIND_BACKEND_THREADS)
#define ROOTFIND_BACKEND_THREADS 1
#endif

namespace rootfind {
namespace {

using arith::Backend;
using arith::Single;

constexpr long kEquationsPerKind = ROOTFIND_BACKEND_EQUATIONS;
// Equations are made and run in blocks, each from a seed of its own, so that the sample is
// the same whatever the number of threads.
constexpr long kBlock = 500;
// Passes fed to one run at most; the last is answered N.
constexpr std::size_t kPassesPerRun = 64;

constexpr std::string_view kWelcome = "Welcome to the Quadratic Equation Program\r\n";

struct Equation {
    Single a, b, c;
};

// An equation with the texts typed for it.
struct Typed {
    Equation bits;
    std::array<std::string, 3> text;
};

enum class Kind : std::uint8_t { OppositeSigns, NearDoubleRoot, AnyFinite };

Single single(float value) { return Single::fromFloat(value); }

// |value| in [2^-20, 2^21), any significand, either sign.
Single moderate(std::mt19937_64& random, bool negative) {
    const auto exponentField = static_cast<std::uint32_t>(127 - 20 + random() % 41);
    const auto fraction = static_cast<std::uint32_t>(random() & 0x7FFFFFU);
    return Single{(negative ? 0x80000000U : 0U) | (exponentField << 23) | fraction};
}

// A few units in the last place up or down, staying finite and of the same sign.
Single nudged(std::mt19937_64& random, Single value) {
    const int units = static_cast<int>(random() % 7) - 3;
    const std::uint32_t magnitude = value.bits & 0x7FFFFFFFU;
    if (magnitude == 0 || (units < 0 && magnitude < 3U) || (units > 0 && magnitude >= 0x7F7FFFFCU)) return value;
    return Single{static_cast<std::uint32_t>(static_cast<std::int64_t>(value.bits) + units)};
}

Single anyFinite(std::mt19937_64& random) {
    switch (random() % 16) {
    case 0: return Single{0};
    case 1: return Single{static_cast<std::uint32_t>(random() & 0x807FFFFFU)};  // denormal
    default: {
        Single value{static_cast<std::uint32_t>(random())};
        if (value.exponentField() == 255) value.bits ^= 0x40000000U;
        return value;
    }
    }
}

Equation makeEquation(Kind kind, std::mt19937_64& random) {
    switch (kind) {
    case Kind::OppositeSigns: {
        const bool negativeA = (random() & 1) != 0;
        return {moderate(random, negativeA), moderate(random, (random() & 1) != 0), moderate(random, !negativeA)};
    }
    case Kind::NearDoubleRoot: {
        // a (x - r)^2 = a x^2 - 2ar x + ar^2, in Single, then nudged: small integers a quarter
        // of the time (as people type them), moderate values otherwise.
        double a = 0;
        double r = 0;
        if (random() % 4 == 0) {
            a = static_cast<double>(1 + random() % 100) * ((random() & 1) != 0 ? -1 : 1);
            r = static_cast<double>(static_cast<int>(random() % 201) - 100);
        } else {
            a = moderate(random, (random() & 1) != 0).toFloat();
            r = moderate(random, (random() & 1) != 0).toFloat();
        }
        const Single sa = single(static_cast<float>(a));
        const Single sb = single(static_cast<float>(-2.0 * a * r));
        const Single sc = single(static_cast<float>(a * r * r));
        switch (random() % 3) {
        case 0: return {sa, sb, sc};
        case 1: return {sa, sb, nudged(random, sc)};
        default: return {sa, nudged(random, sb), nudged(random, sc)};
        }
    }
    case Kind::AnyFinite: break;
    }
    return {anyFinite(random), anyFinite(random), anyFinite(random)};
}

std::string describe(const Typed& e) {
    return "a=" + test::hexText(e.bits.a) + " b=" + test::hexText(e.bits.b) + " c=" + test::hexText(e.bits.c) +
           " typed " + e.text[0] + " " + e.text[1] + " " + e.text[2];
}

// What the user reads for each equation: from its welcome line to its go-again answer or, in
// the pass that an error ends, to the end of the run (report and exit code included).
std::vector<std::string> passOutputs(std::span<const Typed> equations, Backend backend) {
    std::vector<std::string> outputs;
    outputs.reserve(equations.size());
    while (outputs.size() < equations.size()) {
        const std::size_t first = outputs.size();
        const std::size_t count = std::min(kPassesPerRun, equations.size() - first);
        std::string input;
        for (std::size_t i = first; i < first + count; ++i) {
            const Typed& e = equations[i];
            input += e.text[0] + "\n" + e.text[1] + "\n" + e.text[2] + "\n";
            input += i + 1 == first + count ? "n\n" : "y\n";
        }
        const std::string output = test::runBatch(input, backend);
        std::size_t at = output.find(kWelcome);
        if (at != 0) {  // nothing may come before the first pass: record it as the pass's output
            outputs.push_back(output);
            continue;
        }
        while (at != std::string::npos && outputs.size() < equations.size()) {
            const std::size_t next = output.find(kWelcome, at + kWelcome.size());
            outputs.push_back(output.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
    }
    return outputs;
}

// How a pass ended, for the tally: "roots", or the error message of its report ("rejected
// entry" if a typed coefficient was asked again, which would shift every later line).
std::string outcomeOf(const std::string& pass) {
    if (pass.find("Redo from start") != std::string::npos) return "rejected entry";
    if (pass.find("\r\nX = ") != std::string::npos) return "roots";
    const std::size_t end = pass.find(" in module ROOTFIND");
    if (end == std::string::npos) return "unexpected end";
    const std::size_t start = pass.rfind("\r\n", end);
    return pass.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
}

struct Tally {
    long equations = 0;
    long differences = 0;
    long untypable = 0;
    std::map<std::string, long> outcomes;
    std::vector<std::string> examples;
};

Tally compareBackends(Kind kind) {
    const long blocks = (kEquationsPerKind + kBlock - 1) / kBlock;
    const unsigned threads = ROOTFIND_BACKEND_THREADS > 0 ? ROOTFIND_BACKEND_THREADS
                                                          : std::max(1U, std::thread::hardware_concurrency());
    std::atomic<long> nextBlock{0};
    std::mutex mutex;
    Tally total;
    const auto work = [&] {
        Tally mine;
        for (long block = nextBlock++; block < blocks; block = nextBlock++) {
            std::mt19937_64 random(static_cast<std::uint64_t>(block) * 3 + static_cast<std::uint64_t>(kind) + 1);
            std::vector<Typed> equations;
            const long size = std::min(kBlock, kEquationsPerKind - block * kBlock);
            while (static_cast<long>(equations.size()) < size) {
                const Equation e = makeEquation(kind, random);
                const Typed typed{e, {test::typedText(e.a), test::typedText(e.b), test::typedText(e.c)}};
                if (std::ranges::any_of(typed.text, [](const std::string& t) { return t.empty(); })) {
                    ++mine.untypable;
                    continue;
                }
                equations.push_back(typed);
            }
            const std::vector<std::string> coprocessor = passOutputs(equations, Backend::Coprocessor);
            const std::vector<std::string> software = passOutputs(equations, Backend::Software);
            for (std::size_t i = 0; i < equations.size(); ++i) {
                ++mine.equations;
                ++mine.outcomes[outcomeOf(software[i])];
                if (coprocessor[i] == software[i]) continue;
                ++mine.differences;
                if (mine.examples.size() < 4) {
                    mine.examples.push_back(describe(equations[i]) + "\ncoprocessor:\n" + coprocessor[i] +
                                            "software:\n" + software[i]);
                }
            }
        }
        const std::lock_guard lock(mutex);
        total.equations += mine.equations;
        total.differences += mine.differences;
        total.untypable += mine.untypable;
        for (const auto& [outcome, count] : mine.outcomes) total.outcomes[outcome] += count;
        for (std::string& example : mine.examples) {
            if (total.examples.size() < 8) total.examples.push_back(std::move(example));
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    for (std::thread& w : workers) w.join();
    return total;
}

class BackendAgreement : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (!arith::Unit::coprocessorAvailable()) GTEST_SKIP() << "built without the coprocessor backend";
    }
};

TEST_P(BackendAgreement, EveryEquationPrintsTheSameOnBothBackends) {
    const Tally t = compareBackends(GetParam());
    std::string outcomes;
    for (const auto& [outcome, count] : t.outcomes) outcomes += " " + outcome + ": " + std::to_string(count) + ";";
    std::printf("%ld equations, %ld printed differently;%s\n", t.equations, t.differences, outcomes.c_str());
    EXPECT_EQ(t.equations, kEquationsPerKind);
    EXPECT_EQ(t.untypable, 0) << "every finite Single has a typed text";
    EXPECT_EQ(t.differences, 0);
    for (const std::string& example : t.examples) ADD_FAILURE() << example;
    EXPECT_FALSE(t.outcomes.contains("unexpected end")) << "every pass shows roots or an error report";
    EXPECT_FALSE(t.outcomes.contains("rejected entry")) << "every typed coefficient is taken";

    // The sample reaches what it is meant to: roots everywhere, and the errors of each kind.
    EXPECT_GT(t.outcomes.contains("roots") ? t.outcomes.at("roots") : 0, kEquationsPerKind / 10);
    switch (GetParam()) {
    case Kind::OppositeSigns: EXPECT_EQ(t.outcomes.size(), 1U) << "a*c < 0 always has real roots here"; break;
    case Kind::NearDoubleRoot: EXPECT_TRUE(t.outcomes.contains("Illegal function call")); break;
    case Kind::AnyFinite:
        for (const char* error : {"Illegal function call", "Overflow", "Division by zero"}) {
            EXPECT_TRUE(t.outcomes.contains(error)) << error;
        }
        break;
    }
}

std::string kindName(const testing::TestParamInfo<Kind>& param) {
    switch (param.param) {
    case Kind::OppositeSigns: return "OppositeSigns";
    case Kind::NearDoubleRoot: return "NearDoubleRoot";
    case Kind::AnyFinite: break;
    }
    return "AnyFinite";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackendAgreement, testing::Values(Kind::OppositeSigns, Kind::NearDoubleRoot, Kind::AnyFinite),
                         kindName);

// The power is inexact on purpose, and a double root shows it: with b^2 - 4ac zero in exact
// arithmetic, the power's b^2 decides between the roots and error 5, the same on every backend.
TEST(DoubleRoots, TurnOnTheLastBitsOfThePowersSquare) {
    struct Case {
        const char* what;
        std::string_view input;
        std::string_view ending;  // the end of the output
    };
    const Case cases[] = {
        {"x^2 - 10x + 25: b^2 one unit below 100", "1\n-10\n25\n",
         "Enter a value for c = 25\r\n\r\nIllegal function call in module ROOTFIND at address 0F2A:0101\r\n[exit 0]\r\n"},
        {"x^2 - 6x + 9: b^2 exactly 36", "1\n-6\n9\nn\n",
         " 1x^2 + -6x +  9 = 0\r\nX =  3 or  3 \r\nWould you like to go again (y/n) ? n\r\n[exit 0]\r\n"},
        {"46x^2 - 8464x + 389344: b^2 above the exact square", "46\n-8464\n389344\nn\n",
         "46x^2 + %-8464x + %389344 = 0\r\nX =  92 or  92 \r\nWould you like to go again (y/n) ? n\r\n[exit 0]\r\n"},
    };
    for (const Backend backend : test::availableBackends()) {
        for (const Case& c : cases) {
            const std::string output = test::runBatch(c.input, backend);
            EXPECT_TRUE(output.ends_with(c.ending)) << backend << ", " << c.what << ":\n" << output;
        }
    }
}

}  // namespace
}  // namespace rootfind
