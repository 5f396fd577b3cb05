// The whole program, from start-up to its exit code, on the in-memory host: typed keys or
// redirected input in, the page and standard output out.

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

// The host comes before pc because members are built in declaration order and pc is built from it.
// The present callback keeps a pointer to this object, so a Program must stay where it was
// constructed; a copy would go on recording into the original.
struct Program {
    platform::HeadlessHost host;
    platform::Pc pc{host};
    solver::RootfindModule module;
    std::vector<Display> shown;  // the page each time the program waited

    Program() {
        // push_back stores a copy of the page, so later drawing on the same display does not
        // change the moments already recorded.
        host.onPresent([this](const Display& d) { shown.push_back(d); });
    }
    // Both standard handles redirected, as in a pipeline.
    void batch(std::string_view input) {
        host.setRedirected(Handle::StandardInput, true);
        host.setRedirected(Handle::StandardOutput, true);
        host.feedStandardInput(input);
    }
    // Lines typed one at a time, each after the program has asked for it.
    void typeLines(std::initializer_list<std::string_view> lines) {
        // Keys are queued before run(), which returns only once the program has ended. A line
        // carries its own "\r"; without it the entry stays open.
        for (std::string_view line : lines) {
            host.typingPause();
            host.typeText(line);
        }
    }
    // The return value is the exit code. It is 0 after a run-time error too, so the tests tell
    // such runs apart by their text.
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

TEST(Console, AWholePassShowsTheScreensInBlueOnGreen) {
    Program p;
    p.typeLines({"1\r", "-3\r", "2\r", "n\r"});
    EXPECT_EQ(p.run(), 0);

    // The entry screen as it stood while c was typed, and the result screen while the answer was.
    const Display* entry = nullptr;
    const Display* result = nullptr;
    // The first matching page is kept for each screen. The pointers into shown stay valid because
    // nothing is recorded after run() has returned.
    for (const Display& d : p.shown) {
        if (rowOf(d, 12).find("Enter a value for c =") != std::string::npos && !entry) entry = &d;
        if (rowOf(d, 25).find("Would you like") != std::string::npos && !result) result = &d;
    }
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(rowOf(*entry, 5), std::string(9, ' ') + "Welcome to the Quadratic Equation Program");
    EXPECT_EQ(rowOf(*entry, 10), std::string(19, ' ') + "Enter a value for a = 1");
    EXPECT_EQ(rowOf(*entry, 11), std::string(19, ' ') + "Enter a value for b = -3");
    EXPECT_EQ(rowOf(*result, 6), std::string(19, ' ') + "The Equation you entered!");
    EXPECT_EQ(rowOf(*result, 7), std::string(9, ' ') + std::string(44, '-'));
    EXPECT_EQ(rowOf(*result, 8), std::string(20, ' ') + " 1x^2 + -3x +  2 = 0");
    EXPECT_EQ(rowOf(*result, 11), std::string(17, ' ') + "X =  2 or  1");
    EXPECT_EQ(rowOf(*result, 25), std::string(19, ' ') + "Would you like to go again (y/n) ?");
    // The high digit of the attribute is the background, 2 for green, and the low digit the
    // foreground, 1 for blue. ASSERT stops at the first wrong cell instead of reporting a whole
    // page of them.
    for (const platform::Cell& c : result->cells) ASSERT_EQ(c.attribute, 0x21);

    // At the end the result lines stand one row higher and the cursor is at row 24, column 1.
    EXPECT_EQ(p.row(5), std::string(19, ' ') + "The Equation you entered!");
    EXPECT_EQ(p.row(10), std::string(17, ' ') + "X =  2 or  1");
    EXPECT_EQ(p.row(24), "");
    EXPECT_EQ(p.row(25), std::string(19, ' ') + "Would you like to go again (y/n) ? n");
    // The cursor position counts from 0, unlike the rows of row(): 23 is row 24.
    EXPECT_EQ(p.pc.display().cursorRow, 23);
    EXPECT_EQ(p.pc.display().cursorColumn, 0);
    EXPECT_EQ(p.host.keysLeft(), 0U);
}

TEST(Console, NegativeDiscriminantReportsBelowTheEntryAndWaitsForAKey) {
    Program p;
    // The final blank answers the key prompt that follows the error report.
    p.typeLines({"1\r", "0\r", "1\r", " "});
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.row(14), "Illegal function call in module ROOTFIND at address 0F2A:0101");
    EXPECT_EQ(p.row(15), "");
    EXPECT_EQ(p.row(16), "Hit any key to return to system");
    EXPECT_EQ(p.pc.display().cursorRow, 16);
    EXPECT_EQ(p.host.keysLeft(), 0U);
}

TEST(Console, RejectedEntryLeavesARowEmptyAndPromptsAgainBelow) {
    Program p;
    p.typeLines({"12abc\r", "1\r", "-3\r", "2\r", "n\r"});
    EXPECT_EQ(p.run(), 0);
    const Display* retry = nullptr;
    for (const Display& d : p.shown) {
        // The repeated prompt starts at column 1, whereas the first one stands after 19 blanks, so
        // starts_with cannot match a prompt in its usual place.
        if (rowOf(d, 13).starts_with("Enter a value for a =")) {
            retry = &d;
            break;
        }
    }
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(rowOf(*retry, 10), std::string(19, ' ') + "Enter a value for a = 12abc");
    EXPECT_EQ(rowOf(*retry, 11), "");
    EXPECT_EQ(rowOf(*retry, 12), "Redo from start");
}

TEST(Console, RejectedAnswerOnTheLastRowScrollsTheWindowAndAsksOnRow24) {
    Program p;
    p.typeLines({"1\r", "-3\r", "2\r", "y,n\r", "n\r"});
    EXPECT_EQ(p.run(), 0);
    const Display* retry = nullptr;
    for (const Display& d : p.shown) {
        // Row 24 is where the repeated question lands; the first question is on row 25 and
        // indented.
        if (rowOf(d, 24).starts_with("Would you like")) {
            retry = &d;
            break;
        }
    }
    ASSERT_NE(retry, nullptr);
    // The answer's line end, the empty line and "Redo from start" each scrolled rows 1 to 24;
    // row 25 keeps the rejected answer.
    EXPECT_EQ(rowOf(*retry, 25), std::string(19, ' ') + "Would you like to go again (y/n) ? y,n");
    EXPECT_EQ(rowOf(*retry, 23), "Redo from start");
    EXPECT_EQ(rowOf(*retry, 22), "");
    EXPECT_EQ(rowOf(*retry, 24), "Would you like to go again (y/n) ?");
    EXPECT_EQ(rowOf(*retry, 8), std::string(17, ' ') + "X =  2 or  1");  // row 11, three rows up
}

TEST(Console, BreakWhileTypingEndsWithBreakAndTheKeyPrompt) {
    Program p;
    // No "\r" follows, so the break arrives while the entry is still open.
    p.host.typeText("12");
    p.host.typeKey({0x03, 0x2E});  // Ctrl-C
    // The pause keeps the blank back until the program waits again, so that it answers the key
    // prompt.
    p.host.typingPause();
    p.host.typeText(" ");
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.row(10), std::string(19, ' ') + "Enter a value for a = 12*Break*");
    EXPECT_EQ(p.row(11), "Hit any key to return to system");
}

TEST(Console, KeyLineSwitchedOnEndsTheRunAtTheGoAgainQuestion) {
    Program p;
    p.host.typeText("1");
    p.host.typeKey({0x14, 0x14});  // Ctrl-T
    // The first "\r" completes the 1 typed before Ctrl-T. The coefficients are those of a normal
    // pass, so the error cannot come from the discriminant.
    p.typeLines({"\r", "-3\r", "2\r", " "});
    EXPECT_EQ(p.run(), 0);
    // The key line occupies row 25, the row on which the question is otherwise asked.
    EXPECT_NE(p.row(25).find("1       2       3"), std::string::npos);
    bool reported = false;
    // The report is looked for on every row, so the test does not depend on where it is printed.
    for (unsigned r = 1; r <= 25; ++r) {
        reported = reported || p.row(r) == "Illegal function call in module ROOTFIND at address 0F2A:01F8";
    }
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace rootfind
