#include "platform/web/BrowserPage.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

// The bridge's calls. The cells are copied by the page before the call returns.
// NOLINTBEGIN: the bodies are JavaScript.
EM_JS(void, pagePresent, (const std::uint8_t* cells, int size, int row, int column, int start, int stop, int lines), {
    globalThis.rootfindPage.present(HEAPU8.subarray(cells, cells + size),
                                    {row : row, column : column, start : start, stop : stop, lines : lines});
});
EM_JS(int, pageKeyWaiting, (), { return globalThis.rootfindPage.keyWaiting() ? 1 : 0; });
EM_JS(int, pageReadKey, (), { return globalThis.rootfindPage.readKey(); });
EM_ASYNC_JS(int, pageWaitForKey, (int milliseconds), {
    return (await globalThis.rootfindPage.waitForKey(milliseconds)) ? 1 : 0;
});
EM_ASYNC_JS(void, pageSleep, (int milliseconds), {
    await new Promise((resolve) => setTimeout(resolve, milliseconds));
});
EM_JS(void, pageFlushKeys, (), { globalThis.rootfindPage.flushKeys(); });
EM_JS(void, pageBell, (), { globalThis.rootfindPage.bell(); });
// NOLINTEND

namespace rootfind::platform::web {
namespace {

// The page as last shown, kept for the test hook below: the cells, then the cursor's row,
// column, start line, stop line and cell lines.
std::array<std::uint8_t, kPageBytes + 5> gShown{};

}  // namespace

void BrowserPage::present(const PageCells& cells, const PageCursor& cursor) {
    std::copy(cells.begin(), cells.end(), gShown.begin());
    const std::array<std::uint8_t, 5> tail = {cursor.row, cursor.column, cursor.start, cursor.stop, cursor.lines};
    std::copy(tail.begin(), tail.end(), gShown.begin() + kPageBytes);
    pagePresent(cells.data(), static_cast<int>(cells.size()), cursor.row, cursor.column, cursor.start, cursor.stop,
                cursor.lines);
}

bool BrowserPage::keyWaiting() {
    return pageKeyWaiting() != 0;
}

std::optional<std::uint16_t> BrowserPage::readKey() {
    const int key = pageReadKey();
    if (key < 0 || key > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(key);
}

bool BrowserPage::waitForKey(std::optional<int> upToMilliseconds) {
    return pageWaitForKey(upToMilliseconds.value_or(-1)) != 0;
}

void BrowserPage::sleep(int milliseconds) {
    pageSleep(milliseconds);
}

void BrowserPage::flushKeys() {
    pageFlushKeys();
}

void BrowserPage::bell() {
    pageBell();
}

}  // namespace rootfind::platform::web

// The test hook: the 4005 bytes of the page this module last showed (all zero before the
// first), readable after the run has ended.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* rootfindShownPage() {
    return rootfind::platform::web::gShown.data();
}
