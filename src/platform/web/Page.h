#pragma once
// Page: the web page as the web host sees it, one call for each thing the page does for the
// program. BrowserPage is the real one, the calls of the page's bridge (Bridge.h, where each
// is described) from WebAssembly; tests stand in for it.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/Types.h"

namespace rootfind::platform::web {

// The page always shows the 80 x 25 cells of the PC's page, two bytes each (character,
// attribute), rows in order.
inline constexpr std::size_t kPageBytes = std::size_t{kPageColumns} * kPageRows * 2;
using PageCells = std::array<std::uint8_t, kPageBytes>;

// The cursor as the firmware keeps it: 0-based position, scan lines start..stop of a cell of
// `lines` lines (8 in colour, 14 in monochrome); bit 5 of start hides it.
struct PageCursor {
    std::uint8_t row = 0;
    std::uint8_t column = 0;
    std::uint8_t start = 6;
    std::uint8_t stop = 7;
    std::uint8_t lines = 8;
    friend constexpr bool operator==(const PageCursor&, const PageCursor&) = default;
};

class Page {
public:
    virtual ~Page() = default;

    // The bridge's present, readKey (none when no key waits), waitForKey (none: no limit),
    // flushKeys and bell.
    virtual void present(const PageCells& cells, const PageCursor& cursor) = 0;
    virtual std::optional<std::uint16_t> readKey() = 0;
    virtual bool waitForKey(std::optional<int> upToMilliseconds) = 0;
    virtual void flushKeys() = 0;
    virtual void bell() = 0;
    // Suspends the program for the time given, whatever comes meanwhile (a timer of the
    // browser's, no call of the bridge). The page goes on meanwhile: it draws, blinks and takes
    // keys.
    virtual void sleep(int milliseconds) = 0;
};

}  // namespace rootfind::platform::web
