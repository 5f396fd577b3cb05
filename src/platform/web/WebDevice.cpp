#include "platform/web/WebDevice.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace rootfind::platform::web {

WebDevice::WebDevice(std::unique_ptr<Page> page, StartState start) : page_(std::move(page)), start_(std::move(start)) {
    breakChecking_ = start_.breakChecking;
}

WebDevice::~WebDevice() {
    WebDevice::finish();
}

StartState WebDevice::startStateOfPage() {
    StartState start;
    start.video.cursorRow = 0;
    start.video.cursorColumn = 0;
    start.video.cursorShape = modeSetCursor(false);
    return start;
}

Host webHost(std::unique_ptr<Page> page) {
    return Host{std::make_unique<WebDevice>(std::move(page)), std::make_unique<NoStandardHandles>()};
}

void pageOf(const Display& display, PageCells& cells, PageCursor& cursor) {
    for (unsigned row = 0; row < kPageRows; ++row) {
        for (unsigned column = 0; column < kPageColumns; ++column) {
            const Cell cell = row < display.rows && column < display.columns ? display.at(row, column) : Cell{};
            const std::size_t at = (std::size_t{row} * kPageColumns + column) * 2;
            cells[at] = cell.code;
            cells[at + 1] = cell.attribute;
        }
    }
    const bool monochrome = isMonochromeMode(display.mode);
    cursor.row = display.cursorRow;
    cursor.column = display.cursorColumn;
    cursor.start = display.cursorShape.start;
    cursor.stop = display.cursorShape.stop;
    cursor.lines = cellScanLines(monochrome);
    if (cursor.row >= kPageRows || cursor.column >= kPageColumns) cursor.start |= CursorShape::kOff;
}

// The page copies what it is given, so a frame unchanged since the last is not sent again.
void WebDevice::presentFrame(const Display* frame) {
    if (frame == nullptr) return;
    PageCells cells;
    PageCursor cursor;
    pageOf(*frame, cells, cursor);
    if (shown_ && cells == shownCells_ && cursor == shownCursor_) return;
    shownCells_ = cells;
    shownCursor_ = cursor;
    shown_ = true;
    page_->present(shownCells_, shownCursor_);
}

// Keys stay in the page while the queue is full, as they stay in the keyboard.
bool WebDevice::takeFromPage() {
    bool took = false;
    while (keyRoom() > 0) {
        const std::optional<std::uint16_t> key = page_->readKey();
        if (!key) break;
        took = true;
        if (*key == 0) {
            typeBreak();
        } else {
            typeKey(KeyCode{static_cast<std::uint8_t>(*key & 0xFFU), static_cast<std::uint8_t>(*key >> 8)});
        }
    }
    return took;
}

void WebDevice::takeEvents() {
    (void)takeFromPage();
}

// A key already in the page ends the wait without a suspension. With the queue full a key
// that waits in the page cannot end the wait (it would end every wait at once, and the page
// would never get to run): only the time can.
void WebDevice::waitForEvents(std::optional<std::chrono::milliseconds> upTo) {
    if (takeFromPage()) return;
    std::optional<int> milliseconds;
    if (upTo) {
        milliseconds = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
            upTo->count(), 0, std::numeric_limits<int>::max()));
    }
    if (keyRoom() == 0) {
        if (milliseconds) page_->sleep(*milliseconds);
    } else {
        page_->waitForKey(milliseconds);
    }
    (void)takeFromPage();
}

}  // namespace rootfind::platform::web
