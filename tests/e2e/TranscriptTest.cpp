// A fixed transcript of batch runs on the software arithmetic: many passes over coefficients of
// every size, and runs that end in each arithmetic error. The transcript is committed; every
// build (x86-64 or another CPU) must reproduce it byte for byte.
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

#include "lifetime/StartUp.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "solver/RootfindModule.h"

namespace rootfind {
namespace {

std::string runBatch(const std::string& input) {
    platform::StartState start;
    start.environment = {"NO87="};
    platform::HeadlessHost host(start);
    host.setRedirected(platform::Handle::StandardInput, true);
    host.setRedirected(platform::Handle::StandardOutput, true);
    host.feedStandardInput(input);
    platform::Pc pc(host);
    solver::RootfindModule module;
    const int exitCode = lifetime::startUp(pc, module);
    return std::string(host.standardOutputText()) + "[exit " + std::to_string(exitCode) + "]\r\n";
}

// A decimal text for a value of random digits and exponent: the mapping from the generator's
// raw output is the test's own, so the inputs are the same on every platform.
std::string randomNumber(std::mt19937& random, bool negative) {
    const auto digits = static_cast<unsigned>(1 + random() % 9);
    std::string text = negative ? "-" : "";
    for (unsigned i = 0; i < digits; ++i) text.push_back(static_cast<char>('0' + static_cast<int>(random() % 10)));
    if (text.back() == '-' || text == "0" || text == "-0") text += "1";
    const int point = static_cast<int>(random() % (digits + 1));
    text.insert(text.size() - static_cast<std::size_t>(point), 1, '.');
    text += 'E';
    text += std::to_string(static_cast<int>(random() % 41) - 20);
    return text;
}

std::string transcript() {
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
    all += runBatch(passes.str());

    // Runs that end in an error, and discriminants that are zero in exact arithmetic, where the
    // power operation's last bits decide.
    for (const char* input : {"1\n0\n1\n", "0\n-1\n5\n", "0\n0\n7\n", "0\n3\n1\n", "1E-39\n1\n0\n",
                              "3E38\n1\n0\nn\n", "1\n2\n1\nn\n", "1\n3\n2.25\nn\n", "1\n-5\n6.25\nn\n",
                              "4\n12\n9\nn\n", "1E30\n3E30\n2.25E30\nn\n", "1\n1E20\n1\nn\n"}) {
        all += runBatch(input);
    }
    return all;
}

std::string transcriptPath() { return std::string(ROOTFIND_TRANSCRIPT_DIR) + "/software-arithmetic.txt"; }

TEST(Transcript, SoftwareArithmeticRunsAreTheSameOnEveryBuild) {
    const std::string actual = transcript();
    if (std::getenv("ROOTFIND_WRITE_TRANSCRIPT") != nullptr) {
        std::ofstream(transcriptPath(), std::ios::binary) << actual;
        GTEST_SKIP() << "transcript written to " << transcriptPath();
    }
    std::ifstream file(transcriptPath(), std::ios::binary);
    ASSERT_TRUE(file) << "no transcript at " << transcriptPath();
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            const std::size_t from = expected.rfind('\n', i) + 1;
            FAIL() << "first difference at byte " << i << ", line:\n  expected: "
                   << expected.substr(from, expected.find('\n', i) - from) << "\n  actual:   "
                   << actual.substr(from, actual.find('\n', i) - from);
        }
    }
}

}  // namespace
}  // namespace rootfind
