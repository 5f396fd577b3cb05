// The terminal device's waits: input that waits ends an ordinary wait at once, but not the
// wait for a signal (used while the key queue is full), which ends on a signal or its time.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rootfind::platform::terminal
