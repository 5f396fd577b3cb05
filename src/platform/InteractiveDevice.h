#pragma once
// InteractiveDevice: the device that every host for people shares, whatever shows the page and
// delivers the keys. The page is only recorded, and presented when the program waits (a key, a
// pause, standard input) or ends, so that the cursor switched off and on around a key's
// processing never reaches the screen; what the program wrote to redirected output goes out
// first. Keys wait in a queue of the keyboard buffer's size, Ctrl-Break beside them as a count;
// "is a key waiting" never waits; the pause runs to its deadline whatever comes meanwhile.
//
// A host fills in the hooks: presentFrame (the frame reaching the person), takeEvents (what
// came, without waiting), waitForEvents (the one place that blocks, up to a time) and
// dropTypedInput (the keyboard flush), plus Device::scrolled as the scroll hint where it can
// scroll. Its events reach the queue through typeKey and typeBreak. A host reads no more of its
// input than keyRoom allows: while the queue is full the rest waits where it is (in the
// terminal's buffer, the console's input queue), so a flood or a huge paste costs no memory
// here and loses nothing.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

#include "platform/Device.h"

namespace rootfind::platform {

class InteractiveDevice : public Device {
public:
    // The PC's keyboard buffer holds fifteen keys.
    static constexpr std::size_t kKeyBufferSize = 15;

    bool keyWaiting() override;
    KeyCode readKey() override;
    void flushKeys() override;
    void record(const Display& display) override;
    // The frame last recorded reaches the person, redirected output written out first: before
    // every wait, and after a redraw.
    void present() override;
    void pause(std::chrono::milliseconds duration) override;

protected:
    // Presents the frame last recorded (null before the first) and whatever else of the
    // device must be out before the program waits.
    virtual void presentFrame(const Display* frame) = 0;
    // Takes what has come (keys, Ctrl-Break, a resize) without waiting.
    virtual void takeEvents() = 0;
    // Waits until something comes or upTo passes (none: no limit), and takes it.
    virtual void waitForEvents(std::optional<std::chrono::milliseconds> upTo) = 0;
    // The keyboard flush: input typed and not yet made into keys is dropped, all of it.
    virtual void dropTypedInput() = 0;

    void typeKey(KeyCode key) { keys_.push_back(key); }
    void typeBreak(unsigned count = 1) { breaks_ += count; }
    // How many more keys the queue takes before it is full.
    std::size_t keyRoom() const { return keys_.size() < kKeyBufferSize ? kKeyBufferSize - keys_.size() : 0; }

    const Display* lastFrame() const { return framePending_ ? &frame_ : nullptr; }

private:
    Display frame_;
    bool framePending_ = false;
    std::deque<KeyCode> keys_;
    unsigned breaks_ = 0;
};

}  // namespace rootfind::platform
