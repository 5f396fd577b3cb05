#pragma once
// BatchDevice: the device when there is no page to show and no keyboard to read (a batch run:
// neither standard handle is a console, or a terminal that cannot address the cursor). The page
// is kept in memory by the Pc and shown nowhere; there is no keyboard: a wait for a key is
// answered at once with Enter, so that a batch run never hangs. A pause writes the output out
// and sleeps.

#include <utility>

#include "platform/Device.h"
#include "platform/PcKeys.h"

namespace rootfind::platform {

class BatchDevice : public Device {
public:
    explicit BatchDevice(StartState start) : start_(std::move(start)) {}

    const StartState& startState() const override { return start_; }
    bool keyWaiting() override { return false; }
    KeyCode readKey() override { return kEnterKey; }
    void flushKeys() override {}
    void record(const Display& /*display*/) override {}
    void bell() override {}
    void setBreakChecking(bool on) override { start_.breakChecking = on; }
    bool breakChecking() const override { return start_.breakChecking; }
    void pause(std::chrono::milliseconds duration) override;

private:
    StartState start_;
};

}  // namespace rootfind::platform
