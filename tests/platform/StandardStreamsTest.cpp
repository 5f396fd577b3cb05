// The batch policy over any byte stream: output held until the program reads or ends, input in
// blocks with the unread rest given back, a failed write told as a device fault.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MemoryStream.h"
#include "platform/StandardStreams.h"
#include "platform/BatchDevice.h"
#include "platform/Pc.h"

namespace rootfind::platform {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(StandardStreams, OutputWaitsForAReadAndTheUnreadInputIsGivenBack) {
    Journal in;
    Journal out;
    in.input = "12\r\n34\r\n";
    {
        StandardStreams streams(std::make_unique<MemoryStream>(in), std::make_unique<MemoryStream>(out));
        EXPECT_FALSE(streams.write(bytesOf("A? ")));
        EXPECT_FALSE(streams.write(bytesOf("B? ")));
        EXPECT_TRUE(out.events.empty());  // held: nobody waits for it yet
        const ReadResult first = streams.read();
        EXPECT_EQ(first.status, ReadResult::Status::Byte);
        EXPECT_EQ(first.byte, '1');
        EXPECT_EQ(out.written, "A? B? ");  // out in one write before the read
        EXPECT_EQ(out.events, std::vector<std::string>{"write 6"});
        for (int i = 0; i < 3; ++i) (void)streams.read();
        EXPECT_EQ(in.events, std::vector<std::string>{"read"});  // one block
    }
    // Four of the eight bytes were used: the other four go back for the next reader.
    EXPECT_EQ(in.events.back(), "give back 4");
    EXPECT_EQ(in.position, 4U);
}

TEST(StandardStreams, AFailedWriteIsAWriteFaultAndAFailedReadAReadFault) {
    Journal in;
    Journal out;
    in.failReads = true;
    out.failWrites = true;
    StandardStreams streams(std::make_unique<MemoryStream>(in), std::make_unique<MemoryStream>(out));
    EXPECT_FALSE(streams.write(bytesOf("held")));
    // The read flushes first; the write's fault is told by the next write, not by the read.
    const ReadResult read = streams.read();
    EXPECT_EQ(read.status, ReadResult::Status::Fault);
    EXPECT_EQ(read.fault.error, DeviceError::ReadFault);
    const auto fault = streams.write(bytesOf("x"));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->error, DeviceError::WriteFault);
    EXPECT_FALSE(streams.write(bytesOf("y")));  // told once
    // A block's worth of output is written at once, and its failure told at once.
    EXPECT_TRUE(streams.write(bytesOf(std::string(5000, 'z'))));
}

TEST(StandardStreams, AFinishFromInsideTheOutputsWaitWritesNothingTwice) {
    Journal in;
    Journal out;
    StandardStreams streams(std::make_unique<MemoryStream>(in), std::make_unique<MemoryStream>(out));
    // The process ends while the output waits for its reader (a terminal gone): the block being
    // written is the stream's already.
    out.duringWrite = [&] { streams.finish(); };
    EXPECT_FALSE(streams.write(bytesOf("prompt? ")));
    EXPECT_FALSE(streams.flush());
    EXPECT_EQ(out.written, "prompt? ");
    EXPECT_EQ(out.events, (std::vector<std::string>{"write 8", "drain"}));
    streams.finish();
    EXPECT_EQ(out.written, "prompt? ");
}

TEST(StandardStreams, TheyTellWhichHandleIsTheConsole) {
    const StandardStreams none(nullptr, nullptr);
    EXPECT_FALSE(none.isConsole(Handle::StandardInput));
    EXPECT_FALSE(none.isConsole(Handle::StandardOutput));
    const StandardStreams output(nullptr, nullptr, ConsoleHandles{false, true});
    EXPECT_FALSE(output.isConsole(Handle::StandardInput));
    EXPECT_TRUE(output.isConsole(Handle::StandardOutput));
}

TEST(StandardStreams, NoHandlesAtAllIsAnEndedInput) {
    StandardStreams streams(nullptr, nullptr);
    EXPECT_EQ(streams.read().status, ReadResult::Status::End);
    EXPECT_EQ(streams.read().status, ReadResult::Status::End);
}

TEST(BatchDevice, ABatchRunOverAnyStreamAnswersKeysWithEnter) {
    Journal in;
    Journal out;
    in.input = "7";
    {
        Pc pc(Host{std::make_unique<BatchDevice>(StartState{}),
                   std::make_unique<StandardStreams>(std::make_unique<MemoryStream>(in),
                                                     std::make_unique<MemoryStream>(out))});
        EXPECT_TRUE(pc.redirected(Handle::StandardInput));
        EXPECT_FALSE(pc.keyWaiting());
        EXPECT_EQ(pc.readKey(), (KeyCode{0x0D, 0x1C}));
        EXPECT_FALSE(pc.writeStandardOutput(bytesOf("? ")));
        EXPECT_TRUE(out.events.empty()) << "a key wait that never waits writes nothing out";
        EXPECT_EQ(pc.readStandardInput().byte, '7');
        EXPECT_EQ(out.written, "? ");
        EXPECT_FALSE(pc.writeStandardOutput(bytesOf("!")));
        pc.pause(std::chrono::milliseconds(0));
        EXPECT_EQ(out.written, "? !") << "a pause writes the output out";
        EXPECT_FALSE(pc.writeStandardOutput(bytesOf("end")));
        EXPECT_EQ(pc.readStandardInput().status, ReadResult::Status::End);
        EXPECT_FALSE(pc.writeStandardOutput(bytesOf(".")));
    }
    EXPECT_EQ(out.written, "? !end.") << "the Pc's end writes out the rest";
    EXPECT_EQ(out.events.back(), "drain");
}

}  // namespace
}  // namespace rootfind::platform
