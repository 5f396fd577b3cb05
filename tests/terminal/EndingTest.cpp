// Every way the program ends, run for real in a pseudo-terminal: the normal end, each signal
// whose default action ends a process, a stop and continue, a terminal that stops reading, a
// non-blocking terminal, huge windows, and standard output that is a closed pipe or a full
// disk. Each must leave the terminal's settings as found (stty -g) and, in the bytes the program
// wrote, every mode it switched on switched off again.
//
// The program runs as a job-control shell runs a job: in a process group of its own, in the
// foreground of the pseudo-terminal's session, whose leader waits for it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "PseudoTerminal.h"

namespace rootfind::platform::terminal {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// A short write to the pipes and the pseudo-terminal shows up as a failed wait further on.
void sent(ssize_t count) { static_cast<void>(count); }

std::string programUnderTest() {
    if (const char* p = std::getenv("ROOTFIND_E2E_PROGRAM"); p != nullptr && *p != '\0') return p;
    return ROOTFIND_PROGRAM;
}

using test::cookedMode;
using test::stateOf;

std::string sttyOf(const std::string& device) {
    std::string out;
    if (FILE* p = ::popen(("stty -g -F " + device + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        ::pclose(p);
    }
    return out;
}


// The modes a terminal keeps between the program's writes, followed through its bytes.
struct Modes {
    bool bracketedPaste = false;
    bool everBracketedPaste = false;
    int kittyPushes = 0;
    int kittyPops = 0;
    bool modifyOtherKeys = false;
    bool scrollRegion = false;
    bool cursorShaped = false;
    bool cursorHidden = false;
    bool colours = false;
    bool synchronized = false;

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
            std::size_t end = i + 2;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
            if (end == bytes.size()) return;
            take(bytes.substr(i + 2, end - i - 2), bytes[end]);
            i = end;
        }
    }
    void take(const std::string& params, char final) {
        if (final == 'h' || final == 'l') {
            const bool on = final == 'h';
            if (params == "?2004") {
                bracketedPaste = on;
                everBracketedPaste |= on;
            }
            if (params == "?25") cursorHidden = !on;
            if (params == "?2026") synchronized = on;
        } else if (final == 'u') {
            if (!params.empty() && params[0] == '>') ++kittyPushes;
            if (!params.empty() && params[0] == '<') kittyPops += params.size() > 1 ? std::atoi(params.c_str() + 1) : 1;
        } else if (final == 'm') {
            if (!params.empty() && params[0] == '>') {
                modifyOtherKeys = params.size() > 3 && params.rfind(">4;", 0) == 0 && params != ">4;0";
            } else {
                colours = !(params.empty() || params == "0");
            }
        } else if (final == 'r') {
            scrollRegion = !params.empty();
        } else if (final == 'q' && !params.empty() && params.back() == ' ') {
            cursorShaped = params != "0 " && params != " ";
        }
    }
    // What is still on at the end; "" when everything was switched off.
    std::string leftOn() const {
        std::string on;
        if (bracketedPaste) on += " bracketed-paste";
        if (kittyPushes != kittyPops) {
            on += " kitty-flags(" + std::to_string(kittyPushes) + " pushes, " + std::to_string(kittyPops) + " pops)";
        }
        if (modifyOtherKeys) on += " modifyOtherKeys";
        if (scrollRegion) on += " scrolling-region";
        if (cursorShaped) on += " cursor-shape";
        if (cursorHidden) on += " cursor-hidden";
        if (colours) on += " colours";
        if (synchronized) on += " synchronized-output";
        return on;
    }
};

enum class Output : std::uint8_t { Terminal, ClosedPipe, FullDisk };

enum class Action : std::uint8_t {
    Keys,             // one pass typed, answered n
    Signal,           // the signal from outside
    StalledSignal,    // the terminal stops reading in a redraw, then the signal
    PausedSignal,     // the same, the terminal reading again 200 ms after the signal
    FloodedSignal,    // redraws sent until the kernel's buffer is full and nobody reads, then the signal
    StalledThenKeys,  // the terminal stops reading for 1.5 s in a redraw, then the pass typed
    StopContinue,     // SIGTSTP, SIGCONT, then the pass typed
    LoneContinues,    // three SIGCONTs without a stop, then the pass typed
    HugeResize,       // the window becomes 65535 x 65535, then the pass typed
};

struct Case {
    const char* name;
    Action action;
    int signal = 0;           // for the signal actions; also the expected end, when not 0
    int exitCode = 0;         // the expected exit code when it ends by no signal
    Output output = Output::Terminal;
    bool kitty = true;        // the terminal answers the kitty keyboard query
    bool nonBlocking = false; // the terminal's file description is non-blocking
    unsigned short rows = 25;
    unsigned short columns = 80;
    bool restoreSeen = true;  // the restore reaches the terminal (not when it never reads again)
    bool fault = false;       // a fault signal: under AddressSanitizer its report ends the run
    bool pipeSignalIgnored = false;  // SIGPIPE ignored by whoever started the program
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The job and its session leader; the master side of the pseudo-terminal is the terminal.
class Session {
public:
    explicit Session(const Case& c) : case_(c) {}
    ~Session() {
        if (job_ > 0) ::kill(job_, SIGKILL);
        if (leader_ > 0) {
            ::kill(leader_, SIGKILL);
            ::waitpid(leader_, nullptr, 0);
        }
        for (int fd : {master_, slave_, control_[1], report_[0]}) {
            if (fd >= 0) ::close(fd);
        }
    }

    void start() {
        ASSERT_EQ(::pipe(control_), 0);
        ASSERT_EQ(::pipe(report_), 0);
        const termios cooked = cookedMode();
        winsize size{case_.rows, case_.columns, 0, 0};
        leader_ = ::forkpty(&master_, nullptr, &cooked, &size);
        ASSERT_GE(leader_, 0);
        if (leader_ == 0) runLeader();
        ::close(control_[0]);
        ::close(report_[1]);
        control_[0] = report_[1] = -1;
        device_ = ::ptsname(master_);
        slave_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
        before_ = sttyOf(device_);
        sent(::write(control_[1], "g", 1));  // the leader starts the job
        ASSERT_EQ(::read(report_[0], &job_, sizeof job_), static_cast<ssize_t>(sizeof job_));
    }

    // Reads what the program writes until needle has come.
    bool readUntil(const std::string& needle, milliseconds limit = milliseconds(5000)) {
        const auto deadline = Clock::now() + limit;
        while (bytes_.find(needle, searched_) == std::string::npos) {
            if (!readSome(deadline)) return false;
        }
        searched_ = bytes_.find(needle, searched_) + needle.size();
        return true;
    }
    // Reads for a while, whatever comes.
    void drain(milliseconds duration) {
        const auto deadline = Clock::now() + duration;
        while (readSome(deadline)) {
        }
    }
    void answerStartQuestions() {
        ASSERT_TRUE(readUntil("\x1b[c")) << "no start questions";
        std::string answer = "\x1b[1;1R";
        if (case_.kitty) answer += "\x1b[?0u";
        answer += "\x1b[?62;22c";
        type(answer);
    }
    void type(const std::string& keys) { sent(::write(master_, keys.data(), keys.size())); }
    void typePass() {
        for (const char* line : {"1\r", "-3\r", "2\r"}) {
            type(line);
            drain(milliseconds(60));
        }
        type("n");
        drain(milliseconds(60));
        type("\r");
    }
    void resize(unsigned short rows, unsigned short columns) {
        winsize w{rows, columns, 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &w);
    }
    void stopReading() { ::tcflow(slave_, TCOOFF); }
    void resumeReading() { ::tcflow(slave_, TCOON); }
    void signal(int sig) { ::kill(job_, sig); }
    bool waitForState(char state) {
        for (int i = 0; i < 300; ++i) {
            if (stateOf(job_) == state) return true;
            std::this_thread::sleep_for(milliseconds(10));
        }
        return false;
    }

    // The job's wait status once it has ended, reading the terminal meanwhile (unless it does
    // not read); nullopt when it has not ended within limit.
    std::optional<int> end(milliseconds limit, bool reading = true) {
        const auto deadline = Clock::now() + limit;
        int status = 0;
        for (;;) {
            pollfd p{report_[0], POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 &&
                ::read(report_[0], &status, sizeof status) == static_cast<ssize_t>(sizeof status)) {
                break;
            }
            if (Clock::now() >= deadline) return std::nullopt;
            if (reading) {
                readSome(std::min(deadline, Clock::now() + milliseconds(20)));
            } else {
                std::this_thread::sleep_for(milliseconds(5));
            }
        }
        job_ = -1;
        return status;
    }

    const std::string& bytes() const { return bytes_; }
    const std::string& before() const { return before_; }
    std::string now() const { return sttyOf(device_); }

private:
    bool readSome(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[8192];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        bytes_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    [[noreturn]] void runLeader() {
        ::close(control_[1]);
        ::close(report_[0]);
        char go = 0;
        if (::read(control_[0], &go, 1) != 1) ::_exit(100);
        const pid_t job = ::fork();
        if (job == 0) runJob();
        sent(::write(report_[1], &job, sizeof job));
        int status = 0;
        ::waitpid(job, &status, 0);  // through stops, to the end
        sent(::write(report_[1], &status, sizeof status));
        sent(::read(control_[0], &go, 1));  // the terminal stays until the test is done with it
        ::_exit(0);
    }

    [[noreturn]] void runJob() {
        ::setpgid(0, 0);
        ::signal(SIGTTOU, SIG_IGN);
        ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
        ::signal(SIGTTOU, SIG_DFL);
        ::close(control_[0]);
        ::close(report_[1]);
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (case_.pipeSignalIgnored) ::signal(SIGPIPE, SIG_IGN);
        if (case_.nonBlocking) ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        if (case_.output == Output::ClosedPipe) {
            int p[2];
            if (::pipe(p) != 0) ::_exit(101);
            ::dup2(p[1], STDOUT_FILENO);
            ::close(p[0]);
            ::close(p[1]);
        } else if (case_.output == Output::FullDisk) {
            const int full = ::open("/dev/full", O_WRONLY);
            if (full < 0) ::_exit(102);
            ::dup2(full, STDOUT_FILENO);
            ::close(full);
        }
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LANG", "C.UTF-8", 1);
        ::unsetenv("NO_COLOR");
        ::unsetenv("TMUX");
        ::unsetenv("COLORTERM");
        const std::string command = "exec " + programUnderTest();
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }

    Case case_;
    pid_t leader_ = -1;
    pid_t job_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int control_[2] = {-1, -1};
    int report_[2] = {-1, -1};
    std::string device_;
    std::string before_;
    std::string bytes_;
    std::size_t searched_ = 0;
};

std::string describe(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by ") + ::strsignal(WTERMSIG(status));
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

std::vector<Case> endingCases() {
    const int rtMiddle = (SIGRTMIN + SIGRTMAX) / 2;
    return {
        {"normal end", Action::Keys},
        {"normal end, modifyOtherKeys", Action::Keys, 0, 0, Output::Terminal, false},
        {"SIGTERM", Action::Signal, SIGTERM},
        {"SIGHUP", Action::Signal, SIGHUP},
        {"SIGQUIT", Action::Signal, SIGQUIT},
        {"SIGUSR1", Action::Signal, SIGUSR1},
        {"SIGUSR2", Action::Signal, SIGUSR2, 0, Output::Terminal, false},
        {"SIGALRM", Action::Signal, SIGALRM},
        {"SIGVTALRM", Action::Signal, SIGVTALRM},
        {"SIGPROF", Action::Signal, SIGPROF},
        {"SIGXCPU", Action::Signal, SIGXCPU},
        {"SIGXFSZ", Action::Signal, SIGXFSZ},
        {"SIGIO", Action::Signal, SIGIO},
        {"SIGPWR", Action::Signal, SIGPWR},
        {"SIGSTKFLT", Action::Signal, SIGSTKFLT},
        {"SIGPIPE", Action::Signal, SIGPIPE},
        {"SIGRTMIN", Action::Signal, SIGRTMIN},
        {"a middle real-time signal", Action::Signal, rtMiddle},
        {"SIGRTMAX", Action::Signal, SIGRTMAX},
        {"SIGTRAP", Action::Signal, SIGTRAP, 0, Output::Terminal, true, false, 25, 80, true, true},
        {"SIGSYS", Action::Signal, SIGSYS, 0, Output::Terminal, true, false, 25, 80, true, true},
        {"SIGSEGV", Action::Signal, SIGSEGV, 0, Output::Terminal, true, false, 25, 80, true, true},
        {"SIGBUS", Action::Signal, SIGBUS, 0, Output::Terminal, true, false, 25, 80, true, true},
        {"SIGFPE", Action::Signal, SIGFPE, 0, Output::Terminal, true, false, 25, 80, true, true},
        {"SIGILL", Action::Signal, SIGILL, 0, Output::Terminal, true, false, 25, 80, true, true},
        {"SIGABRT", Action::Signal, SIGABRT, 0, Output::Terminal, true, false, 25, 80, true, true},
        {"SIGTERM while the terminal does not read", Action::StalledSignal, SIGTERM, 0, Output::Terminal,
         true, false, 25, 80, false},
        {"SIGHUP while the terminal does not read", Action::StalledSignal, SIGHUP, 0, Output::Terminal,
         true, false, 25, 80, false},
        {"SIGTERM while the kernel's buffer is full", Action::FloodedSignal, SIGTERM, 0, Output::Terminal, true,
         false, 25, 80, false},
        {"SIGTERM while a redraw waits for the terminal, which reads again soon", Action::PausedSignal,
         SIGTERM},
        {"non-blocking terminal, SIGQUIT while it pauses", Action::PausedSignal, SIGQUIT, 0, Output::Terminal,
         true, true},
        {"non-blocking terminal pausing for 1.5 s", Action::StalledThenKeys, 0, 0, Output::Terminal, true,
         true},
        {"non-blocking terminal, SIGTERM while it does not read", Action::StalledSignal, SIGTERM, 0,
         Output::Terminal, true, true, 25, 80, false},
        {"stop from outside and continue", Action::StopContinue},
        {"stop and continue, modifyOtherKeys", Action::StopContinue, 0, 0, Output::Terminal, false},
        {"three continues without a stop", Action::LoneContinues},
        {"window 65535 x 65535 from the start", Action::Keys, 0, 0, Output::Terminal, true, false, 65535,
         65535},
        {"window 10000 x 10000 from the start", Action::Keys, 0, 0, Output::Terminal, true, false, 10000,
         10000},
        {"window resized to 65535 x 65535", Action::HugeResize},
        {"standard output a pipe whose reader has gone", Action::Keys, SIGPIPE, 0, Output::ClosedPipe},
        {"standard output a pipe whose reader has gone, SIGPIPE ignored by the caller", Action::Keys, SIGPIPE,
         0, Output::ClosedPipe, true, false, 25, 80, true, false, true},
        {"standard output on a full disk", Action::Keys, 0, 0, Output::FullDisk},
    };
}

class Ending : public ::testing::TestWithParam<Case> {};

TEST_P(Ending, GivesTheTerminalBack) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    const Case& c = GetParam();
        Session s(c);
    s.start();
    if (HasFatalFailure()) return;
    s.answerStartQuestions();
    if (c.output == Output::Terminal) {
        ASSERT_TRUE(s.readUntil("Welcome")) << "no entry screen";
        ASSERT_TRUE(s.readUntil("Enter a value for a")) << "no first prompt";
    } else {
        s.drain(milliseconds(200));
    }

    bool reading = true;
    milliseconds limit(5000);
    switch (c.action) {
        case Action::Keys: s.typePass(); break;
        case Action::Signal: s.signal(c.signal); break;
        case Action::StalledSignal:
            s.stopReading();
            s.resize(30, 100);  // a redraw that cannot go out
            std::this_thread::sleep_for(milliseconds(300));
            s.signal(c.signal);
            reading = false;
            limit = milliseconds(2500);
            break;
        case Action::FloodedSignal:
            for (int i = 0; i < 400; ++i) {
                s.resize(i % 2 == 0 ? 30 : 25, i % 2 == 0 ? 100 : 80);
                std::this_thread::sleep_for(milliseconds(3));
            }
            s.signal(c.signal);
            reading = false;
            limit = milliseconds(2500);
            break;
        case Action::PausedSignal:
            s.stopReading();
            s.resize(30, 100);
            std::this_thread::sleep_for(milliseconds(300));
            s.signal(c.signal);
            std::this_thread::sleep_for(milliseconds(200));
            s.resumeReading();
            break;
        case Action::StalledThenKeys:
            s.stopReading();
            s.resize(30, 100);
            std::this_thread::sleep_for(milliseconds(1500));
            s.resumeReading();
            s.drain(milliseconds(200));
            s.typePass();
            break;
        case Action::StopContinue:
            s.signal(SIGTSTP);
            ASSERT_TRUE(s.waitForState('T')) << "not stopped";
            s.drain(milliseconds(100));
            s.signal(SIGCONT);
            ASSERT_TRUE(s.readUntil("Welcome")) << "no repaint after the stop";
            s.drain(milliseconds(100));
            s.typePass();
            break;
        case Action::LoneContinues:
            for (int i = 0; i < 3; ++i) {
                s.signal(SIGCONT);
                s.drain(milliseconds(100));
            }
            s.typePass();
            break;
        case Action::HugeResize:
            s.resize(65535, 65535);
            s.drain(milliseconds(300));
            s.typePass();
            break;
    }
    const auto started = Clock::now();
    const std::optional<int> status = s.end(limit, reading);
    ASSERT_TRUE(status.has_value()) << "still running " << limit.count() << " ms after the end began";
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    if (!reading) s.resumeReading();
    s.drain(milliseconds(100));

    if (c.fault && kAddressSanitizer) {
        EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
    } else if (c.signal != 0 && c.action != Action::StalledThenKeys) {
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << describe(*status);
    } else {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.exitCode) << describe(*status);
    }
    if (!reading) {
        EXPECT_LT(took.count(), 2000) << "the end waited for the terminal";
    }
    EXPECT_EQ(s.now(), s.before()) << "stty -g after the end";
    if (c.restoreSeen) {
        Modes modes;
        modes.feed(s.bytes());
        EXPECT_TRUE(modes.everBracketedPaste) << "the modes were never switched on";
        EXPECT_EQ(modes.leftOn(), "") << "left on at the end";
        if (c.kitty) {
            EXPECT_GE(modes.kittyPushes, 1);
        }
    }
    if (c.output == Output::FullDisk) {
        EXPECT_NE(s.bytes().find("cannot write standard output: No space left on device"), std::string::npos)
            << "the failing output is told on standard error";
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)) != 0) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, Ending, ::testing::ValuesIn(endingCases()), caseName);

// Batch runs (no terminal at all) whose standard output fails: a reader that has gone ends the
// run at once and quietly, as by SIGPIPE, also where the caller ignored SIGPIPE; a full disk is
// told on standard error, once.
struct BatchCase {
    const char* name;
    Output output;
    bool ignorePipeSignal = false;  // SIGPIPE ignored by whoever started the program
    int endSignal = 0;              // the expected end by signal; 0: exit code 0
    const char* told = "";          // what standard error must hold ("" : nothing at all)
};

TEST(Batch, FailingStandardOutput) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    const BatchCase cases[] = {
        {"reader gone", Output::ClosedPipe, false, SIGPIPE},
        {"reader gone, SIGPIPE ignored by the caller", Output::ClosedPipe, true, SIGPIPE},
        {"full disk", Output::FullDisk, false, 0, "rootfind: cannot write standard output: No space left on device\n"},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        int in[2];
        int err[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(err), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setsid();
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            for (int fd : {in[0], in[1], err[0], err[1]}) ::close(fd);
            if (c.output == Output::ClosedPipe) {
                int out[2];
                if (::pipe(out) != 0) ::_exit(101);
                ::dup2(out[1], STDOUT_FILENO);
                ::close(out[0]);
                ::close(out[1]);
            } else {
                const int full = ::open("/dev/full", O_WRONLY);
                if (full < 0) ::_exit(102);
                ::dup2(full, STDOUT_FILENO);
                ::close(full);
            }
            if (c.ignorePipeSignal) ::signal(SIGPIPE, SIG_IGN);
            const std::string command = "exec " + programUnderTest();
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(err[1]);
        const std::string input = "1\n-3\n2\nn\n";
        sent(::write(in[1], input.data(), input.size()));
        ::close(in[1]);
        std::string told;
        char buf[512];
        for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) told.append(buf, static_cast<std::size_t>(n));
        ::close(err[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.endSignal != 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endSignal) << describe(status);
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
        }
        EXPECT_EQ(told, c.told);
    }
}

}  // namespace
}  // namespace rootfind::platform::terminal
