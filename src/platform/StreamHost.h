#pragma once
// StreamHost: the host when there is no page to show and no keyboard to read (a batch run:
// neither standard handle is a console). The page is kept in memory; standard input and
// output are the process's own, through StandardStreams. There is no keyboard: a wait for a
// key is answered at once with Enter, so that a batch run never hangs.

#include <memory>

#include "platform/ByteStream.h"
#include "platform/Host.h"
#include "platform/PcKeys.h"
#include "platform/StandardStreams.h"

namespace rootfind::platform {

class StreamHost : public Host {
public:
    StreamHost(StartState start, std::unique_ptr<ByteStream> input, std::unique_ptr<ByteStream> output,
               bool inputIsConsole = false, bool outputIsConsole = false);

    // Flushes the output and gives the unread input back.
    void finish() { streams_.finish(); }

    const StartState& startState() const override { return start_; }
    bool keyWaiting() override { return false; }
    KeyCode readKey() override { return kEnterKey; }
    void flushKeys() override {}
    ReadResult readStandardInput() override { return streams_.readByte(); }
    std::optional<DeviceFault> writeStandardOutput(std::span<const std::uint8_t> bytes) override {
        return streams_.write(bytes);
    }
    void present(const Display& /*display*/) override {}
    void bell() override {}
    void setBreakChecking(bool on) override { start_.breakChecking = on; }
    bool breakChecking() const override { return start_.breakChecking; }
    void pause(std::chrono::milliseconds duration) override;

private:
    StartState start_;
    StandardStreams streams_;
};

}  // namespace rootfind::platform
