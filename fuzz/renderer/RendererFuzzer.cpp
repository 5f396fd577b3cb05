// The renderer over random pages, scrolls, cursor moves, mode changes, resizes and stops, its
// bytes fed into a real terminal emulator (libvterm). After every frame the emulator must show
// the page: from the viewport's cell (which keeps the page's cursor in view by the viewport's
// rules), every cell's character, colours and attributes as the profile maps them, the
// cursor where the page has it (shape and visibility too); beyond the page, blanks in the
// terminal's own colours. At every stop and at the end, the restore sequence leaves the
// terminal's own colours and a visible cursor at the page's cursor.
//
// The terminal's contents are the program's only from the first blanking of the page: until
// then a resize (which the terminal may answer by moving its lines) leaves the emulator
// uncompared, and a stop lets nothing else write to the terminal.
//
// Input (FuzzedDataProvider): the profile (colours, bright as bold, UTF-8, background erase,
// synchronized output, cursor shapes), the terminal's size (as large as the page, smaller or
// larger in each direction) and cursor, then operations until the bytes run out.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "VtermScreen.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "platform/Viewport.h"
#include "platform/vt/Renderer.h"

using namespace rootfind::platform;
using rootfind::platform::vt::ColourMode;
using rootfind::platform::vt::Renderer;
using rootfind::platform::vt::RenderOptions;
using rootfind::platform::vt::testing::VtermScreen;

namespace {

constexpr unsigned kMostOperations = 64;
// libvterm keeps a wrap pending across a carriage return in a window one column wide (the
// terminals it models do not): narrower windows are left out.
constexpr unsigned kLeastColumns = 2;

// A failed check says what failed before the abort, for the one who reads the reproducer.
[[noreturn]] void fail(std::string_view what) {
    std::fprintf(stderr, "renderer fuzzer: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

// One dimension of the terminal: the page's, fewer or more.
unsigned dimension(FuzzedDataProvider& in, unsigned least, unsigned page, unsigned most) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: return page;
        case 1: return in.ConsumeIntegralInRange(least, page - 1);
        default: return in.ConsumeIntegralInRange(page + 1, most);
    }
}

std::uint8_t attributeOf(FuzzedDataProvider& in) {
    constexpr std::uint8_t kCommon[] = {0x07, 0x21, 0x1F, 0x70, 0x0F, 0x2F, 0xA1, 0x00};
    const auto pick = in.ConsumeIntegralInRange<unsigned>(0, 8);
    return pick < 8 ? kCommon[pick] : in.ConsumeIntegral<std::uint8_t>();
}

// What another program may leave on the terminal while this one is stopped.
constexpr std::string_view kLeftBehind[] = {
    "\r\n[1]+  Stopped                 rootfind\r\n$ fg\r\n",
    "\x1b[31;44;1;5;7mcoloured\r\n",
    "\x1b[3;7r",
    "\x1b[?25l",
    "\x1b[H\x1b[2J",
    "\x1b[5;5Htext",
    "\x1b[2 q",
    "\x1b[100;100H\r\nbottom\r\n",
};

class Rendered : public HeadlessHost {
public:
    Rendered(RenderOptions options, TerminalSize size, unsigned row, unsigned column)
        : options_(options),
          size_(size),
          renderer_(options, size, row, column),
          screen_(std::make_unique<VtermScreen>(size.rows, size.columns)),
          shownRow_(row),
          shownColumn_(column) {
        start().video.cursorRow = static_cast<std::uint8_t>(std::min(row, 24U));
        start().video.cursorColumn = static_cast<std::uint8_t>(std::min(column, 79U));
        screen_->feed("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
    }

    void record(const Display& page) override {
        renderer_.record(page);
        send(renderer_.takeOutput());
        restore_ = renderer_.restoreSequence();
        view_.fit(size_, page.rows, page.columns);
        view_.follow(page.cursorRow, page.cursorColumn, page.rows, page.columns);
        shownRow_ = std::min<unsigned>(page.cursorRow, page.rows - 1U) - view_.top;
        shownColumn_ = std::min<unsigned>(page.cursorColumn - std::min<unsigned>(page.cursorColumn, view_.left),
                                          view_.columns - 1U);
        check(page);
    }
    void scrolled(const Display& page, Region region, std::uint8_t lines) override {
        renderer_.scrolled(page, region, lines);
        if (renderer_.owned()) compared_ = true;
    }

    void resize(TerminalSize size) {
        size_ = size;
        screen_->resize(size.rows, size.columns);
        renderer_.resize(size);
        view_ = Viewport{};
        if (!renderer_.owned()) compared_ = false;
    }

    // A stop: the restore sequence of the last frame goes out, other programs may write, and
    // the program continues with a repaint.
    void stop(FuzzedDataProvider& in) {
        screen_->feed(restore_);
        restored();
        renderer_.restored();
        if (renderer_.owned()) {
            for (auto left = in.ConsumeIntegral<std::uint8_t>(); left != 0; left >>= 1) {
                if ((left & 1) != 0) screen_->feed(kLeftBehind[in.ConsumeIntegralInRange<std::size_t>(0, 7)]);
            }
        }
        renderer_.repaint();
    }

    // The end: the last bytes and the restore sequence.
    void finish() {
        send(renderer_.takeOutput());
        screen_->feed(renderer_.restoreSequence());
        restored();
    }

    void bell() override { renderer_.bell(); }

private:
    void send(const std::string& bytes) {
        if (options_.backgroundErase) {
            screen_->feed(bytes);
        } else {
            screen_->feedWithoutBackgroundErase(bytes);
        }
    }

    void restored() const {
        if (!screen_->cursorVisible()) fail("restored: cursor hidden");
        if (!screen_->penIsDefault()) fail("restored: colours or attributes left set");
        if (screen_->cursorRow() != shownRow_ || screen_->cursorColumn() != shownColumn_) {
            fail("restored: cursor at " + std::to_string(screen_->cursorRow()) + "," +
                    std::to_string(screen_->cursorColumn()) + ", the page's at " + std::to_string(shownRow_) +
                    "," + std::to_string(shownColumn_));
        }
    }

    void check(const Display& page) const {
        if (renderer_.viewportTop() != view_.top || renderer_.viewportLeft() != view_.left) {
            fail("viewport at " + std::to_string(renderer_.viewportTop()) + "," +
                    std::to_string(renderer_.viewportLeft()) + ", wanted " + std::to_string(view_.top) + "," +
                    std::to_string(view_.left));
        }
        if (!compared_) return;
        const std::string difference = screen_->differenceFrom(page, options_, view_.top, view_.left, renderer_.owned());
        if (!difference.empty()) fail(difference);
        const std::string beyond = screen_->blankBeyond(view_.rows, view_.columns);
        if (!beyond.empty()) fail("beyond the page at " + beyond);
    }

    RenderOptions options_;
    TerminalSize size_;
    Renderer renderer_;
    std::unique_ptr<VtermScreen> screen_;
    Viewport view_;
    std::string restore_;
    unsigned shownRow_;
    unsigned shownColumn_;
    bool compared_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    RenderOptions options;
    options.colours = static_cast<ColourMode>(in.ConsumeIntegralInRange(0, 2));
    options.brightIsBold = in.ConsumeBool();
    options.utf8 = in.ConsumeBool();
    options.backgroundErase = in.ConsumeBool();
    options.synchronizedOutput = in.ConsumeBool();
    options.cursorShapes = in.ConsumeBool();
    TerminalSize terminal{dimension(in, 1, 25, 40), dimension(in, kLeastColumns, 80, 120)};
    const unsigned startRow = in.ConsumeIntegralInRange(0U, terminal.rows - 1);
    const unsigned startColumn = in.ConsumeIntegralInRange(0U, terminal.columns - 1);

    Rendered host(options, terminal, startRow, startColumn);
    Pc pc(host, host.handles());
    for (unsigned n = 0; n < kMostOperations && in.remaining_bytes() > 0; ++n) {
        Display& page = pc.display();
        const unsigned rows = page.rows;
        const unsigned columns = page.columns;
        switch (in.ConsumeIntegralInRange(0, 10)) {
            case 0:
            case 1: {  // a run of cells, the cursor after it
                const unsigned row = in.ConsumeIntegralInRange(0U, rows - 1);
                unsigned column = in.ConsumeIntegralInRange(0U, columns - 1);
                const std::uint8_t attribute = attributeOf(in);
                const bool letters = in.ConsumeBool();
                for (unsigned k = in.ConsumeIntegralInRange(1U, columns); k > 0 && column < columns; --k) {
                    const auto code = in.ConsumeIntegral<std::uint8_t>();
                    const auto letter = static_cast<std::uint8_t>(code % 27 == 26 ? ' ' : 'a' + code % 27);
                    page.at(row, column++) = Cell{letters ? letter : code, attribute};
                }
                pc.setCursorPosition(static_cast<std::uint8_t>(row),
                                     static_cast<std::uint8_t>(std::min(column, columns - 1)));
                break;
            }
            case 2: {  // a scroll of the window, the whole page or any region
                Region region{0, 0, static_cast<std::uint8_t>(std::min(rows, 24U) - 1),
                              static_cast<std::uint8_t>(columns - 1)};
                const int shape = in.ConsumeIntegralInRange(0, 2);
                if (shape == 1) region.bottom = static_cast<std::uint8_t>(rows - 1);
                if (shape == 2) {
                    region.top = in.ConsumeIntegralInRange<std::uint8_t>(0, static_cast<std::uint8_t>(rows - 1));
                    region.bottom = in.ConsumeIntegralInRange<std::uint8_t>(region.top, static_cast<std::uint8_t>(rows - 1));
                    region.left = in.ConsumeIntegralInRange<std::uint8_t>(0, static_cast<std::uint8_t>(columns - 1));
                    region.right = in.ConsumeIntegralInRange<std::uint8_t>(region.left, static_cast<std::uint8_t>(columns - 1));
                }
                const auto lines = in.ConsumeIntegralInRange<std::uint8_t>(0, 4);
                pc.scrollUp(lines, attributeOf(in), region);
                break;
            }
            case 3:
                pc.setCursorPosition(in.ConsumeIntegralInRange<std::uint8_t>(0, static_cast<std::uint8_t>(rows - 1)),
                                     in.ConsumeIntegralInRange<std::uint8_t>(0, static_cast<std::uint8_t>(columns - 1)));
                break;
            case 4: {
                constexpr CursorShape kShapes[] = {{0x20, 0}, {7, 7}, {4, 7}, {6, 7}, {0, 7}, {0x26, 7}};
                pc.setCursorShape(kShapes[in.ConsumeIntegralInRange(0, 5)]);
                break;
            }
            case 5:
            case 6:
                pc.record();
                break;
            case 7:  // as the terminal host has it: in a wait (after a frame), then a frame at once
                pc.record();
                host.resize({dimension(in, 1, 25, 40), dimension(in, kLeastColumns, 80, 120)});
                pc.record();
                break;
            case 8: {  // a mode change: another page size
                constexpr struct { std::uint8_t mode, columns, rows; } kModes[] = {
                    {3, 80, 25}, {1, 40, 25}, {7, 80, 25}, {3, 80, 43}, {3, 80, 50}};
                const auto& m = kModes[in.ConsumeIntegralInRange(0, 4)];
                pc.setMode(m.mode, m.columns, m.rows);
                break;
            }
            case 9:  // a stop while the program waits (after a frame), then the frame after it
                pc.record();
                host.stop(in);
                pc.record();
                break;
            default:
                host.bell();
                break;
        }
    }
    pc.record();
    host.finish();
    return 0;
}
