/*
 * Builds host, machine and console from one video state, so a test can put characters through the
 * console and inspect the display.
 */
#pragma once
// A Console on the in-memory host, with helpers to read the page back.

#include <string>

#include "../common/PageText.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "screen/Console.h"

namespace rootfind::screen::testing {

struct ScreenFixture {
    explicit ScreenFixture(platform::VideoState video = {}) : host(startWith(video)), pc(host, host.handles()), console(pc) {
        console.readStartState();
    }

    static platform::StartState startWith(platform::VideoState video) {
        platform::StartState start;
        start.video = video;
        return start;
    }

    std::string rowText(unsigned row) const { return test::rowText(pc, row); }
    // Counts from 1 where the display counts from 0: cell(1, 1) is at(0, 0), and a 0 would wrap
    // round.
    const platform::Cell& cell(unsigned row, unsigned column) const { return pc.display().at(row - 1, column - 1); }
    void put(std::string_view text) {
        for (char ch : text) console.putChar(static_cast<std::uint8_t>(ch));
    }

    // Members are constructed in this order: pc needs host, and console needs pc.
    platform::HeadlessHost host;
    platform::Pc pc;
    Console console;
};

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace rootfind::screen::testing
