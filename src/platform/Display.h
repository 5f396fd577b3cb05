#pragma once
// The display as the firmware keeps it: the text page in memory, the page's cursor record in
// the firmware data area, the cursor shape, border and palette.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Types.h"

namespace rootfind::platform {

struct Display {
    std::uint8_t mode = 3;
    std::uint8_t columns = kPageColumns;
    std::uint8_t rows = kPageRows;
    std::uint8_t page = 0;
    Adapter adapter = Adapter::Vga;
    DisplayClass displayClass = DisplayClass::Analogue;

    std::vector<Cell> cells = std::vector<Cell>(std::size_t{kPageColumns} * kPageRows);  // rows in order, columns * rows

    // The firmware's record of the page's cursor position (0-based), kept up to date after
    // direct writes into the page.
    std::uint8_t cursorRow = 0;
    std::uint8_t cursorColumn = 0;
    CursorShape cursorShape{};

    std::uint8_t border = 0;
    bool paletteLoaded = false;

    Cell& at(unsigned row, unsigned column) { return cells[row * columns + column]; }
    const Cell& at(unsigned row, unsigned column) const { return cells[row * columns + column]; }
    std::span<Cell> row(unsigned r) { return {cells.data() + r * columns, columns}; }
    std::span<const Cell> row(unsigned r) const { return {cells.data() + r * columns, columns}; }
};

// A rectangle of the page, 0-based and inclusive, as the scroll service takes it.
struct Region {
    std::uint8_t top = 0;
    std::uint8_t left = 0;
    std::uint8_t bottom = 24;
    std::uint8_t right = 79;
};

}  // namespace rootfind::platform
