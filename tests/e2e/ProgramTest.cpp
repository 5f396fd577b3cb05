// The whole program, from start-up to its exit code, on the in-memory host: redirected input
// in, the page and standard output out. The sessions typed at the keyboard are the scenarios
// of tests/scenarios, which ScenarioTest runs here and every other rig runs in its own way.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "../common/PageText.h"
#include "lifetime/StartUp.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "solver/RootfindModule.h"

namespace rootfind {
namespace {

using platform::Display;
using platform::Handle;

// Rows count from 1, as on the page. Trailing blanks are cut, so an expected text needs its
// leading blanks but no padding to the page's width.
std::string rowOf(const Display& d, unsigned row) { return test::withoutTrailingBlanks(test::rowText(d, row)); }

struct Program {
    platform::HeadlessHost host;
    platform::Pc pc{host, host.handles()};
    solver::RootfindModule module;
    std::vector<Display> shown;  // the page each time the program waited

    Program() {
        host.onRecord([this](const Display& d) { shown.push_back(d); });
    }
    // Both standard handles redirected, as in a pipeline.
    void batch(std::string_view input) {
        host.setRedirected(Handle::StandardInput, true);
        host.setRedirected(Handle::StandardOutput, true);
        host.feedStandardInput(input);
    }
    // Lines typed one at a time, each after the program has asked for it.
    void typeLines(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) {
            host.typingPause();
            host.typeText(line);
        }
    }
    int run() { return lifetime::startUp(pc, module); }
    std::string row(unsigned r) const { return rowOf(pc.display(), r); }
    std::string_view output() const { return host.standardOutputText(); }
};

// For 1, -3, 2 the discriminant is 9 - 8 = 1, giving (3 + 1) / 2 = 2 and (3 - 1) / 2 = 1. Printed
// numbers that are not negative have a blank in place of the sign, and the last root is followed
// by a blank. The entries appear after their prompts although they come from redirected input.
constexpr std::string_view kPassTranscript =
    "Welcome to the Quadratic Equation Program\r\n"
    "Enter a value for a = 1\r\n"
    "Enter a value for b = -3\r\n"
    "Enter a value for c = 2\r\n"
    "The Equation you entered!\r\n"
    "--------------------------------------------\r\n"
    " 1x^2 + -3x +  2 = 0\r\n"
    "X =  2 or  1 \r\n"
    "Would you like to go again (y/n) ? n\r\n";

TEST(Batch, OnePassWritesExactlyTheTranscript) {
    // The last line may lack its line end.
    for (std::string_view input : {"1\r\n-3\r\n2\r\nn\r\n", "1\n-3\n2\nn\n", "1\n-3\n2\nn", "1\r\n-3\r\n2\r\nn"}) {
        // Output accumulates in the host, so an exact comparison needs a fresh Program for each
        // input.
        Program p;
        p.batch(input);
        EXPECT_EQ(p.run(), 0);
        EXPECT_EQ(p.output(), kPassTranscript) << ::testing::PrintToString(input);
    }
}

TEST(Batch, RunTimeErrorsEndTheRunWithTheirReport) {
    struct Case {
        std::string_view input;
        std::string_view tail;  // after the three entry lines
    };
    // Case by case: 1, 0, 1 has the discriminant -4, which has no square root. With 0, -1, 5 the
    // first root is (1 + 1) / 0. With 0, 0, 7 it is 0 / 0, which is reported as Overflow. With
    // 1E-39, 1, 0 the first root is 0, but the second is -2 / 2E-39 = -1E39, beyond the Single
    // range, hence the later address.
    const Case cases[] = {
        {"1\n0\n1\n", "\r\nIllegal function call in module ROOTFIND at address 0F2A:0101\r\n"},
        {"0\n-1\n5\n", "\r\nDivision by zero in module ROOTFIND at address 0F2A:010B\r\n"},
        {"0\n0\n7\n", "\r\nOverflow in module ROOTFIND at address 0F2A:010B\r\n"},
        {"1E-39\n1\n0\n", "\r\nOverflow in module ROOTFIND at address 0F2A:013F\r\n"},
    };
    for (const Case& c : cases) {
        Program p;
        p.batch(c.input);
        EXPECT_EQ(p.run(), 0);
        const std::string_view out = p.output();
        const auto start = out.find("Enter a value for c =");
        ASSERT_NE(start, std::string_view::npos) << c.input;
        const auto lineEnd = out.find("\r\n", start);
        // The + 2 steps over the CR LF that ends the entry line. Comparing the whole remainder
        // also shows that nothing follows the report, so a redirected run prints no key prompt.
        EXPECT_EQ(out.substr(lineEnd + 2), c.tail) << c.input;
    }
}

TEST(Batch, InputThatRunsOutEndsWithInputPastEndOfFile) {
    Program p;
    p.batch("1\n-3\n");
    EXPECT_EQ(p.run(), 0);
    const std::string_view out = p.output();
    EXPECT_TRUE(out.ends_with("Enter a value for c = \r\nInput past end of file in module ROOTFIND at address 0F2A:00D1\r\n"))
        << out;
}

TEST(Batch, RejectedEntriesAreAskedAgain) {
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    // 12abc is no number at all, while 1E39 is a well-formed one above the Single limit of about
    // 3.4E38 and so gets the extra Overflow line.
    const Case cases[] = {
        {"12abc\n1\n", "Enter a value for a = 12abc\r\n\r\nRedo from start\r\nEnter a value for a = 1\r\n"},
        {"1E39\n1\n", "Enter a value for a = 1E39\r\n\r\nOverflow\r\nRedo from start\r\nEnter a value for a = 1\r\n"},
    };
    for (const Case& c : cases) {
        Program p;
        // The case supplies the refused text and a valid a; the rest completes an ordinary pass,
        // so the run does not end for lack of input.
        p.batch(std::string(c.input) + "-3\n2\nn\n");
        EXPECT_EQ(p.run(), 0);
        EXPECT_NE(p.output().find(c.expected), std::string_view::npos) << p.output();
    }
}

TEST(Console, OutputToAFileWhileTypingAtTheKeyboard) {
    Program p;
    p.host.setRedirected(Handle::StandardOutput, true);
    p.typeLines({"1\r", "-3\r", "2\r", "n\r"});
    EXPECT_EQ(p.run(), 0);
    // The file gets the whole dialogue; the typed lines are echoed on the screen as well,
    // where the statements placed the cursor.
    EXPECT_EQ(p.output(), kPassTranscript);
    bool echoed = false;
    for (const Display& d : p.shown) {
        // The prompts went to the file, so only the typed text stands in these rows, at column 20.
        // The recorded pages are searched because later screens replace this one.
        echoed = echoed || (rowOf(d, 10) == std::string(19, ' ') + "1" && rowOf(d, 11) == std::string(19, ' ') + "-3");
    }
    EXPECT_TRUE(echoed);
}

}  // namespace
}  // namespace rootfind
