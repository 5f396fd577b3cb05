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

namespace rootfind {
namespace {

using arith::Backend;
using arith::Single;

// A decimal text for a value of random digits and exponent: the mapping from the generator's
// raw output is the test's own, so the inputs are the same on every platform.
std::string randomNumber(std::mt19937& random, bool negative, int lowestExponent = -20, int exponents = 41) {
    const auto digits = static_cast<unsigned>(1 + random() % 9);
    std::string text = negative ? "-" : "";
    for (unsigned i = 0; i < digits; ++i) text.push_back(static_cast<char>('0' + static_cast<int>(random() % 10)));
    if (text.back() == '-' || text == "0" || text == "-0") text += "1";
    const int point = static_cast<int>(random() % (digits + 1));
    text.insert(text.size() - static_cast<std::size_t>(point), 1, '.');
    text += 'E';
    text += std::to_string(static_cast<int>(random() % static_cast<unsigned>(exponents)) + lowestExponent);
    return text;
}

// Equations typed as texts that the program reads as exactly these bits, where the last bits of
// b^2 once decided the printed roots or the error.
struct TypedCase {
    std::uint32_t a, b, c;
    const char* typedA;
    const char* typedB;
    const char* typedC;
};
constexpr TypedCase kBitCases[] = {
    // x1 is -b plus a square root that nearly cancels it
    {0xBC60C1F1, 0x4768211A, 0x3A4D127C, "-0.0137181142", "59425.1016", "0.000782288378"},
    {0x3D189948, 0xE363E99D, 0xA359A387, "0.0372555554", "-4.20424452E+21", "-1.17982218E-17"},
    // double roots: b^2 - 4ac is zero exactly, and the power's b^2 decides
    {0x42380000, 0xC6044000, 0x48BE1C00, "46", "-8464", "389344"},
    {0x41700000, 0x45052000, 0x4793AF80, "15", "2130", "75615"},
};

std::string transcript(Backend backend) {
    std::mt19937 random(20261222);
    std::string all;

    // Passes that succeed: a and c of opposite signs keep the discriminant positive.
    std::ostringstream passes;
    for (int i = 0; i < 400; ++i) {
        const bool negativeA = (random() & 1) != 0;
        passes << randomNumber(random, negativeA) << '\n'
               << randomNumber(random, (random() & 1) != 0) << '\n'
               << randomNumber(random, !negativeA) << '\n'
               << (i == 399 ? "n" : "y") << '\n';
    }
    all += test::runBatch(passes.str(), backend);

    // Runs that end in an error, and discriminants that are zero in exact arithmetic, where the
    // power operation's last bits decide.
    for (const char* input : {"1\n0\n1\n", "0\n-1\n5\n", "0\n0\n7\n", "0\n3\n1\n", "1E-39\n1\n0\n",
                              "3E38\n1\n0\nn\n", "1\n2\n1\nn\n", "1\n3\n2.25\nn\n", "1\n-5\n6.25\nn\n",
                              "4\n12\n9\nn\n", "1E30\n3E30\n2.25E30\nn\n", "1\n1E20\n1\nn\n"}) {
        all += test::runBatch(input, backend);
    }

    // Cancellation: a and c small and of opposite signs, b large, so that one root is -b plus
    // a square root that nearly equals b.
    std::ostringstream cancelling;
    for (int i = 0; i < 200; ++i) {
        const bool negativeA = (random() & 1) != 0;
        cancelling << randomNumber(random, negativeA, -4, 7) << '\n'
                   << randomNumber(random, (random() & 1) != 0, 3, 8) << '\n'
                   << randomNumber(random, !negativeA, -4, 7) << '\n'
                   << (i == 199 ? "n" : "y") << '\n';
    }
    all += test::runBatch(cancelling.str(), backend);

    // The cases above, then the two double roots of the manual: x^2 - 10x + 25 (b^2 comes out
    // one unit below 100: error 5) and x^2 - 6x + 9 (exactly 36: X = 3 or 3).
    for (const TypedCase& c : kBitCases) {
        all += test::runBatch(std::string(c.typedA) + "\n" + c.typedB + "\n" + c.typedC + "\nn\n", backend);
    }
    for (const char* input : {"1\n-10\n25\n", "1\n-6\n9\nn\n"}) all += test::runBatch(input, backend);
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
