// Runs without a terminal: the batch device beside the standard streams over descriptors,
// standard input read in blocks and given back where it was not used, standard output buffered
// and flushed before every read and at the end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/MakeHost.h"
#include "platform/BatchDevice.h"
#include "platform/StandardStreams.h"
#include "platform/terminal/PosixStream.h"

namespace rootfind::platform::terminal {
namespace {

// A pipe whose ends are closed with the fixture.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        for (int fd : {read, write}) {
            if (fd >= 0) ::close(fd);
        }
    }
    std::string drain() const {
        ::fcntl(read, F_SETFL, O_NONBLOCK);
        std::string s;
        char buf[256];
        ssize_t n;
        while ((n = ::read(read, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
        return s;
    }
};

std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A watched stream waits through its watch and never blocks in a call: a read cut short by
// Break gives 03h and the input is still there after it; a write cut short keeps the rest, which
// goes out first with the next write, and with drain at the end.
class ScriptedWatch : public StreamWatch {
public:
    int breaks = 0;  // waits to be cut short before the descriptor is waited for
    int asked = 0;
    Wait awaitReady(int /*descriptor*/, short /*events*/) override {
        ++asked;
        if (breaks > 0) {
            --breaks;
            return Wait::Break;
        }
        return Wait::Ready;
    }
};

TEST(PosixStream, AWatchedReadCutShortByBreakGivesCtrlC) {
    Pipe pipe;
    ASSERT_EQ(::write(pipe.write, "42", 2), 2);
    ScriptedWatch watch;
    watch.breaks = 1;
    PosixStream input(pipe.read, &watch);
    std::uint8_t buffer[16] = {};
    auto read = input.read(buffer);
    EXPECT_EQ(read.count, 1U);
    EXPECT_EQ(buffer[0], kBreakByte);
    read = input.read(buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), read.count), "42");
}

TEST(PosixStream, AWatchedWriteCutShortByBreakKeepsTheRestInOrder) {
    Pipe pipe;
    ScriptedWatch watch;
    PosixStream output(pipe.write, &watch);
    watch.breaks = 1;
    EXPECT_TRUE(output.write(bytes("first ")));
    EXPECT_EQ(output.held(), 6U);
    EXPECT_EQ(pipe.drain(), "");
    EXPECT_TRUE(output.write(bytes("second ")));
    EXPECT_EQ(pipe.drain(), "first second ");
    watch.breaks = 1;
    EXPECT_TRUE(output.write(bytes("third")));
    output.drain();
    EXPECT_EQ(output.held(), 0U);
    EXPECT_EQ(pipe.drain(), "third") << "drain writes without the watch";
}

TEST(BatchStreams, OutputIsFlushedBeforeEveryReadAndAtTheEnd) {
    Pipe in;
    Pipe out;
    ASSERT_EQ(::write(in.write, "1\r", 2), 2);
    StandardStreams streams(posixStream(in.read), posixStream(out.write));
    EXPECT_EQ(streams.write(bytes("Enter a value for a = ")), std::nullopt);
    EXPECT_EQ(out.drain(), "") << "buffered";
    EXPECT_EQ(streams.read().byte, '1');
    EXPECT_EQ(out.drain(), "Enter a value for a = ");
    (void)streams.write(bytes("X =  2 or  1 \r\n"));
    streams.finish();
    EXPECT_EQ(out.drain(), "X =  2 or  1 \r\n");
}

TEST(BatchStreams, EndOfInputAndNoInputAtAll) {
    Pipe in;
    Pipe out;
    ::close(in.write);
    in.write = -1;
    StandardStreams streams(posixStream(in.read), posixStream(out.write));
    EXPECT_EQ(streams.read().status, ReadResult::Status::End);
    StandardStreams none(posixStream(-1), posixStream(out.write));
    EXPECT_EQ(none.read().status, ReadResult::Status::End);
}

TEST(BatchStreams, UnreadRestOfASeekableInputIsGivenBack) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int fd = ::fileno(file);
    ASSERT_EQ(::write(fd, "1\r-3\r2\rn\rrest of the input\n", 27), 27);
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    Pipe out;
    {
        StandardStreams streams(posixStream(fd), posixStream(out.write));
        for (int i = 0; i < 9; ++i) (void)streams.read();  // up to "n\r"
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 9);
    std::fclose(file);
}

TEST(BatchStreams, NoKeyboardAWaitForAKeyNeverHangs) {
    BatchDevice device{StartState{}};
    EXPECT_FALSE(device.keyWaiting());
    EXPECT_EQ(device.readKey(), (KeyCode{0x0D, 0x1C}));
    const StandardStreams handles(posixStream(-1), posixStream(-1));
    EXPECT_FALSE(handles.isConsole(Handle::StandardInput));
    EXPECT_FALSE(handles.isConsole(Handle::StandardOutput));
}

// makeHost in a child with pipes for standard input and output and no controlling terminal,
// as in CI: the batch device, both handles redirected.
TEST(MakeHost, NoTerminalAtAllGivesTheBatchDevice) {
#ifdef ROOTFIND_EMULATED
    GTEST_SKIP() << "fork under user-mode emulation";
#endif
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        int fds[2];
        if (::pipe(fds) != 0) ::_exit(2);
        ::dup2(fds[0], STDIN_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        const auto host = makeHost();
        const bool batch = dynamic_cast<BatchDevice*>(host.device.get()) != nullptr &&
                           !host.handles->isConsole(Handle::StandardInput) &&
                           !host.handles->isConsole(Handle::StandardOutput);
        ::_exit(batch ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace rootfind::platform::terminal
