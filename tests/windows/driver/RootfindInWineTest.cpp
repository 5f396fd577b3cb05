// rootfind.exe itself under Wine: in a tmux pane (a small console, redirected and closed input,
// the pane left as found), and as a batch program whose output is the committed transcript byte
// for byte on both arithmetic backends; a closed standard input, an output whose reader has gone
// and a closed one. The sessions every host shares are the scenarios of tests/scenarios, which
// ScenarioInWineTest runs in a pane at 80 x 25. Ctrl-Break cannot be sent from a pane (Wine
// takes Ctrl-\ for itself); the console host's tests take it as a key event.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "TranscriptInputs.h"
#include "WineConsole.h"
#include "PassScreens.h"

namespace rootfind::windows::testing {
namespace {

using platform::terminal::testing::at;
using platform::terminal::testing::kGreen;
using platform::terminal::testing::kWelcome;

std::string program() { return pathFromEnvironment("ROOTFIND_WINDOWS_PROGRAM"); }

class ProgramInWine : public ::testing::Test {
protected:
    void start(const std::string& redirection = "") {
        const std::string command = wineCommand(program());
        ASSERT_FALSE(program().empty() || command.empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
        session_ = std::make_unique<TmuxSession>(80, 25);
        ASSERT_TRUE(session_->available()) << "tmux is not installed";
        session_->run(command + redirection);
        // The first run in a new prefix waits for Wine to make it.
        ASSERT_TRUE(session_->waitFor(kWelcome, std::chrono::seconds(60))) << "no entry screen";
        ASSERT_TRUE(session_->waitForRow(10, "                   Enter a value for a = "));
        ASSERT_TRUE(session_->waitForKeysOneByOne()) << "Wine's console left the terminal in canonical mode";
    }
    void SetUp() override { start(); }
    void enter(const std::string& text) {
        session_->type(text);
        session_->keys({"Enter"});
    }
    void keyAfterPrompt(const std::string& key) {
        ASSERT_TRUE(session_->waitFor("Hit any key to return to system"));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        session_->keys({key});
    }
    std::string paneText() const {
        std::string text;
        for (const std::string& row : session_->rows()) text += row + "\n";
        return text;
    }
    void expectPaneAsFound() {
        const auto status = session_->exitStatus(std::chrono::seconds(10));
        ASSERT_TRUE(status.has_value()) << "the program did not end; the pane:\n" << paneText();
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(session_->settingsAfter(), session_->settingsBefore()) << "stty -g";
        EXPECT_TRUE(session_->cursorVisible());
        EXPECT_EQ(session_->format("#{scroll_region_upper} #{scroll_region_lower} #{alternate_on}"), "0 24 0");
    }

    std::unique_ptr<TmuxSession> session_;
};

// A console of 60 x 20 shows the part of the page around the cursor: the entry screen from its
// top, the question on row 25 at the window's last row once the cursor is there.
TEST(SmallConsoleInWine, TheWindowFollowsTheCursor) {
    const std::string command = wineCommand(program());
    ASSERT_FALSE(program().empty() || command.empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
    TmuxSession session(60, 20);
    ASSERT_TRUE(session.available()) << "tmux is not installed";
    session.run(command);
    ASSERT_TRUE(session.waitForRow(5, "         Welcome to the Quadratic Equation Program", std::chrono::seconds(60)));
    ASSERT_TRUE(session.waitForKeysOneByOne()) << "Wine's console left the terminal in canonical mode";
    for (const char* answer : {"1", "-3", "2"}) {
        session.type(answer);
        session.keys({"Enter"});
    }
    ASSERT_TRUE(session.waitForRow(20, "                   Would you like to go again (y/n) ? "));
    EXPECT_EQ(session.rows().at(0).substr(19, 25), "The Equation you entered!") << "page row 6 at the top";
    EXPECT_EQ(session.cursorRow(), 20U);
    EXPECT_EQ(session.cursorColumn(), 55U);
    session.type("n");
    session.keys({"Enter"});
    EXPECT_EQ(session.exitStatus(std::chrono::seconds(10)), 0);
}

// Standard input from a file, the page on the console (its keyboard through CONIN$): the
// answers come from the file and the screens show them. (Wine's console in a terminal shows
// nothing written to CONOUT$ once standard output is redirected, so the opposite case is left
// to Windows itself.)
class RedirectedInputInWine : public ProgramInWine {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        input_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rootfind-input-XXXXXX";
        const int fd = ::mkstemp(input_.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
        std::ofstream(input_, std::ios::binary) << "1\r\n-3\r\n2\r\nn\r\n";
    }
    void TearDown() override { std::remove(input_.c_str()); }
    void run(const std::string& redirection) {
        const std::string command = wineCommand(program());
        ASSERT_FALSE(program().empty() || command.empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
        session_ = std::make_unique<TmuxSession>(80, 25);
        ASSERT_TRUE(session_->available()) << "tmux is not installed";
        session_->run(command + redirection);
    }
    std::string input_;
};

TEST_F(RedirectedInputInWine, AnswersFromTheFilePageOnTheConsole) {
    run(" < " + input_);
    ASSERT_TRUE(session_->waitFor("Would you like to go again (y/n) ? n", std::chrono::seconds(60))) << paneText();
    expectPaneAsFound();
    const auto rows = session_->rows();
    EXPECT_EQ(at(rows, 10, 18, 13), "X =  2 or  1 ") << paneText();
    EXPECT_EQ(session_->cells().at(9).at(17).background, kGreen);
}

// A closed standard input is an input that has ended (Wine gives the program its current folder
// for it), as on Linux: the first question meets its end, no key prompt.
TEST_F(RedirectedInputInWine, AClosedInputHasEndedPageOnTheConsole) {
    run(" <&-");
    ASSERT_TRUE(session_->waitForRow(11, "Input past end of file in module ROOTFIND at address 0F2A:007F",
                                     std::chrono::seconds(60)))
        << paneText();
    expectPaneAsFound();
    EXPECT_EQ(at(session_->rows(), 10, 20, 22), "Enter a value for a = ");
}

// The console host's own tests need a console: run in a pane, their report in a file.
TEST(HostInPane, TheConsoleHostsTestsPass) {
    const std::string tests = pathFromEnvironment("ROOTFIND_WINDOWS_HOST_TEST");
    const std::string command = wineCommand(tests);
    ASSERT_FALSE(tests.empty() || command.empty()) << "ROOTFIND_WINDOWS_HOST_TEST and ROOTFIND_WINE must be set";
    TmuxSession session(80, 25);
    ASSERT_TRUE(session.available()) << "tmux is not installed";
    session.run(command + " > report.txt");
    const auto status = session.exitStatus(std::chrono::seconds(90));
    ASSERT_TRUE(status.has_value()) << "the tests did not end";
    const std::string report = session.file("report.txt");
    EXPECT_EQ(*status, 0) << report;
    EXPECT_NE(report.find("[  PASSED  ]"), std::string::npos) << "the console host's tests ran\n" << report;
    EXPECT_EQ(report.find("[  FAILED  ]"), std::string::npos) << report;
}

// --- Batch ---------------------------------------------------------------------------------

// What a shell command wrote to standard output, then "[exit N]" and CR LF, as the transcript
// has it.
std::string piped(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "(no pipe)";
    std::string output;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return output + "[exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "]\r\n";
}

// One batch run of rootfind.exe under Wine: standard input from a file, standard output a
// pipe.
std::string batchRun(const std::string& input, bool software) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rootfind-wine-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return "(no scratch file)";
    ::close(fd);
    std::ofstream(path, std::ios::binary) << input;
    const std::string output = piped(std::string(software ? "NO87= " : "") + wineCommand(program()) + " < " + path);
    std::remove(path.c_str());
    return output;
}

std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    return "first difference at byte " + std::to_string(i) + ": expected \"" + expected.substr(i, 40) +
           "\", got \"" + actual.substr(i, 40) + "\"";
}

TEST(BatchInWine, TheTranscriptOnBothBackends) {
    ASSERT_FALSE(program().empty() || wineCommand(program()).empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
    std::ifstream file(std::string(ROOTFIND_TRANSCRIPT_DIR) + "/batch-runs.txt", std::ios::binary);
    ASSERT_TRUE(file);
    const std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<std::string> inputs = test::transcriptInputs();
    for (const bool software : {true, false}) {
        std::string actual;
        for (const std::string& input : inputs) actual += batchRun(input, software);
        EXPECT_TRUE(actual == expected) << (software ? "software: " : "coprocessor: ") << firstDifference(expected, actual);
    }
}

// CR LF or LF alone ends an input line alike.
TEST(BatchInWine, InputLinesEndInLfOrCrLf) {
    ASSERT_FALSE(program().empty()) << "ROOTFIND_WINDOWS_PROGRAM must be set";
    const std::string lf = batchRun("1\n-3\n2\nn\n", false);
    EXPECT_NE(lf.find("X =  2 or  1 \r\n"), std::string::npos) << lf;
    EXPECT_EQ(batchRun("1\r\n-3\r\n2\r\nn\r\n", false), lf);
}

// A closed standard input is an input that has ended (Wine gives the program its current
// folder for it): the bytes of an empty input, which are Linux's.
TEST(BatchInWine, AClosedInputHasEnded) {
    ASSERT_FALSE(program().empty() || wineCommand(program()).empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
    const std::string ended = "Welcome to the Quadratic Equation Program\r\nEnter a value for a = \r\n"
                              "Input past end of file in module ROOTFIND at address 0F2A:007F\r\n[exit 0]\r\n";
    for (const char* input : {" <&-", " < /dev/null"}) {
        EXPECT_EQ(piped(wineCommand(program()) + input), ended) << input;
    }
}

// Standard output whose reader has gone (Wine's ERROR_PIPE_NOT_CONNECTED, as a shell's pipe
// gives it) ends the run at the first write, quietly and with exit code 1, as a filter ends.
// A closed standard output is one that fails: standard error says so once, and the run ends in
// its device fault, the report lost with the output (exit code 0), as on Linux.
TEST(BatchInWine, AnOutputWithoutAReader) {
    ASSERT_FALSE(program().empty() || wineCommand(program()).empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
    int gone[2] = {-1, -1};
    ASSERT_EQ(::pipe(gone), 0);
    ::close(gone[0]);
    const std::string run = wineCommand(program()) + " < /dev/null 2>&1";
    EXPECT_EQ(piped(run + " >&" + std::to_string(gone[1])), "[exit 1]\r\n") << "a pipe whose reader has gone";
    ::close(gone[1]);
    EXPECT_EQ(piped(run + " >&-"), "rootfind: cannot write standard output (error 6)\r\n[exit 0]\r\n")
        << "no standard output";
}

}  // namespace
}  // namespace rootfind::windows::testing
