// The batch policy over any byte stream: output held until the program reads or ends, input in
// blocks with the unread rest given back, a failed write told as a device fault.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MemoryStream.h"
#include "platform/StandardStreams.h"
#include "platform/StreamHost.h"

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
        const ReadResult first = streams.readByte();
        EXPECT_EQ(first.status, ReadResult::Status::Byte);
        EXPECT_EQ(first.byte, '1');
        EXPECT_EQ(out.written, "A? B? ");  // out in one write before the read
        EXPECT_EQ(out.events, std::vector<std::string>{"write 6"});
        for (int i = 0; i < 3; ++i) (void)streams.readByte();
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
    const ReadResult read = streams.readByte();
    EXPECT_EQ(read.status, ReadResult::Status::Fault);
    EXPECT_EQ(read.fault.error, DeviceError::ReadFault);
    const auto fault = streams.write(bytesOf("x"));
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->error, DeviceError::WriteFault);
    EXPECT_FALSE(streams.write(bytesOf("y")));  // told once
    // A block's worth of output is written at once, and its failure told at once.
    EXPECT_TRUE(streams.write(bytesOf(std::string(5000, 'z'))));
}

TEST(StandardStreams, NoHandlesAtAllIsAnEndedInput) {
    StandardStreams streams(nullptr, nullptr);
    EXPECT_EQ(streams.readByte().status, ReadResult::Status::End);
    EXPECT_EQ(streams.readByte().status, ReadResult::Status::End);
}

TEST(StreamHost, ABatchRunOverAnyStreamAnswersKeysWithEnter) {
    Journal in;
    Journal out;
    in.input = "7";
    StreamHost host(StartState{}, std::make_unique<MemoryStream>(in), std::make_unique<MemoryStream>(out));
    EXPECT_FALSE(host.keyWaiting());
    EXPECT_EQ(host.readKey(), (KeyCode{0x0D, 0x1C}));
    EXPECT_FALSE(host.writeStandardOutput(bytesOf("? ")));
    EXPECT_EQ(host.readStandardInput().byte, '7');
    EXPECT_EQ(out.written, "? ");
    EXPECT_EQ(host.readStandardInput().status, ReadResult::Status::End);
}

}  // namespace
}  // namespace rootfind::platform
