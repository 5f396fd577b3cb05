#include "platform/StandardStreams.h"

#include <utility>

namespace rootfind::platform {
namespace {

constexpr std::size_t kOutputBlock = 4096;

}  // namespace

StandardStreams::StandardStreams(std::unique_ptr<ByteStream> input, std::unique_ptr<ByteStream> output,
                                 ConsoleHandles console)
    : StandardHandles(console.input, console.output), input_(std::move(input)), output_(std::move(output)) {}

ReadResult StandardStreams::read() {
    if (inPos_ == inLength_ && !inEnded_) {
        // About to wait for input: what the program wrote goes out first, so that a program at
        // the other end of a pipe sees the prompt it is to answer. A failed write is told by
        // the next write; the read goes on.
        static_cast<void>(flush());
        const ByteStream::Read read = input_ != nullptr ? input_->read(in_) : ByteStream::Read{};
        if (read.fault) {
            return ReadResult{ReadResult::Status::Fault, 0, DeviceFault{DeviceError::ReadFault, false}};
        }
        inPos_ = 0;
        inLength_ = read.count;
        inEnded_ = read.count == 0;
    }
    if (inPos_ == inLength_) return ReadResult{ReadResult::Status::End, 0, {}};
    return ReadResult{ReadResult::Status::Byte, in_[inPos_++], {}};
}

std::optional<DeviceFault> StandardStreams::write(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    if (out_.size() >= kOutputBlock) {
        if (auto fault = flush()) return fault;
    }
    if (outFault_) {
        const DeviceFault fault = *outFault_;
        outFault_.reset();
        return fault;
    }
    return std::nullopt;
}

std::optional<DeviceFault> StandardStreams::flush() {
    if (out_.empty()) return std::nullopt;
    // The block leaves out_ before the stream has it, so that a finish from inside the
    // stream's wait (or a write that ends in an exception) does not write it twice.
    std::vector<std::uint8_t> block;
    block.swap(out_);
    const bool written = output_ != nullptr && output_->write(block);
    if (out_.empty()) {  // the buffer's room kept for the next block
        block.clear();
        out_.swap(block);
    }
    if (written) return std::nullopt;
    outFault_ = DeviceFault{DeviceError::WriteFault, false};
    return outFault_;
}

void StandardStreams::finish() {
    (void)flush();
    if (output_ != nullptr) output_->drain();
    if (inLength_ > inPos_) {
        if (input_ != nullptr) input_->giveBack(inLength_ - inPos_);
        inPos_ = inLength_;
    }
}

}  // namespace rootfind::platform
