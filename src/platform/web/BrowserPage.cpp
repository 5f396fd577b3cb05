/*
 * Forwards the Page calls to globalThis.rootfindPage through small JavaScript bodies; only sleep
 * bypasses that object and uses a browser timer. The two waits are asynchronous bodies, so the
 * program stays suspended inside them until their promise settles. The class keeps no state of its
 * own.
 */
#include "platform/web/BrowserPage.h"

#include <emscripten.h>

// The bridge's calls (Bridge.h), one function each. The cells are copied by the page before the
// call returns.
// NOLINTBEGIN: the bodies are JavaScript.
EM_JS(void, pagePresent, (const std::uint8_t* cells, int size, int row, int column, int start, int stop, int lines), {
    globalThis.rootfindPage.present(HEAPU8.subarray(cells, cells + size),
                                    {row : row, column : column, start : start, stop : stop, lines : lines});
});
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

void BrowserPage::present(const PageCells& cells, const PageCursor& cursor) {
    pagePresent(cells.data(), static_cast<int>(cells.size()), cursor.row, cursor.column, cursor.start, cursor.stop,
                cursor.lines);
}

std::optional<std::uint16_t> BrowserPage::readKey() {
    const int key = pageReadKey();
    // The upper bound keeps the cast from cutting a larger number down to another key: 0x10041
    // would become 0x0041. Zero passes as a value, since it stands for Ctrl-Break, not for an
    // empty queue.
    if (key < 0 || key > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(key);
}

bool BrowserPage::waitForKey(std::optional<int> upToMilliseconds) {
    // An absent limit becomes -1, which the bridge reads as unlimited.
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
