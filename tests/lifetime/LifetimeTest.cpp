/*
 * Checks a program run from start-up to its end: the message texts, the space accounting of the
 * text store, the reports for errors and breaks, and the conditions under which the module is not
 * run. Most tests build a Machine, arrange its host or module, call start() and then look at the
 * exit code and at what the run left behind. The module's run calls the body a test supplies and
 * ends the program if that body returns; a body may also end it by raising an error or a break.
 * Output is read from the screen page, or from standard output when that is redirected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../common/PageText.h"
#include "lifetime/ErrorReport.h"
#include "lifetime/Messages.h"
#include "lifetime/StartUp.h"
#include "lifetime/Termination.h"
#include "lifetime/TextStore.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"

namespace rootfind::lifetime {
namespace {

TEST(Messages, LooksUpNumberedErrorsAndFallsBackToUnprintable) {
    struct Case {
        std::uint16_t number;
        std::string_view text;
    };
    const Case cases[] = {
        {5, "Illegal function call"},  {6, "Overflow"},         {11, "Division by zero"},
        {62, "Input past end of file"}, {72, "Disk-media error"}, {1, "Unprintable error"},
        {200, "Unprintable error"},     {255, "Unprintable error"}, {0x8000, "Redo from start"},
        {0x800D, "*Break*"},            {0x9007, "Out of stack space"}, {0x9123, "Unprintable error"},
        {0x9A02, "R6002\r\n- floating point not loaded\r\n"},           {0x9AFF, "\r\nrun-time error "},
    };
    for (const Case& c : cases) EXPECT_EQ(messageText(c.number), c.text) << std::hex << c.number;
}

TEST(TextStore, ChargesTextsAndRefusesWhatDoesNotFit) {
    // A text costs its length plus 2 bytes, and an empty one costs nothing. With 7 of 20 bytes
    // used, 12 characters would need 14 and reach 21, so they are refused and the count stays at
    // 7; 11 characters need 13 and fill the store exactly.
    TextStore store(20);
    Text a(store, "hello");  // 5 bytes and its back reference
    EXPECT_EQ(store.used(), 7U);
    Text empty(store, "");
    EXPECT_EQ(store.used(), 7U);
    try {
        Text tooLong(store, std::string(12, 'x'));
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, error::kOutOfStringSpace);
    }
    EXPECT_EQ(store.used(), 7U);
    {
        Text fits(store, std::string(11, 'x'));
        EXPECT_EQ(store.used(), 20U);
    }
    EXPECT_EQ(store.used(), 7U);
    // The new text is charged before the old one is released, so both must fit for a moment: 7 + 4
    // bytes here.
    a = Text(store, "hi");  // the old text is released when replaced
    EXPECT_EQ(store.used(), 4U);
}

TEST(TextStore, AnOperandReleasesATemporaryButNeverABorrowedText) {
    TextStore store(100);
    Text variable(store, "answer");
    {
        TextOperand borrowed(variable);
        TextOperand temporary(Text(store, "copy"));
        // Moving hands the temporary over without charging it again: 8 bytes for "answer" and 6
        // for "copy" make 14. Releasing the moved operand gives back the 6, while releasing the
        // borrowed one gives back nothing.
        TextOperand moved(std::move(temporary));
        EXPECT_EQ(moved.view(), "copy");
        EXPECT_EQ(store.used(), 14U);
        moved.release();
        borrowed.release();
        EXPECT_EQ(store.used(), 8U);
    }
    EXPECT_EQ(variable.view(), "answer");
}

// A program module whose body the test gives.
class TestModule final : public ProgramModule {
public:
    std::function<void(RunTime&)> body = [](RunTime&) {};
    std::size_t data = 0x0C80;
    std::size_t frame = 0;
    arith::Backend backendSeen = arith::Backend::Coprocessor;
    bool ran = false;

    std::string_view name() const override { return "ROOTFIND"; }
    std::size_t dataBytes() const override { return data; }
    std::size_t frameBytes() const override { return frame; }
    CodePosition entryPoint() const override { return {0x0F2A, 0x0030}; }
    void clearVariables() override {}
    // The flag and the backend are recorded before the body is called, so they hold even when the
    // body never returns. endProgram must not return either, as run is declared noreturn.
    [[noreturn]] void run(RunTime& rt) override {
        ran = true;
        backendSeen = rt.unit.backend();
        body(rt);
        endProgram(rt);
    }
};

// The Pc is built on the host, so host has to stay declared before pc.
struct Machine {
    platform::HeadlessHost host;
    platform::Pc pc{host, host.handles()};
    TestModule module;

    int start() { return startUp(pc, module); }
    std::string rowText(unsigned row) const { return test::withoutTrailingBlanks(test::rowText(pc, row)); }
};

// The module raises an error while its cursor is at the start of row 13.
void failAtRow13(RunTime& rt, std::uint16_t code) {
    rt.console.setCursor(13, 1);
    rt.console.placeCursor();
    rt.errors.position = {0x0F2A, 0x0101};
    raiseError(code);
}

TEST(ErrorReport, ShowsTheReportAndTheKeyPromptBelowTheCursor) {
    Machine m;
    m.host.typingPause();  // the key comes after the prompt has flushed the keyboard
    m.host.typeText("k");
    m.module.body = [](RunTime& rt) { failAtRow13(rt, error::kIllegalFunctionCall); };
    EXPECT_EQ(m.start(), 0);
    // The cursor was on row 13, so the report starts one row below it. One blank row separates it
    // from the prompt, unlike after a break. An error report still ends with exit code 0.
    EXPECT_EQ(m.rowText(14), "Illegal function call in module ROOTFIND at address 0F2A:0101");
    EXPECT_EQ(m.rowText(15), "");
    EXPECT_EQ(m.rowText(16), "Hit any key to return to system");
    EXPECT_EQ(m.pc.display().cursorRow, 16);  // row 17, where the cursor is left
    EXPECT_EQ(m.pc.display().cursorColumn, 0);
    EXPECT_EQ(m.host.keysLeft(), 0U);
}

// Any key that puts an entry into the keyboard buffer ends the wait, extended keys too; the
// key after it is not read.
TEST(ErrorReport, TheKeyPromptEndsOnAnyKey) {
    struct Case {
        const char* key;
        platform::KeyCode code;
    };
    const Case cases[] = {
        {"F1", {0, 0x3B}}, {"Up", {0, 0x48}},   {"Home", {0, 0x47}}, {"PgUp", {0, 0x49}},
        {"Del", {0, 0x53}}, {"Ins", {0, 0x52}}, {"Enter", {0x0D, 0x1C}},
    };
    for (const Case& c : cases) {
        Machine m;
        m.host.typingPause();
        // An extended key has a zero character and only a scan code, yet it must end the wait as
        // one entry. The z behind it shows that no second key is taken.
        m.host.typeKeys({c.code, platform::KeyCode{'z', 0x2C}});
        m.module.body = [](RunTime& rt) { failAtRow13(rt, error::kIllegalFunctionCall); };
        EXPECT_EQ(m.start(), 0) << c.key;
        EXPECT_EQ(m.rowText(16), "Hit any key to return to system") << c.key;
        EXPECT_EQ(m.pc.display().cursorRow, 16) << c.key;
        EXPECT_EQ(m.host.keysLeft(), 1U) << c.key;
    }
}

TEST(ErrorReport, RedirectedOutputGetsTheReportAndThereIsNoKeyPrompt) {
    Machine m;
    m.host.setRedirected(platform::Handle::StandardOutput, true);
    // No key is queued, so the run has to end without waiting for one.
    m.module.body = [](RunTime& rt) { failAtRow13(rt, error::kInputPastEndOfFile); };
    EXPECT_EQ(m.start(), 0);
    EXPECT_EQ(m.host.standardOutputText(), "\r\nInput past end of file in module ROOTFIND at address 0F2A:0101\r\n");
}

TEST(ErrorReport, LocationPartDependsOnTheCodeClass) {
    struct Case {
        std::uint16_t code;
        std::string_view report;
        bool keyPrompt;
    };
    // The codes differ in what follows the message: 0x9007 gets the location like the numbered
    // errors, 0x9400 has it without the " in ", and 0x9801 has none. writeReport is called
    // directly, so neither start-up nor a prompt adds to the output.
    const Case cases[] = {
        {error::kDivisionByZero, "\r\nDivision by zero in module ROOTFIND at address 0F2A:0101\r\n", true},
        {200, "\r\nUnprintable error in module ROOTFIND at address 0F2A:0101\r\n", true},
        {0x9007, "\r\nOut of stack space in module ROOTFIND at address 0F2A:0101\r\n", true},
        {0x9400, "\r\nUnprintable errormodule ROOTFIND at address 0F2A:0101\r\n", true},
        {0x9801, "\r\nError during run-time initialization\r\n", false},
    };
    for (const Case& c : cases) {
        Machine m;
        m.host.setRedirected(platform::Handle::StandardOutput, true);
        RunTime rt(m.pc, arith::Backend::Software);
        writeReport(rt, c.code, "ROOTFIND", {0x0F2A, 0x0101});
        EXPECT_EQ(m.host.standardOutputText(), c.report) << std::hex << c.code;
    }
}

TEST(Break, WritesBreakAfterTheTextAndThePromptOnTheNextLine) {
    Machine m;
    m.host.typingPause();
    m.host.typeText("k");
    m.module.body = [](RunTime& rt) {
        rt.console.setCursor(10, 20);
        rt.console.putText("Enter a value for a = 12");
        breakProgram(rt);
    };
    EXPECT_EQ(m.start(), 0);
    // Column 20 leaves 19 blanks in front. *Break* follows the text on the same row, and the
    // prompt comes on the very next one.
    EXPECT_EQ(m.rowText(10), std::string(19, ' ') + "Enter a value for a = 12*Break*");
    EXPECT_EQ(m.rowText(11), "Hit any key to return to system");
}

TEST(StartUp, EveryEndRestoresTheBreakCheckingState) {
    const std::function<void(RunTime&)> bodies[] = {
        [](RunTime&) {},
        [](RunTime& rt) { failAtRow13(rt, error::kOverflow); },
        [](RunTime& rt) { breakProgram(rt); },
    };
    for (bool before : {false, true}) {
        for (const auto& body : bodies) {
            Machine m;
            m.host.start().breakChecking = before;
            m.host.typingPause();
            m.host.typeText("k");
            // With before set to false this starts as true, so the check below can pass only if
            // the body has really run.
            bool seenDuringRun = !before;
            m.module.body = [&](RunTime& rt) {
                seenDuringRun = rt.pc.breakChecking();
                body(rt);
            };
            EXPECT_EQ(m.start(), 0);
            EXPECT_FALSE(seenDuringRun);
            EXPECT_EQ(m.host.breakChecking(), before);
        }
    }
}

TEST(StartUp, NormalEndWaitsForNothing) {
    Machine m;
    m.host.typeText("unread");
    EXPECT_EQ(m.start(), 0);
    EXPECT_TRUE(m.module.ran);
    // All six characters are still queued: a normal end neither prompts nor flushes the keyboard.
    EXPECT_EQ(m.host.keysLeft(), 6U);
    EXPECT_TRUE(m.host.standardOutput().empty());
}

TEST(StartUp, FailuresOfTheMachineAndTheLibrary) {
    struct Case {
        const char* what;
        std::function<void(Machine&)> arrange;
        std::string_view output;
        int exitCode;
        bool runs = false;
    };
    // The memory cases step through the checks in order: 0x700 bytes beyond the data are too few
    // and the report names no module, while 0x800 get past that check and fail later, with the
    // module's entry point 0F2A:0030 as the location. A data size of 0xF900 leaves just 0x700
    // bytes below 64 KB. Only the R6000 and R6002 failures exit with 255.
    const Case cases[] = {
        {"version 1", [](Machine& m) { m.host.start().version = {1, 10}; }, "", 0},
        {"version 2.0", [](Machine& m) { m.host.start().version = {2, 0}; }, "\r\nRequires DOS 2.10 or later\r\n", 0},
        {"version 2.10", [](Machine& m) { m.host.start().version = {2, 10}; }, "", 0, true},
        {"stack past 64 KB", [](Machine& m) { m.module.data = 0xF900; },
         "\r\nrun-time error R6000\r\n- stack overflow\r\n", 255},
        {"arithmetic", [](Machine& m) { m.host.start().arithmeticSetUpFails = true; },
         "\r\nrun-time error R6002\r\n- floating point not loaded\r\n", 255},
        {"machine", [](Machine& m) { m.host.start().machineSetUpFails = true; },
         "\r\nError during run-time initialization\r\n", 0},
        {"data area below the stack", [](Machine& m) { m.host.start().memoryBytes = 0x0C80 + 0x700; },
         "\r\nOut of memory\r\n", 0},
        {"no room for texts", [](Machine& m) { m.host.start().memoryBytes = 0x0C80 + 0x800; },
         "\r\nOut of memory in module ROOTFIND at address 0F2A:0030\r\n", 0},
        {"module frame", [](Machine& m) { m.module.frame = 0x7C0; },
         "\r\nOut of stack space in module ROOTFIND at address 0F2A:0030\r\n", 0},
    };
    for (const Case& c : cases) {
        Machine m;
        m.host.setRedirected(platform::Handle::StandardOutput, true);
        c.arrange(m);
        EXPECT_EQ(m.start(), c.exitCode) << c.what;
        EXPECT_EQ(m.host.standardOutputText(), c.output) << c.what;
        EXPECT_EQ(m.module.ran, c.runs) << c.what;
    }
}

TEST(StartUp, No87SelectsTheSoftwareArithmeticAndShowsItsValue) {
    struct Case {
        std::vector<std::string> environment;
        std::string_view output;
        bool software;
    };
    // Setting the variable is enough to choose software, even with an empty or blank value; its
    // text is shown without leading blanks, and only if something remains. A name without the
    // equals sign, or a longer name ending in NO87, does not count.
    const Case cases[] = {
        {{"PATH=/bin", "NO87=  Soft arithmetic"}, "Soft arithmetic\r\n", true},
        {{"NO87="}, "", true},
        {{"NO87=   "}, "", true},
        {{"NO87"}, "", false},
        {{"XNO87=1"}, "", false},
        {{}, "", false},
    };
    for (const Case& c : cases) {
        Machine m;
        m.host.setRedirected(platform::Handle::StandardOutput, true);
        m.host.start().environment = c.environment;
        EXPECT_EQ(m.start(), 0);
        EXPECT_EQ(m.host.standardOutputText(), c.output);
        // Without a coprocessor the software backend is used whatever the environment says, so the
        // expectation allows for the machine the test runs on.
        const bool coprocessor = arith::Unit::coprocessorAvailable();
        EXPECT_EQ(m.module.backendSeen == arith::Backend::Software, c.software || !coprocessor)
            << (c.environment.empty() ? "" : c.environment.back());
    }
}

TEST(StartUp, No87TextOnTheConsoleGoesToThePageAtTheCursor) {
    Machine m;
    m.host.start().environment = {"NO87=on"};
    m.host.start().video.cursorRow = 3;
    m.pc.setCursorPosition(3, 0);
    int cursorRowSeen = 0;
    m.module.body = [&](RunTime& rt) { cursorRowSeen = rt.console.cursorRow(); };
    EXPECT_EQ(m.start(), 0);
    // The display counts rows from 0 and the page from 1, so cursor row 3 is row 4. The line end
    // after the text then takes the cursor to row 5.
    EXPECT_EQ(m.rowText(4), "on");
    EXPECT_EQ(cursorRowSeen, 5);  // the Console starts where the text left the display's cursor
}

}  // namespace
}  // namespace rootfind::lifetime
