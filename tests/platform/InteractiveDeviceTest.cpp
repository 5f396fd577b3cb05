// The device every interactive host shares: the frame recorded and presented only when the
// program waits (redirected output written out first), the key queue with Ctrl-Break ahead of
// the keys, the flush, the pause to its deadline, and a queue that tells its hooks when it is
// full.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/InteractiveDevice.h"
#include "platform/PcKeys.h"
#include "platform/StandardHandles.h"

namespace rootfind::platform {
namespace {

using namespace std::chrono_literals;

// A host whose events are scripted: each wait delivers the next batch of keys (or breaks).
class ScriptedHost : public InteractiveDevice {
public:
    struct Batch {
        std::vector<KeyCode> keys;
        unsigned breaks = 0;
    };

    const StartState& startState() const override { return start_; }
    void bell() override {}
    void setBreakChecking(bool) override {}
    bool breakChecking() const override { return false; }

    std::deque<Batch> script;      // delivered one per wait
    std::deque<KeyCode> typed;     // delivered by takeEvents while the queue has room
    std::vector<std::string> log;  // what the hooks were asked, in order
    // Holds the limit of each bounded wait; a wait without a limit adds nothing.
    std::vector<std::chrono::milliseconds> waits;

    std::size_t room() const { return keyRoom(); }

private:
    // The cursor column serves as the frame's name in the log, so frames that a test must tell
    // apart need different columns. Null stands for no frame recorded yet.
    void presentFrame(const Display* frame) override {
        log.push_back(frame == nullptr ? "show none" : "show " + std::to_string(frame->cursorColumn));
    }
    // Stops when the queue has no room and leaves the remaining keys in typed, where a later take
    // can find them.
    void takeEvents() override {
        log.push_back("take");
        while (!typed.empty() && keyRoom() > 0) {
            typeKey(typed.front());
            typed.pop_front();
        }
    }
    // Delivers one batch and returns at once, even when the limit is longer, so a caller with a
    // deadline has to wait again. With the script used up, a bounded wait sleeps for its whole
    // limit.
    void waitForEvents(std::optional<std::chrono::milliseconds> upTo) override {
        log.push_back("wait");
        if (upTo) waits.push_back(*upTo);
        if (script.empty()) {
            // An unlimited wait with an empty script could never end; throwing fails the test
            // instead of hanging it.
            if (!upTo) throw std::runtime_error("waited with nothing to come");
            std::this_thread::sleep_for(*upTo);
            return;
        }
        const Batch batch = script.front();
        script.pop_front();
        // Keys go in before the breaks, so a Ctrl-Break that is read first got there by precedence
        // and not by arrival.
        for (const KeyCode k : batch.keys) typeKey(k);
        typeBreak(batch.breaks);
    }
    void dropTypedInput() override {
        log.push_back("drop");
        typed.clear();
    }

    StartState start_;
};

// Standard handles that tell the host's log when they are written out.
class LoggedHandles : public StandardHandles {
public:
    explicit LoggedHandles(std::vector<std::string>& log) : StandardHandles(true, false), log_(log) {}
    ReadResult read() override { return {}; }
    std::optional<DeviceFault> write(std::span<const std::uint8_t>) override { return {}; }
    std::optional<DeviceFault> flush() override {
        log_.push_back("flush");
        return {};
    }

private:
    // Refers to the host's own log, so flushes and frames fall into one sequence. The host must
    // outlive these handles.
    std::vector<std::string>& log_;
};

Display pageWithCursorAt(std::uint8_t column) {
    Display d;
    d.cursorColumn = column;
    return d;
}

constexpr KeyCode kA{'a', 0x1E};
constexpr KeyCode kB{'b', 0x30};

TEST(InteractiveDevice, TheLastFrameRecordedIsPresentedBeforeEveryWaitAndOnlyThen) {
    ScriptedHost host;
    host.record(pageWithCursorAt(1));
    host.record(pageWithCursorAt(2));
    EXPECT_FALSE(host.keyWaiting());
    EXPECT_EQ(host.log, (std::vector<std::string>{"take"})) << "looking for a key shows nothing";
    host.script.push_back({{kA}, 0});
    EXPECT_EQ(host.readKey(), kA);
    // The first frame was replaced before any wait came, so it never shows. The single "take" is
    // from keyWaiting: readKey found the queue empty and went straight to presenting and waiting.
    EXPECT_EQ(host.log, (std::vector<std::string>{"take", "show 2", "wait"}));
    host.log.clear();
    host.pause(1ms);
    // The frame is presented again although nothing new was recorded since the last wait.
    EXPECT_EQ(host.log.front(), "show 2");

    ScriptedHost fresh;
    fresh.script.push_back({{kA}, 0});
    (void)fresh.readKey();
    EXPECT_EQ(fresh.log.front(), "show none") << "nothing recorded yet";
}

TEST(InteractiveDevice, RedirectedOutputGoesOutBeforeThePageAtEveryWait) {
    ScriptedHost host;
    LoggedHandles handles(host.log);
    host.useHandles(&handles);
    host.record(pageWithCursorAt(3));
    (void)host.keyWaiting();
    host.script.push_back({{kA}, 0});
    (void)host.readKey();
    // The script is empty by now, so the one wait sleeps through the limit and the pause adds a
    // single flush, show and wait.
    host.pause(1ms);
    host.present();
    EXPECT_EQ(host.log, (std::vector<std::string>{"take", "flush", "show 3", "wait", "flush", "show 3", "wait",
                                                  "flush", "show 3"}))
        << "looking for a key writes nothing out; a key, a pause and a read of standard input do";
    // The handles were declared after the host and are destroyed first; without this the host
    // would be left holding a pointer to a dead object.
    host.useHandles(nullptr);
}

TEST(InteractiveDevice, CtrlBreakComesAheadOfTheKeysAndCountsEachBreak) {
    ScriptedHost host;
    host.script.push_back({{kA, kB}, 2});
    EXPECT_EQ(host.readKey(), kCtrlBreakKey);
    EXPECT_EQ(host.readKey(), kCtrlBreakKey);
    EXPECT_EQ(host.readKey(), kA);
    EXPECT_EQ(host.readKey(), kB);
}

TEST(InteractiveDevice, TheFlushDropsQueuedKeysBreaksAndWhatIsStillTyped) {
    ScriptedHost host;
    host.script.push_back({{}, 3});
    host.script.push_back({{kB}, 0});
    EXPECT_EQ(host.readKey(), kCtrlBreakKey);  // two breaks left
    host.typed = {kA, kB};
    EXPECT_TRUE(host.keyWaiting());  // both queued
    host.typed = {kA};               // and one more typed, not yet taken
    // Input is pending in three places: two breaks, two queued keys and one key still with the
    // host. The flush has to clear them all, as a leftover break would come out of the next
    // readKey ahead of kB.
    host.flushKeys();
    EXPECT_EQ(host.log.back(), "drop");
    EXPECT_FALSE(host.keyWaiting());
    EXPECT_EQ(host.readKey(), kB) << "only what comes after the flush";
}

TEST(InteractiveDevice, APauseRunsToItsDeadlineWhateverComes) {
    ScriptedHost host;
    // Each batch ends one wait early, so the pause must go back to waiting five times before the
    // time is up.
    for (int i = 0; i < 5; ++i) host.script.push_back({{kA}, 1});
    const auto start = std::chrono::steady_clock::now();
    host.pause(40ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    ASSERT_GE(host.waits.size(), 6U) << "five events, then the rest of the time";
    EXPECT_LE(host.waits.front(), 40ms);
    // Each limit is the time left to one fixed deadline, so it can't grow; equal limits are fine,
    // since the scripted events arrive almost at once.
    for (std::size_t i = 1; i < host.waits.size(); ++i) EXPECT_LE(host.waits[i], host.waits[i - 1]);
    EXPECT_TRUE(host.keyWaiting()) << "what came during the pause is kept";
}

TEST(InteractiveDevice, TheQueueHoldsAKeyboardBufferAndTellsTheHostWhenFull) {
    ScriptedHost host;
    // More keys than the queue holds, alternating so that a lost or repeated key breaks the
    // pattern.
    for (int i = 0; i < 40; ++i) host.typed.push_back(i % 2 == 0 ? kA : kB);
    EXPECT_TRUE(host.keyWaiting());
    EXPECT_EQ(host.room(), 0U);
    EXPECT_EQ(host.typed.size(), 40U - InteractiveDevice::kKeyBufferSize) << "the rest stays with the host";
    // keyWaiting gives the host the chance to hand over more of typed. readKey alone would wait
    // once the queue ran dry, and with no script that wait throws.
    for (int i = 0; i < 40; ++i) {
        (void)host.keyWaiting();
        EXPECT_EQ(host.readKey(), i % 2 == 0 ? kA : kB) << i;
    }
    EXPECT_EQ(host.room(), InteractiveDevice::kKeyBufferSize);
}

}  // namespace
}  // namespace rootfind::platform
