#pragma once
// The page's bridge, written once: the calls the web host makes on the object the page puts on
// globalThis.rootfindPage, what each takes and what it does. BrowserPage makes exactly these
// calls and no other; the page's bridge.js defines each of them with these arguments. The
// build hands the list to the page with its other tables (keytables.js), and the tests hold
// both sides to it.

#include <array>
#include <string_view>

namespace rootfind::platform::web {

struct BridgeCall {
    std::string_view name;
    std::string_view arguments;  // comma-separated, as the script names them
    std::string_view does;
};

inline constexpr std::array<BridgeCall, 5> kBridgeCalls = {{
    {"present", "cells, cursor",
     "shows the page: cells, 4000 bytes (character, attribute) row by row, copied at once; cursor "
     "{row, column, start, stop, lines} as the firmware keeps it, 0-based, lines the scan lines of the cell "
     "(8, or 14 in monochrome); bit 5 of start hides it"},
    {"readKey", "",
     "the next key, character | scan << 8, or -1 when none; never waits; a Ctrl-Break (0) comes before the keys "
     "typed before it"},
    {"waitForKey", "milliseconds",
     "a promise: true as soon as a key waits, false after the milliseconds given (no limit when negative); the "
     "one place the program waits, suspended on it until it settles"},
    {"flushKeys", "", "forgets the keys typed so far, Ctrl-Breaks and the rest of a paste included"},
    {"bell", "", "a short beep"},
}};

}  // namespace rootfind::platform::web
