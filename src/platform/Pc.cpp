#include "platform/Pc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rootfind::platform {

namespace {

// The Pcs still running, the latest first: each keeps the one made before it.
Pc* gRunning = nullptr;

}  // namespace

void Pc::finishRunning() {
    while (gRunning != nullptr) gRunning->finish();
}

Pc::Pc(Host host) : Pc(*host.device, *host.handles) { owned_ = std::move(host); }

Pc::Pc(Device& device, StandardHandles& handles) : device_(device), handles_(handles) {
    device_.useHandles(&handles_);
    before_ = std::exchange(gRunning, this);
    static const bool registered = std::atexit(finishRunning) == 0;
    static_cast<void>(registered);
    const VideoState& video = device_.startState().video;
    display_.mode = video.mode;
    display_.columns = video.columns;
    display_.rows = video.rows == 0 ? kPageRows : video.rows;
    display_.page = video.page;
    display_.adapter = video.adapter;
    display_.displayClass = video.displayClass;
    display_.cells.assign(std::size_t{display_.columns} * display_.rows, Cell{});
    display_.cursorRow = video.cursorRow;
    display_.cursorColumn = video.cursorColumn;
    display_.cursorShape = video.cursorShape;
}

Pc::~Pc() {
    finish();
    device_.useHandles(nullptr);
}

void Pc::finish() {
    if (finished_) return;
    finished_ = true;
    for (Pc** link = &gRunning; *link != nullptr; link = &(*link)->before_) {
        if (*link == this) {
            *link = before_;
            break;
        }
    }
    device_.finish();
    handles_.finish();
}

void Pc::setMode(std::uint8_t mode, std::uint8_t columns, std::uint8_t rows) {
    display_.mode = mode;
    display_.columns = columns;
    display_.rows = rows;
    display_.cells.assign(std::size_t{columns} * rows, Cell{});
    display_.cursorRow = 0;
    display_.cursorColumn = 0;
    display_.cursorShape = modeSetCursor(isMonochromeMode(mode));
}

void Pc::setCursorPosition(std::uint8_t row, std::uint8_t column) {
    display_.cursorRow = row;
    display_.cursorColumn = column;
}

void Pc::scrollUp(std::uint8_t lines, std::uint8_t attribute, Region region) {
    device_.scrolled(display_, region, lines);
    // Locals, so that the cell stores (bytes, which may alias anything) do not make the
    // compiler reload the display's fields on every cell.
    Cell* const cells = display_.cells.data();
    const std::size_t columns = display_.columns;
    const std::size_t width = region.right - region.left + 1U;
    const unsigned height = region.bottom - region.top + 1U;
    const unsigned shift = (lines == 0 || lines >= height) ? height : lines;
    Cell* row = cells + region.top * columns + region.left;
    const unsigned moved = height - shift;
    if (width == columns) {  // whole rows: one move
        std::memmove(row, row + shift * columns, moved * columns * sizeof(Cell));
        row += moved * columns;
    } else {
        for (unsigned r = 0; r < moved; ++r, row += columns) {
            std::memmove(row, row + shift * columns, width * sizeof(Cell));
        }
    }
    const Cell blank{0x20, attribute};
    Cell* const firstBlank = row;
    std::fill_n(firstBlank, width, blank);
    for (unsigned r = region.bottom + 2U - shift; r <= region.bottom; ++r) {
        row += columns;
        std::memcpy(row, firstBlank, width * sizeof(Cell));
    }
}

void Pc::loadPalette() {
    display_.paletteLoaded = true;
    display_.border = 0;
}

bool Pc::keyWaiting() {
    device_.record(display_);
    return device_.keyWaiting();
}

KeyCode Pc::readKey() {
    device_.record(display_);
    return device_.readKey();
}

void Pc::directConsoleOutput(std::uint8_t code) {
    if (handles_.isConsole(Handle::StandardOutput)) {
        teletype(code);
    } else {
        const std::uint8_t byte[1] = {code};
        (void)handles_.write(byte);
    }
}

std::optional<DeviceFault> Pc::writeStandardOutput(std::span<const std::uint8_t> bytes) {
    if (handles_.isConsole(Handle::StandardOutput)) {
        for (std::uint8_t b : bytes) teletype(b);
        return std::nullopt;
    }
    return handles_.write(bytes);
}

ReadResult Pc::readStandardInput() {
    device_.record(display_);
    device_.present();
    return handles_.read();
}

// Any key that puts an entry into the keyboard buffer ends the wait: an extended key (an
// arrow, a function key, Home, Del ...) gives 00h, as the service does before it gives the
// scan code at the next call. Shift keys alone put no entry there and are never read.
std::uint8_t Pc::flushAndReadCharacter() {
    device_.flushKeys();
    device_.record(display_);
    return device_.readKey().character;
}

void Pc::pause(std::chrono::milliseconds duration) {
    device_.record(display_);
    device_.pause(duration);
}

// The teletype of the console device: bell, backspace, carriage return and line feed act;
// every other code is written at the cursor in the colours the cell already has.
void Pc::teletype(std::uint8_t code) {
    switch (code) {
        case 0x07:
            device_.bell();
            return;
        case 0x08:
            if (display_.cursorColumn > 0) --display_.cursorColumn;
            return;
        case 0x0D:
            display_.cursorColumn = 0;
            return;
        case 0x0A:
            teletypeLineFeed();
            return;
        default:
            break;
    }
    display_.at(display_.cursorRow, display_.cursorColumn).code = code;
    if (++display_.cursorColumn >= display_.columns) {
        display_.cursorColumn = 0;
        teletypeLineFeed();
    }
}

void Pc::teletypeLineFeed() {
    if (display_.cursorRow + 1U < display_.rows) {
        ++display_.cursorRow;
        return;
    }
    const std::uint8_t attribute = display_.at(display_.cursorRow, display_.cursorColumn).attribute;
    scrollUp(1, attribute,
             Region{0, 0, static_cast<std::uint8_t>(display_.rows - 1),
                    static_cast<std::uint8_t>(display_.columns - 1)});
}

}  // namespace rootfind::platform
