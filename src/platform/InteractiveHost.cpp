/*
 * Hands out keys and Ctrl-Breaks gathered by event calls, and shows the recorded frame before it
 * blocks for a key or a pause.
 */
#include "platform/InteractiveHost.h"

#include "platform/PcKeys.h"

namespace rootfind::platform {

bool InteractiveHost::keyWaiting() {
    // Taken first, so that input which came since the last call counts in the answer.
    takeEvents();
    return breaks_ > 0 || !keys_.empty();
}

KeyCode InteractiveHost::readKey() {
    present();
    for (;;) {
        // A break overtakes keys typed before it: with two keys and one break held, the break is
        // returned first.
        if (breaks_ > 0) {
            --breaks_;
            return kCtrlBreakKey;
        }
        if (!keys_.empty()) {
            const KeyCode key = keys_.front();
            keys_.pop_front();
            return key;
        }
        waitForEvents(std::nullopt);
    }
}

void InteractiveHost::flushKeys() {
    dropTypedInput();
    // Cleared after the drop, so that keys queued up to then go too.
    keys_.clear();
    breaks_ = 0;
}

void InteractiveHost::record(const Display& display) {
    frame_ = display;
    framePending_ = true;
}

void InteractiveHost::present() {
    writeOutHandles();
    presentFrame(lastFrame());
}

void InteractiveHost::pause(std::chrono::milliseconds duration) {
    present();
    const auto deadline = std::chrono::steady_clock::now() + duration;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        waitForEvents(left);
    }
}

}  // namespace rootfind::platform
