// The whole program as a process, on a pseudo-terminal this test drives byte by byte and on
// pipes: keys typed before it starts, a terminal that cannot address the cursor, standard
// handles closed by whoever started it, and a piped input whose last line has no line end.
// Like the tmux tests, these fail when the program shows nothing. A child forked under qemu's
// user-mode emulation spins before its first system call: in a cross build they skip
// themselves.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "TmuxSession.h"
#include "VtermScreen.h"
#include "PseudoTerminal.h"

namespace rootfind::platform::terminal {
namespace {

using std::chrono::milliseconds;
using testing::VtermScreen;

constexpr milliseconds kLimit{4000};

// The bytes this test writes feed a pipe or a pseudo-terminal; a short write shows up as a
// failed wait further on.
void sent(ssize_t count) { static_cast<void>(count); }

using test::cookedMode;

bool sameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// redirections: the shell's, applied to the program (" <&-").
[[noreturn]] void execProgram(const char* term, const std::string& redirections = "") {
    ::setenv("TERM", term, 1);
    ::setenv("LANG", "C.UTF-8", 1);
    const std::string command = "exec " + testing::programUnderTest() + redirections;
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

// The program on a pseudo-terminal of 80 x 25 in cooked mode, its standard handles the
// terminal but for the shell's redirections. Bytes written before start() are typed before the
// program runs at all; the line discipline takes them under the cooked mode, echo included.
class PtyProgram {
public:
    explicit PtyProgram(const char* term, const std::string& redirections = "") {
        int go[2];
        if (::pipe(go) != 0) return;
        termios cooked = cookedMode();
        winsize size{25, 80, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, &cooked, &size);
        if (pid_ == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 1) ::_exit(126);
            ::close(go[0]);
            execProgram(term, redirections);
        }
        ::close(go[0]);
        go_ = go[1];
        if (pid_ > 0) ::tcgetattr(master_, &found_);
    }
    ~PtyProgram() {
        if (go_ >= 0) ::close(go_);
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    bool running() const { return pid_ > 0 && master_ >= 0; }
    void type(const std::string& bytes) { sent(::write(master_, bytes.data(), bytes.size())); }
    void start() {
        sent(::write(go_, "g", 1));
        ::close(go_);
        go_ = -1;
    }

    // Reads what the program writes until needle is among it.
    bool readUntil(const std::string& needle, milliseconds limit = kLimit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (output_.find(needle) == std::string::npos) {
            if (!readSome(deadline)) return false;
        }
        return true;
    }
    // The exit status once the program has ended and its last output is read.
    std::optional<int> exitStatus(milliseconds limit = kLimit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (readSome(deadline)) {
        }
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
    bool modeAsFound() const {
        termios now{};
        return ::tcgetattr(master_, &now) == 0 && sameMode(now, found_);
    }
    const std::string& output() const { return output_; }

private:
    // False once nothing more can come (the program has ended) or the time is up.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int go_ = -1;
    termios found_{};
    std::string output_;
    std::optional<int> status_;
};

std::string withoutCarriageReturns(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
    return s;
}

// Keys typed before the program runs wait in the terminal, as in the PC's keyboard buffer,
// and are read as they were typed once it runs: Enter as Enter (the cooked terminal made a
// line feed of it), an erase as the terminal's line editing already applied it.
TEST(TypedBeforeTheStart, KeysAreReadAsTheyWereTyped) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    struct Case {
        const char* what;
        std::string before;  // typed before the program runs
        std::string echoed;  // the end of the terminal's echo of them
        std::string after;   // typed once it runs
    };
    const Case cases[] = {
        {"three lines", "1\r-3\r2\r", "2\r\n", ""},
        {"an erase among them", "1\r-33\x7f\r2\r", "2\r\n", ""},
        {"a line erased whole", "9\x15" "1\r-3\r2\r", "2\r\n", ""},
        {"an unfinished line, ended later", "1\r-3\r2", "-3\r\n2", "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyProgram program("xterm-256color");
        ASSERT_TRUE(program.running());
        program.type(c.before);
        ASSERT_TRUE(program.readUntil(c.echoed)) << "the terminal's echo: the keys are in its cooked queue";
        program.start();
        if (!c.after.empty()) {
            ASSERT_TRUE(program.readUntil("Enter a value for c =")) << program.output();
            program.type(c.after);
        }
        ASSERT_TRUE(program.readUntil("Would you like to go again (y/n) ?")) << program.output();
        VtermScreen screen(25, 80);  // rows counted from 0
        screen.feed(program.output());
        EXPECT_EQ(screen.rowText(24).substr(19, 35), "Would you like to go again (y/n) ? ");
        EXPECT_EQ(screen.rowText(7).substr(20, 20), " 1x^2 + -3x +  2 = 0");
        EXPECT_EQ(screen.rowText(10).substr(17, 13), "X =  2 or  1 ");
        program.type("n\r");
        EXPECT_EQ(program.exitStatus(), 0);
        EXPECT_TRUE(program.modeAsFound());
    }
}

constexpr const char* kPassDialogue =
    "Welcome to the Quadratic Equation Program\n"
    "Enter a value for a = 1\n"
    "Enter a value for b = -3\n"
    "Enter a value for c = 2\n"
    "The Equation you entered!\n"
    "--------------------------------------------\n"
    " 1x^2 + -3x +  2 = 0\n"
    "X =  2 or  1 \n"
    "Would you like to go again (y/n) ? n\n";

// A terminal that cannot address the cursor, or only with sequences of its own (a VT52): the
// dialogue as in batch, each line typed with the terminal's own line editing (an erase, a line
// killed), shown once, and not one control sequence, no start question among them. The answer
// may end with Ctrl-D instead of Enter.
TEST(LineModeTerminal, RunsTheDialogueAsInBatch) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    struct Case {
        const char* what;
        const char* term;
        std::string a;
        std::string answer;
        std::string shownForA;  // the terminal's echo of the line
    };
    const Case cases[] = {
        {"Enter ends each line", "dumb", "1\r", "n\r", "1"},
        {"an erase; the last line ended by Ctrl-D twice", "dumb", "12\x7f\r", "n\x04\x04", "12\b \b"},
        {"a VT52, whose entry moves the cursor by ESC Y", "vt52", "1\r", "n\r", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyProgram program(c.term);
        ASSERT_TRUE(program.running());
        program.start();
        const std::string lines[][2] = {{"for a = ", c.a}, {"for b = ", "-3\r"}, {"for c = ", "2\r"},
                                        {"(y/n) ? ", c.answer}};
        for (const auto& [prompt, line] : lines) {
            ASSERT_TRUE(program.readUntil(prompt)) << program.output();
            program.type(line);
        }
        EXPECT_EQ(program.exitStatus(), 0);
        EXPECT_EQ(program.output().find('\x1b'), std::string::npos) << program.output();
        // The dialogue with the typed a as the program shows it, put together by appending.
        const std::string pass = kPassDialogue;
        const std::size_t shownAt = pass.find("a = 1") + 4;
        std::string dialogue = pass.substr(0, shownAt);
        dialogue += c.shownForA;
        dialogue.append(pass, shownAt + 1);
        EXPECT_EQ(withoutCarriageReturns(program.output()), dialogue);
        EXPECT_TRUE(program.modeAsFound());
    }
}

// A standard handle that whoever started the program closed stays closed for the run: the
// terminal and the host's other files never take its number. The page is on the terminal
// (the other handles); the closed input has ended, the closed output is a device fault, told on
// standard error where that is open.
TEST(ClosedStandardHandle, IsAbsentAsInBatchWithThePageOnTheTerminal) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    struct Case {
        const char* redirections;
        bool typed;            // a line is typed once the terminal has been asked its questions
        unsigned row;          // a row of the page (from 0) ...
        std::string onPage;    // ... and what it shows there
        std::string told;      // the report of the ended input, or standard error's line ("": none)
        std::string notShown;  // nowhere on the terminal
    };
    const std::string welcome = "Welcome to the Quadratic Equation Program";
    const std::string ended = "Input past end of file in module ROOTFIND at address ";
    const std::string cannot = "rootfind: cannot write standard output: ";
    const Case cases[] = {
        {" <&-", false, 4, welcome, ended, "Hit any key"},
        {" <&- 2>&-", false, 4, welcome, ended, "Hit any key"},
        {" >&-", true, 9, "1", cannot + "Bad file descriptor", "Enter a value for a"},
        {" >&- 2>&-", true, 9, "1", "", "Enter a value for a"},
        {" >/dev/full 2>&-", true, 9, "1", "", cannot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirections);
        PtyProgram program("xterm-256color", c.redirections);
        ASSERT_TRUE(program.running());
        program.start();
        ASSERT_TRUE(program.readUntil("\x1b[c")) << "no start questions on the terminal";
        if (c.typed) program.type("1\r");
        EXPECT_EQ(program.exitStatus(), 0);
        VtermScreen screen(25, 80);
        screen.feed(program.output());
        EXPECT_NE(screen.rowText(c.row).find(c.onPage), std::string::npos) << program.output();
        EXPECT_NE(program.output().find(c.told), std::string::npos) << program.output();
        EXPECT_EQ(program.output().find(c.notShown), std::string::npos) << program.output();
        EXPECT_TRUE(program.modeAsFound());
    }
}

// The program on pipes, as in `printf ... | rootfind > out`.
struct Finished {
    std::string output;
    std::optional<int> status;
};

Finished runOnPipes(const std::string& input) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        execProgram("xterm-256color");
    }
    ::close(in[0]);
    ::close(out[1]);
    sent(::write(in[1], input.data(), input.size()));
    ::close(in[1]);
    Finished f;
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        f.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return f;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return f;
}

TEST(PipedInput, ALastLineWithoutItsLineEndIsALine) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    for (const std::string input : {"1\n-3\n2\nn", "1\r\n-3\r\n2\r\nn", "1\n-3\n2\nn\n"}) {
        SCOPED_TRACE(::testing::PrintToString(input));
        const Finished f = runOnPipes(input);
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(withoutCarriageReturns(f.output), kPassDialogue);
    }
}

TEST(PipedInput, AnInputThatEndsWithNothingTypedIsPastItsEnd) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    for (const std::string input : {"1\n-3\n2\n", "1\n-3\n2\r\n", "1\n-3\n2"}) {
        SCOPED_TRACE(::testing::PrintToString(input));
        const Finished f = runOnPipes(input);
        EXPECT_EQ(f.status, 0);
        const std::string tail = "Would you like to go again (y/n) ? \r\nInput past end of file in module ROOTFIND at address ";
        EXPECT_NE(f.output.find(tail), std::string::npos) << f.output;
    }
}

}  // namespace
}  // namespace rootfind::platform::terminal
