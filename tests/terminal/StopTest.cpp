// A stop from outside (SIGTSTP) gives the terminal back as found, and SIGCONT takes it over
// again and repaints. The program runs as a job-control shell runs a job: in a process group
// of its own, in the foreground of a pseudo-terminal's session whose leader waits for it.
// (Outside job control, in an orphaned process group, the system discards the stop.)

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "platform/MakeHost.h"
#include "platform/Pc.h"
#include "PseudoTerminal.h"

namespace rootfind::platform::terminal {
namespace {

// The bytes this test writes feed a pipe or a pseudo-terminal; a short write shows up as a
// failed wait further on, so the count itself is not needed.
void sent(ssize_t count) { static_cast<void>(count); }

using std::chrono::milliseconds;

using test::cookedMode;
using test::stateOf;

// Reads the master until needle has come; what was read in all.
bool readUntil(int master, const std::string& needle, std::string& got, milliseconds limit = milliseconds(3000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (got.find(needle) == std::string::npos) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return false;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}


bool waitForState(pid_t pid, char state) {
    for (int i = 0; i < 200; ++i) {
        if (stateOf(pid) == state) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

// The job: a page with one cell, keys read until q.
[[noreturn]] void runJob() {
    ::setpgid(0, 0);
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::signal(SIGTTOU, SIG_DFL);
    {
        Pc pc(makeHost());
        pc.scrollUp(0, 0x21, Region{0, 0, 23, 79});
        pc.display().at(4, 9) = Cell{'S', 0x21};
        pc.setCursorShape(CursorShape{7, 7});
        while (pc.readKey().character != 'q') {
        }
    }
    ::_exit(0);
}

TEST(StopFromOutside, GivesTheTerminalBackAndTakesItOverAgain) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    int pidPipe[2];
    ASSERT_EQ(::pipe(pidPipe), 0);
    int master = -1;
    termios cooked = cookedMode();
    winsize size{25, 80, 0, 0};
    const pid_t leader = ::forkpty(&master, nullptr, &cooked, &size);
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        const pid_t job = ::fork();
        if (job == 0) runJob();
        sent(::write(pidPipe[1], &job, sizeof job));
        int status = 0;
        ::waitpid(job, &status, 0);  // through stops, to the end
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100);
    }
    pid_t job = -1;
    ASSERT_EQ(::read(pidPipe[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
    ::close(pidPipe[0]);
    ::close(pidPipe[1]);
    const auto cleanUp = [&] {
        ::kill(job, SIGKILL);
        ::kill(leader, SIGKILL);
        ::waitpid(leader, nullptr, 0);
        ::close(master);
    };

    std::string got;
    ASSERT_TRUE(readUntil(master, "\x1b[c", got)) << "no start questions";
    sent(::write(master, "\x1b[5;1R\x1b[?62;22c", 16));
    got.clear();
    ASSERT_TRUE(readUntil(master, "S", got)) << "no page";

    ::kill(job, SIGTSTP);
    ASSERT_TRUE(waitForState(job, 'T')) << "not stopped";
    termios stopped{};
    ASSERT_EQ(::tcgetattr(master, &stopped), 0);
    EXPECT_EQ(stopped.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), cooked.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(stopped.c_iflag & (ICRNL | IXON), cooked.c_iflag & (ICRNL | IXON));
    got.clear();
    EXPECT_TRUE(readUntil(master, "\x1b[?2004l", got, milliseconds(1000))) << "bracketed paste off";

    ::kill(job, SIGCONT);
    got.clear();
    EXPECT_TRUE(readUntil(master, "S", got)) << "repainted after the stop";
    EXPECT_NE(got.find("\x1b[?2004h"), std::string::npos) << "bracketed paste on again";
    termios running{};
    ASSERT_EQ(::tcgetattr(master, &running), 0);
    EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG), 0U) << "raw again";

    sent(::write(master, "q", 1));
    int status = 0;
    for (int i = 0; i < 300 && ::waitpid(leader, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!WIFEXITED(status)) cleanUp();
    else ::close(master);
}

}  // namespace
}  // namespace rootfind::platform::terminal
