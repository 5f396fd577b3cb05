#pragma once
// HeadlessHost: a host with everything in memory, the device with its standard handles beside
// it (handles()). Tests script the keyboard and standard input and read back standard output,
// beeps and the page; the handles write and read at once, unbuffered, and fail when a test
// says so.

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/StandardHandles.h"

namespace rootfind::platform {

// Thrown when a test's scripted keyboard runs out while the program waits for a key.
struct KeyboardScriptEnded : std::runtime_error {
    KeyboardScriptEnded() : std::runtime_error("the scripted keyboard ran out of keys") {}
};

class HeadlessHost : public Device {
public:
    HeadlessHost() = default;
    explicit HeadlessHost(StartState start) : start_(std::move(start)) {}

    // The standard handles, for the Pc beside the device: Pc pc(host, host.handles()).
    StandardHandles& handles() { return handles_; }

    // --- Set-up by tests ---
    StartState& start() { return start_; }
    void setRedirected(Handle handle, bool redirected) { handles_.setRedirected(handle, redirected); }
    // Keys typed together: all of them are waiting while the first is handled.
    void typeKeys(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) keys_.push_back(Key{k, false});
    }
    void typeKey(KeyCode key) { keys_.push_back(Key{key, false}); }
    // Typed characters as the firmware gives them for plain keys (scan code 0 here).
    void typeText(std::string_view text) {
        for (char ch : text) keys_.push_back(Key{KeyCode{static_cast<std::uint8_t>(ch), 0}, false});
    }
    // A pause in the typing: no key is waiting until the program asks for the next one.
    void typingPause() { keys_.push_back(Key{{}, true}); }
    void feedStandardInput(std::string_view bytes) {
        handles_.input.insert(handles_.input.end(), bytes.begin(), bytes.end());
    }
    // Called with the page each time it is recorded (before every wait): tests look at the
    // screen the user would see at that moment.
    void onRecord(std::function<void(const Display&)> observer) { observer_ = std::move(observer); }
    // The next read of standard input (or write of standard output) fails with this fault.
    void failNextRead(DeviceFault fault) { handles_.readFault = fault; }
    void failNextWrite(DeviceFault fault) { handles_.writeFault = fault; }

    // --- Observations ---
    const std::vector<std::uint8_t>& standardOutput() const { return handles_.output; }
    std::string_view standardOutputText() const {
        return {reinterpret_cast<const char*>(handles_.output.data()), handles_.output.size()};
    }
    int bells() const { return bells_; }
    std::size_t keysLeft() const;
    std::size_t inputLeft() const { return handles_.input.size(); }

    // --- Device ---
    const StartState& startState() const override { return start_; }
    bool keyWaiting() override;
    KeyCode readKey() override;
    void flushKeys() override;
    void record(const Display& display) override {
        if (observer_) observer_(display);
    }
    void bell() override { ++bells_; }
    void setBreakChecking(bool on) override { start_.breakChecking = on; }
    bool breakChecking() const override { return start_.breakChecking; }
    void pause(std::chrono::milliseconds /*duration*/) override {}

private:
    struct Key {
        KeyCode code;
        bool pause;
    };

    // Both handles the console until a test redirects one.
    struct Handles : StandardHandles {
        Handles() : StandardHandles(true, true) {}
        void setRedirected(Handle handle, bool redirected) { setConsole(handle, !redirected); }
        ReadResult read() override;
        std::optional<DeviceFault> write(std::span<const std::uint8_t> bytes) override;

        std::deque<std::uint8_t> input;
        std::vector<std::uint8_t> output;
        std::optional<DeviceFault> readFault;
        std::optional<DeviceFault> writeFault;
    };

    StartState start_{};
    std::deque<Key> keys_;
    Handles handles_;
    int bells_ = 0;
    std::function<void(const Display&)> observer_;
};

}  // namespace rootfind::platform
