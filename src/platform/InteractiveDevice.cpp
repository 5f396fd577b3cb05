/*
 * Builds key reads, polls and timed pauses on a host's event hooks: the hooks fill the key queue
 * and break count, and readKey drains them, breaks first.
 */
#include "platform/InteractiveDevice.h"

#include "platform/PcKeys.h"

namespace rootfind::platform {

bool InteractiveDevice::keyWaiting() {
    takeEvents();
    return breaks_ > 0 || !keys_.empty();
}

KeyCode InteractiveDevice::readKey() {
    present();
    for (;;) {
        if (breaks_ > 0) {
            --breaks_;
            return kCtrlBreakKey;
        }
        if (!keys_.empty()) {
            const KeyCode key = keys_.front();
            keys_.pop_front();
            return key;
        }
        // A resize can end the wait without a key, so both sources are checked again.
        waitForEvents(std::nullopt);
    }
}

void InteractiveDevice::flushKeys() {
    dropTypedInput();
    keys_.clear();
    breaks_ = 0;
}

void InteractiveDevice::record(const Display& display) {
    frame_ = display;
    framePending_ = true;
}

void InteractiveDevice::present() {
    writeOutHandles();
    presentFrame(lastFrame());
}

void InteractiveDevice::pause(std::chrono::milliseconds duration) {
    present();
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        // Rounded up, so 0.3 ms left gives a 1 ms wait; rounding down would give 0 and end the
        // pause early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        waitForEvents(left);
    }
}

}  // namespace rootfind::platform
