// rootfind.exe itself under Wine: in a tmux pane (a small console, redirected input, the pane
// left as found), and as a batch program whose output is the committed transcript byte for
// byte on both arithmetic backends. The sessions every host shares are the scenarios of
// tests/scenarios, which ScenarioInWineTest runs in a pane at 80 x 25. Ctrl-Break cannot be
// sent from a pane (Wine takes Ctrl-\ for itself); the console host's tests take it as a key
// event.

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
        const std::string command = wineCommand(program());
        ASSERT_FALSE(program().empty() || command.empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
        session_ = std::make_unique<TmuxSession>(80, 25);
        ASSERT_TRUE(session_->available()) << "tmux is not installed";
        session_->run(command + " < " + input_);
    }
    void TearDown() override { std::remove(input_.c_str()); }
    std::string input_;
};

TEST_F(RedirectedInputInWine, AnswersFromTheFilePageOnTheConsole) {
    ASSERT_TRUE(session_->waitFor("Would you like to go again (y/n) ? n", std::chrono::seconds(60))) << paneText();
    expectPaneAsFound();
    const auto rows = session_->rows();
    EXPECT_EQ(at(rows, 10, 18, 13), "X =  2 or  1 ") << paneText();
    EXPECT_EQ(session_->cells().at(9).at(17).background, kGreen);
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

// One batch run of rootfind.exe under Wine: standard input from a file, standard output a
// pipe; the output, then "[exit N]" and CR LF, as the transcript has it.
std::string batchRun(const std::string& input, bool software) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rootfind-wine-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return "(no scratch file)";
    ::close(fd);
    std::ofstream(path, std::ios::binary) << input;
    const std::string command = std::string(software ? "NO87= " : "") + wineCommand(program()) + " < " + path;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    if (pipe != nullptr) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        const int status = ::pclose(pipe);
        output += "[exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "]\r\n";
    }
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

}  // namespace
}  // namespace rootfind::windows::testing
