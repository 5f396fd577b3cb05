// A fixed transcript of batch runs: many passes over coefficients of every size, equations whose
// small root comes from -b and a nearly equal square root (where the last bits of b^2 reach
// the printed digits), double roots, and runs that end in each arithmetic error. The
// transcript is committed; every build (x86-64 or another CPU) must reproduce it byte for byte,
// on the software arithmetic and on the coprocessor alike.
//
// To write it anew after a deliberate change: ROOTFIND_WRITE_TRANSCRIPT=1 tests/e2e/transcript_tests

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../common/Hex.h"
#include "BatchRun.h"
#include "TranscriptInputs.h"

namespace rootfind {
namespace {

using arith::Backend;
using arith::Single;

using test::TypedCase;
using test::kBitCases;

std::string transcript(Backend backend) {
    std::string all;
    for (const std::string& input : test::transcriptInputs()) all += test::runBatch(input, backend);
    return all;
}

std::string transcriptPath() { return std::string(ROOTFIND_TRANSCRIPT_DIR) + "/batch-runs.txt"; }

// The first line on which two texts differ, for the failure message.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    const std::size_t from = expected.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    const auto line = [start](const std::string& text) {
        return start >= text.size() ? std::string("(end)") : text.substr(start, text.find('\n', start) - start);
    };
    return "first difference at byte " + std::to_string(i) + ", line:\n  expected: " + line(expected) +
           "\n  actual:   " + line(actual);
}

TEST(Transcript, BatchRunsAreTheSameOnEveryBuildAndBackend) {
    if (std::getenv("ROOTFIND_WRITE_TRANSCRIPT") != nullptr) {
        std::ofstream(transcriptPath(), std::ios::binary) << transcript(Backend::Software);
        GTEST_SKIP() << "transcript written to " << transcriptPath();
    }
    std::ifstream file(transcriptPath(), std::ios::binary);
    ASSERT_TRUE(file) << "no transcript at " << transcriptPath();
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const Backend backend : {Backend::Software, Backend::Coprocessor}) {
        if (backend == Backend::Coprocessor && !arith::Unit::coprocessorAvailable()) continue;
        const std::string actual = transcript(backend);
        EXPECT_TRUE(actual == expected) << (backend == Backend::Software ? "software" : "coprocessor") << ": "
                                        << firstDifference(expected, actual);
    }
}

TEST(Transcript, TheTypedTextsReadAsTheirBits) {
    for (const TypedCase& c : kBitCases) {
        const std::uint32_t bits[] = {c.a, c.b, c.c};
        const char* texts[] = {c.typedA, c.typedB, c.typedC};
        for (int i = 0; i < 3; ++i) {
            Single read{};
            ASSERT_TRUE(test::scannedSingle(texts[i], read)) << texts[i];
            EXPECT_EQ(test::hexText(read), test::hexText(Single{bits[i]})) << texts[i];
        }
    }
}

}  // namespace
}  // namespace rootfind
