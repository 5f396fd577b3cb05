#pragma once
// BrowserPage: the Page of the browser, the bridge object the page puts on
// globalThis.rootfindPage, called from WebAssembly. The waits suspend the program (Asyncify):
// the module's stack is put aside, the browser runs its event loop (drawing, blinking, keys,
// timers), and the program goes on where it stood when the page's promise settles.

#include "platform/web/Page.h"

namespace rootfind::platform::web {

class BrowserPage : public Page {
public:
    void present(const PageCells& cells, const PageCursor& cursor) override;
    std::optional<std::uint16_t> readKey() override;
    bool waitForKey(std::optional<int> upToMilliseconds) override;
    void sleep(int milliseconds) override;
    void flushKeys() override;
    void bell() override;
};

}  // namespace rootfind::platform::web
