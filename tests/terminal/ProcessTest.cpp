// The whole program as a process, on a pseudo-terminal this test drives byte by byte and on
// pipes: keys typed before it starts, a terminal that cannot address the cursor, standard
// handles closed by whoever started it, Break while a redirected stream waits, and a piped
// input whose last line has no line end. Like the tmux tests, these fail when the program
// shows nothing. A child forked under qemu's user-mode emulation spins before its first system
// call: in a cross build they skip themselves.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "TmuxSession.h"
#include "VtermScreen.h"
#include "PseudoTerminal.h"

namespace rootfind::platform::terminal {
namespace {

using std::chrono::milliseconds;
using vt::testing::VtermScreen;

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

// Whether the process has a handler of its own for sig (SigCgt in /proc): once the program has
// taken SIGINT over, a Ctrl-C at the cooked terminal no longer ends it by the default action.
bool catches(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return ((mask >> (sig - 1)) & 1U) != 0;
        }
    }
    return false;
}

bool awaitCatching(pid_t pid, int sig) {
    for (int i = 0; i < 400; ++i) {
        if (catches(pid, sig)) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

// A pipe whose ends the program does not inherit unless they are made one of its handles.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        for (int fd : {read, write}) {
            if (fd >= 0) ::close(fd);
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    // Filled to the last byte, so that the next write waits for a reader.
    bool fill() const {
        ::fcntl(write, F_SETPIPE_SZ, 4096);
        const int flags = ::fcntl(write, F_GETFL);
        ::fcntl(write, F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, 'f');
        std::size_t filled = 0;
        for (ssize_t n; (n = ::write(write, block.data(), block.size())) > 0;) filled += static_cast<std::size_t>(n);
        ::fcntl(write, F_SETFL, flags);
        return filled > 0;
    }
    // The program holds its own end now.
    void closeWriteEnd() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    // All the pipe holds until its writers have gone, or limit.
    std::string readAll(milliseconds limit = kLimit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string all;
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{read, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return all;
            const ssize_t n = ::read(read, buf, sizeof buf);
            if (n <= 0) return all;
            all.append(buf, static_cast<std::size_t>(n));
        }
    }
};

// The program's standard handles where they are not the terminal (-1: the terminal).
struct Handles {
    int input = -1;
    int output = -1;
};

// The program on a pseudo-terminal of 80 x 25 in cooked mode, its standard handles the
// terminal but for the pipes given and the shell's redirections. Bytes written before start()
// are typed before the program runs at all; the line discipline takes them under the cooked
// mode, echo included.
class PtyProgram {
public:
    explicit PtyProgram(const char* term, Handles handles = {}, const std::string& redirections = "") {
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
            if (handles.input >= 0) ::dup2(handles.input, STDIN_FILENO);
            if (handles.output >= 0) ::dup2(handles.output, STDOUT_FILENO);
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
    pid_t pid() const { return pid_; }
    void resize(unsigned short rows, unsigned short columns) const {
        winsize w{rows, columns, 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &w);
    }
    // Reads what comes meanwhile until the terminal's mode is as found again.
    bool awaitModeAsFound(milliseconds limit = kLimit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!modeAsFound()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            readSome(std::chrono::steady_clock::now() + milliseconds(10));
        }
        return true;
    }
    void type(const std::string& bytes) { sent(::write(master_, bytes.data(), bytes.size())); }
    void start() {
        sent(::write(go_, "g", 1));
        ::close(go_);
        go_ = -1;
    }

    // Reads what the program writes until needle is among it (from: at or after that offset).
    bool readUntil(const std::string& needle, milliseconds limit = kLimit, std::size_t from = 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (output_.find(needle, from) == std::string::npos) {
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
        PtyProgram program("xterm-256color", {}, c.redirections);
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

// Break while the program waits for a redirected stream: standard input a
// pipe that nothing is written to, or standard output a full pipe that nobody reads. The wait
// watches the terminal: a typed Ctrl-C, or SIGINT from outside (Ctrl-Break), ends the run at
// once with the break report, a resize redraws, and Ctrl-\ stays the key it is in raw mode.
// Waiting for input, the break is line entry's: "*Break*" on the screen, no key prompt (input is
// redirected), exit code 0. Waiting for output, the rest of the output is kept: the program
// reads the Break at its key wait and gives the terminal back at once, then writes out what
// it holds, "*Break*" last, as the reader takes it.
enum class Waits : std::uint8_t { ForInput, ForOutput };
enum class Act : std::uint8_t { CtrlC, Interrupt, Resize, CtrlBackslash };

struct StreamCase {
    const char* what;
    Waits waits;
    Act act;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.what; }

class BreakWhileAStreamWaits : public ::testing::TestWithParam<StreamCase> {};

TEST_P(BreakWhileAStreamWaits, EndsTheRunAtOnce) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    const StreamCase& c = GetParam();
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    Handles handles;
    if (c.waits == Waits::ForInput) {
        handles.input = pipe.read;  // the test holds the write end open and writes nothing
    } else {
        ASSERT_TRUE(pipe.fill());
        handles.output = pipe.write;
    }
    PtyProgram program("xterm-256color", handles);
    ASSERT_TRUE(program.running());
    program.start();
    if (c.waits == Waits::ForOutput) pipe.closeWriteEnd();
    if (c.waits == Waits::ForInput) {
        ASSERT_TRUE(program.readUntil("Enter a value for a =")) << program.output();
    } else {
        ASSERT_TRUE(program.readUntil("\x1b[c")) << "no start questions";
    }
    std::this_thread::sleep_for(milliseconds(400));  // the start questions' wait, then the stream's

    const std::size_t before = program.output().size();
    switch (c.act) {
        case Act::CtrlC: program.type("\x03"); break;
        case Act::Interrupt: ::kill(program.pid(), SIGINT); break;
        case Act::Resize:
            program.resize(24, 80);
            EXPECT_TRUE(program.readUntil("\x1b[2J", milliseconds(1500), before)) << "no redraw while the stream waits";
            program.type("\x03");
            break;
        case Act::CtrlBackslash:
            program.type("\x1c");
            EXPECT_FALSE(program.exitStatus(milliseconds(300)).has_value()) << "Ctrl-\\ is a key, not Break";
            program.type("\x03");
            break;
    }

    if (c.waits == Waits::ForInput) {
        ASSERT_TRUE(program.readUntil("*Break*", milliseconds(1500), before)) << program.output();
        EXPECT_EQ(program.exitStatus(milliseconds(1500)), 0);
        EXPECT_EQ(program.output().find("Hit any key"), std::string::npos) << "no key prompt: input is redirected";
    } else {
        EXPECT_TRUE(program.awaitModeAsFound(milliseconds(1500))) << "the terminal given back while the pipe is full";
        const std::string written = pipe.readAll();
        EXPECT_EQ(program.exitStatus(milliseconds(1500)), 0);
        EXPECT_NE(written.find("Enter a value for a = "), std::string::npos) << "nothing is lost";
        EXPECT_TRUE(written.ends_with("*Break*")) << written.substr(written.size() - std::min<std::size_t>(written.size(), 80));
    }
    EXPECT_TRUE(program.modeAsFound());
}

const StreamCase kStreamCases[] = {
    {"input, Ctrl-C typed", Waits::ForInput, Act::CtrlC},
    {"input, SIGINT from outside", Waits::ForInput, Act::Interrupt},
    {"input, a resize, then Ctrl-C", Waits::ForInput, Act::Resize},
    {"input, Ctrl-backslash is a key, then Ctrl-C", Waits::ForInput, Act::CtrlBackslash},
    {"output, Ctrl-C typed", Waits::ForOutput, Act::CtrlC},
    {"output, SIGINT from outside", Waits::ForOutput, Act::Interrupt},
    {"output, a resize, then Ctrl-C", Waits::ForOutput, Act::Resize},
    {"output, Ctrl-backslash is a key, then Ctrl-C", Waits::ForOutput, Act::CtrlBackslash},
};

std::string streamCaseName(const ::testing::TestParamInfo<StreamCase>& info) {
    std::string name;
    for (const char* p = info.param.what; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(RedirectedStreams, BreakWhileAStreamWaits, ::testing::ValuesIn(kStreamCases),
                         streamCaseName);

// Line mode: Ctrl-C at a prompt of the cooked terminal, and SIGINT from
// outside, are the Break of every other mode ("*Break*" after what was typed, exit code 0), not
// a killing SIGINT, also while standard output waits for a full pipe; Ctrl-\ is a key, as in raw
// mode (its byte reaches line entry: the caret right, a blank at the end of the line), not
// SIGQUIT. A SIGQUIT from outside still ends the run, with the terminal's mode put back.
struct LineModeCase {
    const char* what;
    std::string typed;        // at the first prompt
    bool interrupt = false;   // then SIGINT from outside
    bool quit = false;        // then SIGQUIT from outside
    bool fullOutput = false;  // standard output a full pipe that nobody reads meanwhile
};

TEST(DumbTerminal, CtrlCIsBreakAndCtrlBackslashAKey) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    const LineModeCase cases[] = {
        {"Ctrl-C at the prompt", "12\x03"},
        {"SIGINT from outside", "12", true},
        {"Ctrl-C while standard output waits for its reader", "12\x03", false, false, true},
        {"Ctrl-backslash in the line", "1\x1c\r"},
        {"SIGQUIT from outside", "12", false, true},
    };
    for (const LineModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Pipe pipe;
        Handles handles;
        if (c.fullOutput) {
            ASSERT_TRUE(pipe.fill());
            handles.output = pipe.write;
        }
        PtyProgram program("dumb", handles);
        ASSERT_TRUE(program.running());
        program.start();
        pipe.closeWriteEnd();
        if (c.fullOutput) {
            ASSERT_TRUE(awaitCatching(program.pid(), SIGINT)) << "the program never took SIGINT over";
            std::this_thread::sleep_for(milliseconds(100));  // on to the wait for its reader
        } else {
            ASSERT_TRUE(program.readUntil("for a = ")) << program.output();
        }
        program.type(c.typed);
        if (c.interrupt || c.quit) {
            ASSERT_TRUE(program.readUntil(c.typed)) << "the terminal's echo";
            ::kill(program.pid(), c.interrupt ? SIGINT : SIGQUIT);
        }
        if (c.quit) {
            EXPECT_EQ(program.exitStatus(), 128 + SIGQUIT);
        } else if (c.typed.back() == '\r') {
            for (const auto& [prompt, line] : {std::pair{"for b = ", "-3\r"}, {"for c = ", "2\r"}, {"(y/n) ? ", "n\r"}}) {
                ASSERT_TRUE(program.readUntil(prompt)) << program.output();
                program.type(line);
            }
            EXPECT_EQ(program.exitStatus(), 0);
            EXPECT_NE(program.output().find("X =  2 or  1 "), std::string::npos) << program.output();
        } else if (c.fullOutput) {
            EXPECT_TRUE(program.awaitModeAsFound(milliseconds(1500)));
            const std::string written = pipe.readAll();
            EXPECT_EQ(program.exitStatus(), 0);
            EXPECT_TRUE(written.ends_with("Enter a value for a = *Break*")) << written.substr(4096);
        } else {
            EXPECT_EQ(program.exitStatus(), 0);
            EXPECT_TRUE(program.output().ends_with("*Break*")) << program.output();
        }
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
