#pragma once
// Viewport: the part of the text page that a window smaller than the page shows. It keeps the
// cursor in view: rows move no more than they must; columns move by half the width, so that
// typing along a row does not shift the view at every key. A window as large as the page or
// larger shows the whole page from its top-left cell.

#include <algorithm>

#include "platform/Types.h"

namespace rootfind::platform {

struct Viewport {
    unsigned top = 0;      // the page row in the window's first row
    unsigned left = 0;     // the page column in the window's first column
    unsigned rows = 0;     // page rows shown
    unsigned columns = 0;  // page columns shown

    // The rows and columns shown of a page of this size; where the view stands is kept.
    constexpr void fit(TerminalSize window, unsigned pageRows, unsigned pageColumns) {
        rows = std::min(window.rows, pageRows);
        columns = std::min(window.columns, pageColumns);
    }

    // Moves the view so that the cursor (0-based, clamped to the page) is inside it; fit first.
    // 25 rows in 10: the cursor on row 12 below a view of rows 0-9 puts rows 3-12 in view.
    // 80 columns in 30: the cursor in column 40 right of columns 0-29 puts 25-54 in view.
    constexpr void follow(unsigned cursorRow, unsigned cursorColumn, unsigned pageRows,
                          unsigned pageColumns) {
        const unsigned row = std::min(cursorRow, pageRows - 1U);
        if (row < top) top = row;
        if (row >= top + rows) top = row + 1 - rows;
        top = std::min(top, pageRows - rows);

        const unsigned column = std::min(cursorColumn, pageColumns - 1U);
        const unsigned half = columns / 2;
        if (column < left || column >= left + columns) left = column > half ? column - half : 0;
        left = std::min(left, pageColumns - columns);
    }

    friend constexpr bool operator==(const Viewport&, const Viewport&) = default;
};

}  // namespace rootfind::platform
