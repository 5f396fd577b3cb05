#pragma once
// WebDevice: the PC's screen and keyboard on a web page.
//
// The frame, the key queue and the pause are InteractiveDevice's; this device fills its hooks
// with the page: the text page and the cursor presented before every wait, the page's keys
// taken while the queue has room, the waits as suspensions of the program (the page goes on
// drawing and taking keys), the keyboard flush as the page's. A page has no standard handles
// to redirect: both are the console (NoStandardHandles), so the run is always the console one.

#include <memory>

#include "platform/Host.h"
#include "platform/InteractiveDevice.h"
#include "platform/web/Page.h"

namespace rootfind::platform::web {

class WebDevice : public InteractiveDevice {
public:
    explicit WebDevice(std::unique_ptr<Page> page, StartState start = startStateOfPage());
    ~WebDevice() override;
    WebDevice(const WebDevice&) = delete;
    WebDevice& operator=(const WebDevice&) = delete;

    // The end of the run: the last page recorded is presented, and stays. Called by the
    // destructor too; again it changes nothing.
    void finish() override { present(); }

    // The machine a page shows: a VGA in 80 x 25 colour text, its cursor at the top left, no
    // environment.
    static StartState startStateOfPage();

    // The page as last presented: what the person sees, for tests that look at the cells.
    const PageCells& shownCells() const { return shownCells_; }
    const PageCursor& shownCursor() const { return shownCursor_; }

    const StartState& startState() const override { return start_; }
    void bell() override { page_->bell(); }
    void setBreakChecking(bool on) override { breakChecking_ = on; }
    bool breakChecking() const override { return breakChecking_; }

private:
    void presentFrame(const Display* frame) override;
    void takeEvents() override;
    void waitForEvents(std::optional<std::chrono::milliseconds> upTo) override;
    void dropTypedInput() override { page_->flushKeys(); }
    bool takeFromPage();  // true when a key or a Ctrl-Break was taken

    std::unique_ptr<Page> page_;
    StartState start_;
    bool breakChecking_ = false;
    PageCells shownCells_{};
    PageCursor shownCursor_{};
    bool shown_ = false;
};

// The page's host: the device on page, and no standard handles (NoStandardHandles) beside it.
Host webHost(std::unique_ptr<Page> page);

// The page's cells and cursor for a display: its top-left 80 x 25 cells, blanks where it has
// fewer; a cursor outside them hidden.
void pageOf(const Display& display, PageCells& cells, PageCursor& cursor);

}  // namespace rootfind::platform::web
