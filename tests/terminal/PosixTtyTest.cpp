// The terminal device's waits: input that waits ends an ordinary wait at once, but not the
// wait for a signal (used while the key queue is full), which ends on a signal or its time; the
// wait beside a redirected stream tells the terminal's events before the stream's.

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "platform/terminal/PosixTty.h"
#include "platform/terminal/Signals.h"

namespace rootfind::platform::terminal {
namespace {

using namespace std::chrono_literals;

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

TEST(PosixTty, TheWaitForASignalLeavesWaitingInputAlone) {
    Pipe pipe;
    ASSERT_EQ(::write(pipe.fds[1], "abc", 3), 3);
    PosixTty tty(pipe.fds[0], pipe.fds[1]);
    EXPECT_EQ(tty.wait(0ms), Tty::Wait::Input);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tty.waitForSignal(30ms), Tty::Wait::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms) << "no early return for the input";

    signals::install();
    ::raise(SIGWINCH);
    EXPECT_EQ(tty.waitForSignal(std::nullopt), Tty::Wait::Signal);
    EXPECT_TRUE(tty.takeSignalEvents().resized);
    signals::uninstall();

    std::uint8_t buffer[8] = {};
    EXPECT_EQ(tty.read(buffer), std::optional<std::size_t>(3)) << "the input is still there";
}

TEST(PosixTty, TheWaitBesideAStreamTellsTheTerminalFirst) {
    Pipe terminal;
    Pipe stream;
    PosixTty tty(terminal.fds[0], terminal.fds[1]);
    EXPECT_EQ(tty.waitBeside(stream.fds[0], POLLIN, true, 20ms), Tty::Wait::Timeout);
    EXPECT_EQ(tty.waitBeside(stream.fds[1], POLLOUT, true, 20ms), Tty::Wait::Stream);
    ASSERT_EQ(::write(stream.fds[1], "s", 1), 1);
    EXPECT_EQ(tty.waitBeside(stream.fds[0], POLLIN, true, 0ms), Tty::Wait::Stream);
    ASSERT_EQ(::write(terminal.fds[1], "k", 1), 1);
    EXPECT_EQ(tty.waitBeside(stream.fds[0], POLLIN, true, 0ms), Tty::Wait::Input);
    EXPECT_EQ(tty.waitBeside(stream.fds[0], POLLIN, false, 0ms), Tty::Wait::Stream) << "keys not wanted";

    signals::install();
    ::raise(SIGWINCH);
    EXPECT_EQ(tty.waitBeside(stream.fds[0], POLLIN, true, std::nullopt), Tty::Wait::Signal);
    EXPECT_TRUE(tty.takeSignalEvents().resized);
    signals::uninstall();
}

}  // namespace
}  // namespace rootfind::platform::terminal
