#pragma once
// A page that stands in for the browser's, for the web host's tests under Node.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/web/Page.h"

namespace rootfind::platform::web {

// A page whose keys are scripted: it holds `keys`; each wait that finds none delivers the
// next batch of `arrivals` (a wait with a limit and no batch left runs out its time), and
// the batches of `afterFlush` join the arrivals at the flush numbered `afterFlushes`.
class FakePage : public Page {
public:
    struct Shown {
        PageCells cells;
        PageCursor cursor;
    };

    std::deque<std::uint16_t> keys;
    std::deque<std::vector<std::uint16_t>> arrivals;
    std::deque<std::vector<std::uint16_t>> afterFlush;
    std::size_t afterFlushes = 1;
    // Batches come only at a wait without a limit (the program has asked for a key and waits
    // for it); a wait with a limit then runs out its time.
    bool arrivalsOnlyWhenAsked = false;
    std::vector<std::string> log;
    std::vector<Shown> shown;

    void present(const PageCells& cells, const PageCursor& cursor) override {
        log.emplace_back("present");
        shown.push_back({cells, cursor});
    }
    std::optional<std::uint16_t> readKey() override {
        if (keys.empty()) return std::nullopt;
        const std::uint16_t key = keys.front();
        keys.pop_front();
        return key;
    }
    bool waitForKey(std::optional<int> upTo) override {
        log.push_back(upTo ? "wait " + std::to_string(*upTo) : "wait");
        if (!keys.empty()) return true;
        if (!arrivals.empty() && !(upTo && arrivalsOnlyWhenAsked)) {
            keys.insert(keys.end(), arrivals.front().begin(), arrivals.front().end());
            arrivals.pop_front();
            return true;
        }
        if (!upTo) throw std::runtime_error("the program waits for a key that never comes");
        std::this_thread::sleep_for(std::chrono::milliseconds(*upTo));
        return false;
    }
    void sleep(int milliseconds) override {
        log.push_back("sleep " + std::to_string(milliseconds));
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    void flushKeys() override {
        log.emplace_back("flush");
        keys.clear();
        if (count("flush") != afterFlushes) return;
        arrivals.insert(arrivals.end(), afterFlush.begin(), afterFlush.end());
        afterFlush.clear();
    }
    void bell() override { log.emplace_back("bell"); }

    std::size_t count(std::string_view prefix) const {
        std::size_t n = 0;
        for (const std::string& entry : log) n += entry.starts_with(prefix) ? 1 : 0;
        return n;
    }
};

}  // namespace rootfind::platform::web
