// The whole program in a real terminal (tmux), in what is the terminal's own: Break from
// outside, the signals, stop and continue, paste, resizes, small and narrow terminals,
// redirection, and every way out leaving the terminal as it was. The sessions every host shares
// (a pass, another pass, Redo from start, a run-time error, Break, the key line, line editing)
// are the scenarios of tests/scenarios, which ScenarioTest runs here.
//
// Each test first waits for the entry screen's welcome line; a program that does not show it
// fails the test. Only a machine without tmux skips them, and says so.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include <string>
#include <thread>

#include "TmuxSession.h"
#include "PassScreens.h"

namespace rootfind::platform::terminal {
namespace {

using testing::TmuxSession;

// Built with AddressSanitizer (as the program under test then is), whose own handlers take
// SIGSEGV, SIGBUS and SIGFPE after the terminal is put back: the process ends through its
// report, not by the signal.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

using testing::at;
using testing::kGreen;
using testing::kWelcome;

// A session running the program, at the entry screen.
class RunningProgram : public ::testing::Test {
protected:
    void startAt(unsigned columns, unsigned rows, const std::string& ready = kWelcome) {
        session_ = std::make_unique<TmuxSession>(columns, rows);
        if (!session_->available()) GTEST_SKIP() << "tmux is not installed";
        session_->run(testing::programUnderTest());
        ASSERT_TRUE(session_->waitFor(ready, std::chrono::seconds(3)))
            << "the program did not show \"" << ready << "\" within 3 s";
    }
    void SetUp() override { startAt(80, 25); }

    // A key for the key prompt, once its pause is over: a key typed during the pause is
    // flushed, as on the PC.
    void keyAfterPrompt(const std::string& key) {
        ASSERT_TRUE(session_->waitFor("Hit any key to return to system"));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        session_->keys({key});
    }
    void enter(const std::string& text) {
        session_->type(text);
        session_->keys({"Enter"});
    }
    void expectTerminalAsFound() {
        const auto status = session_->exitStatus();
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_EQ(session_->settingsAfter(), session_->settingsBefore()) << "stty -g";
        EXPECT_TRUE(session_->cursorVisible());
        EXPECT_EQ(session_->format("#{scroll_region_upper} #{scroll_region_lower} #{alternate_on}"),
                  "0 " + std::to_string(rows_ - 1) + " 0");
    }
    // Kills the program with a signal, as from outside.
    void signalProgram(int sig) {
        const auto pid = session_->programPid();
        ASSERT_TRUE(pid.has_value());
        ::kill(*pid, sig);
    }

    std::unique_ptr<TmuxSession> session_;
    unsigned rows_ = 25;
};

TEST_F(RunningProgram, InterruptFromOutsideIsBreak) {
    session_->type("7");
    ASSERT_TRUE(session_->waitForRow(10, "= 7"));
    signalProgram(SIGINT);
    ASSERT_TRUE(session_->waitFor("7*Break*"));
    keyAfterPrompt("Enter");
    EXPECT_EQ(session_->exitStatus(), 0);
    expectTerminalAsFound();
}

// Each signal that ends the program from outside, sent while a line is being typed: the
// program dies of it, and the terminal is as it was.
TEST(EndingSignals, LeaveTheTerminalAsFound) {
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        SCOPED_TRACE(::strsignal(sig));
        TmuxSession session(80, 25);
        if (!session.available()) GTEST_SKIP() << "tmux is not installed";
        session.run(testing::programUnderTest());
        ASSERT_TRUE(session.waitFor(kWelcome, std::chrono::seconds(3))) << "no entry screen within 3 s";
        session.type("1");
        ASSERT_TRUE(session.waitForRow(10, "= 1"));
        const auto pid = session.programPid();
        ASSERT_TRUE(pid.has_value());
        ::kill(*pid, sig);
        const bool sanitizerReports = kAddressSanitizer && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE);
        const auto status = session.exitStatus();
        ASSERT_TRUE(status.has_value());
        if (!sanitizerReports) {
            EXPECT_EQ(*status, 128 + sig);
        }
        EXPECT_EQ(session.settingsAfter(), session.settingsBefore()) << "stty -g";
        EXPECT_TRUE(session.cursorVisible());
        EXPECT_EQ(session.format("#{scroll_region_upper} #{scroll_region_lower}"), "0 24");
    }
}

// Keys that arrive while the program starts, before it has set the terminal up, are read as
// they were typed: Enter is Enter, not the line feed the terminal's cooked mode made of it.
TEST(TypedAhead, KeysSentAsTheProgramStartsAreReadAsTyped) {
    TmuxSession session(80, 25);
    if (!session.available()) GTEST_SKIP() << "tmux is not installed";
    session.run("sh -c 'sleep 0.5; exec " + testing::programUnderTest() + "'");
    session.bytes("1\r-3\r2\r");
    ASSERT_TRUE(session.waitForRow(25, "Would you like to go again (y/n) ? ", std::chrono::seconds(4)))
        << session.rows().at(9);
    EXPECT_EQ(at(session.rows(), 11, 18, 13), "X =  2 or  1 ");
    session.bytes("n\r");
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_EQ(session.settingsAfter(), session.settingsBefore()) << "stty -g";
}

// The pane's shell has no job control, so the system discards the stop itself; the terminal
// given back and taken over again is checked under job control in StopTest.
TEST_F(RunningProgram, StopAndContinueRepaints) {
    session_->type("42");
    ASSERT_TRUE(session_->waitForRow(10, "= 42"));
    signalProgram(SIGTSTP);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    signalProgram(SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    session_->type("7");
    ASSERT_TRUE(session_->waitForRow(10, "= 427"));
    EXPECT_EQ(at(session_->rows(), 5, 10, 41), kWelcome);
}

TEST_F(RunningProgram, PasteIsTypedAsTextNeverAsKeys) {
    session_->paste("12\x1b[D3\t");  // an arrow's bytes and a Tab inside the pasted text
    ASSERT_TRUE(session_->waitForRow(10, "= 12[D3        ")) << at(session_->rows(), 10, 42, 16);
}

TEST_F(RunningProgram, ResizeWhileWaitingRedrawsWithTheQuestionInView) {
    enter("1");
    enter("-3");
    enter("2");
    ASSERT_TRUE(session_->waitForRow(25, "Would you like to go again (y/n) ? "));
    session_->resize(80, 24);
    rows_ = 24;
    ASSERT_TRUE(session_->waitForRow(24, "Would you like to go again (y/n) ? "));
    EXPECT_EQ(at(session_->rows(), 10, 18, 13), "X =  2 or  1 ") << "the rows moved up with the view";
    enter("n");
    EXPECT_EQ(session_->exitStatus(), 0);
    expectTerminalAsFound();
}

class SmallTerminal : public RunningProgram {
protected:
    void SetUp() override {
        rows_ = 24;
        startAt(80, 24);
    }
};

TEST_F(SmallTerminal, GoAgainQuestionIsVisibleOn80x24) {
    enter("1");
    enter("-3");
    enter("2");
    ASSERT_TRUE(session_->waitForRow(24, "Would you like to go again (y/n) ? "));
    EXPECT_EQ(session_->cursorRow(), 24U);
    enter("n");
    EXPECT_EQ(session_->exitStatus(), 0);
    expectTerminalAsFound();
}

// Standard output to a file: the texts go there, the page stays on the terminal (the screen
// statements' colours and the typed lines), and the prompt is in the file before the program
// waits for its answer.
class NarrowTerminal : public RunningProgram {
protected:
    void SetUp() override {
        rows_ = 24;
        startAt(40, 24, "value for a =");  // the view is around the cursor
    }
};

TEST_F(NarrowTerminal, TypedTextStaysInView) {
    session_->type("12345");
    ASSERT_TRUE(session_->waitFor("= 12345"));
    EXPECT_EQ(session_->cursorRow(), 10U);
    EXPECT_LE(session_->cursorColumn(), 40U);
    EXPECT_EQ(session_->rows().at(9).substr(session_->cursorColumn() - 6, 5), "12345");
}

class RedirectedOutput : public RunningProgram {
protected:
    void SetUp() override {
        session_ = std::make_unique<TmuxSession>(80, 25);
        if (!session_->available()) GTEST_SKIP() << "tmux is not installed";
        session_->run(testing::programUnderTest() + " > output.txt");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (session_->file("output.txt").find("Enter a value for a = ") == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no prompt in the output within 3 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

TEST_F(RedirectedOutput, TextsInTheFileTypedLinesOnTheTerminal) {
    EXPECT_NE(session_->file("output.txt").find(kWelcome), std::string::npos);
    session_->type("1");
    ASSERT_TRUE(session_->waitForRow(10, "1"));
    EXPECT_EQ(session_->cells().at(9).at(19).background, kGreen);
    session_->keys({"Enter"});
    enter("-3");
    enter("2");
    enter("n");
    EXPECT_EQ(session_->exitStatus(), 0);
    EXPECT_NE(session_->file("output.txt").find("X =  2 or  1 \r\n"), std::string::npos);
    expectTerminalAsFound();
}

class RedirectedInput : public RunningProgram {
protected:
    void SetUp() override {
        session_ = std::make_unique<TmuxSession>(80, 25);
        if (!session_->available()) GTEST_SKIP() << "tmux is not installed";
        session_->run(testing::programUnderTest() + " < /dev/null");
        ASSERT_TRUE(session_->waitFor(kWelcome, std::chrono::seconds(3))) << "no entry screen within 3 s";
    }
};

TEST_F(RedirectedInput, EndOfInputReportsWithoutAKeyPrompt) {
    ASSERT_TRUE(session_->waitFor("Input past end of file in module ROOTFIND at address "));
    EXPECT_EQ(session_->exitStatus(), 0);
    EXPECT_FALSE(session_->waitFor("Hit any key", std::chrono::milliseconds(200)));
    expectTerminalAsFound();
}

// A piped input that nothing is written to (`sleep 20 | rootfind`): Ctrl-C
// typed in the real terminal breaks at once, as Break during line entry, with no key prompt
// (input is redirected); Ctrl-\ before it is a key, as everywhere in raw mode.
TEST(PipedInputThatNeverComes, CtrlCBreaksAtOnce) {
    TmuxSession session(80, 25);
    if (!session.available()) GTEST_SKIP() << "tmux is not installed";
    // The writer in the background holds the pipe open; the shell waits for the program alone.
    session.run("sh -c '(sleep 10 &) | exec " + testing::programUnderTest() + "'");
    ASSERT_TRUE(session.waitForRow(10, "Enter a value for a = ", std::chrono::seconds(3)));
    session.keys({"C-\\"});
    EXPECT_FALSE(session.exitStatus(std::chrono::milliseconds(300)).has_value()) << "Ctrl-\\ is no Break";
    session.keys({"C-c"});
    ASSERT_TRUE(session.waitFor("Enter a value for a = *Break*", std::chrono::seconds(1)));
    EXPECT_EQ(session.exitStatus(std::chrono::seconds(1)), 0);
    EXPECT_FALSE(session.waitFor("Hit any key", std::chrono::milliseconds(100)));
    EXPECT_EQ(session.settingsAfter(), session.settingsBefore()) << "stty -g";
}

// A piped input whose last line has no line end, the page on the terminal: the answer n on
// that line ends the run normally.
TEST(PipedInputOnTheTerminal, ALastLineWithoutItsLineEndIsTheAnswer) {
    TmuxSession session(80, 25);
    if (!session.available()) GTEST_SKIP() << "tmux is not installed";
    session.run("printf '1\\n-3\\n2\\nn' | " + testing::programUnderTest());
    EXPECT_EQ(session.exitStatus(), 0);
    ASSERT_TRUE(session.waitForRow(10, "X =  2 or  1 ", std::chrono::seconds(1)));
    EXPECT_FALSE(session.waitFor("Input past end of file", std::chrono::milliseconds(100)));
    EXPECT_EQ(session.settingsAfter(), session.settingsBefore()) << "stty -g";
}

}  // namespace
}  // namespace rootfind::platform::terminal
