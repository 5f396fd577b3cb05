// The part of the page a small window shows: it follows the cursor, rows by as few as it
// must, columns by half a width, and never reaches past the page.

#include <gtest/gtest.h>

#include "platform/Viewport.h"

namespace rootfind::platform {
namespace {

struct Case {
    const char* what;
    TerminalSize window;
    Viewport before;          // top, left (rows and columns come from fit)
    unsigned cursorRow;
    unsigned cursorColumn;
    unsigned top;             // expected
    unsigned left;
};

constexpr Case kCases[] = {
    {"a large window shows the page from its corner", {50, 132}, {}, 24, 79, 0, 0},
    {"the exact size shows the whole page", {25, 80}, {}, 24, 79, 0, 0},
    {"cursor inside the view: nothing moves", {10, 80}, {5, 0, 0, 0}, 9, 0, 5, 0},
    {"below the view: down just far enough", {10, 80}, {0, 0, 0, 0}, 12, 0, 3, 0},
    {"above the view: up to the cursor's row", {10, 80}, {12, 0, 0, 0}, 4, 0, 4, 0},
    {"a stale top past the page is pulled back", {10, 80}, {20, 0, 0, 0}, 16, 0, 15, 0},
    {"right of the view: half a width past", {25, 30}, {0, 0, 0, 0}, 0, 40, 0, 25},
    {"left of the view: half a width before", {25, 30}, {0, 40, 0, 0}, 0, 20, 0, 5},
    {"near the left edge: from column 0", {25, 30}, {0, 40, 0, 0}, 0, 10, 0, 0},
    {"last column: the view ends at the page's edge", {25, 30}, {0, 0, 0, 0}, 0, 79, 0, 50},
    {"a cursor record past the page counts as its last cell", {10, 30}, {0, 0, 0, 0}, 200, 200, 15, 50},
    {"one cell: the view is the cursor's cell", {1, 1}, {0, 0, 0, 0}, 7, 33, 7, 33},
};

TEST(Viewport, FollowsTheCursorAndStaysOnThePage) {
    for (const Case& c : kCases) {
        Viewport view = c.before;
        view.fit(c.window, 25, 80);
        view.follow(c.cursorRow, c.cursorColumn, 25, 80);
        EXPECT_EQ(view.top, c.top) << c.what;
        EXPECT_EQ(view.left, c.left) << c.what;
        EXPECT_EQ(view.rows, std::min(c.window.rows, 25U)) << c.what;
        EXPECT_EQ(view.columns, std::min(c.window.columns, 80U)) << c.what;
        EXPECT_LE(view.top + view.rows, 25U) << c.what;
        EXPECT_LE(view.left + view.columns, 80U) << c.what;
    }
}

TEST(Viewport, TypingAlongARowMovesTheViewOnlyAtItsEdge) {
    Viewport view;
    view.fit({25, 20}, 25, 80);
    unsigned moves = 0;
    unsigned lastLeft = view.left;
    for (unsigned column = 0; column < 80; ++column) {
        view.follow(0, column, 25, 80);
        EXPECT_GE(column, view.left);
        EXPECT_LT(column, view.left + view.columns);
        if (view.left != lastLeft) ++moves;
        lastLeft = view.left;
    }
    // 20 columns shown: the view shifts by 10 at a time, six times across 80 columns.
    EXPECT_EQ(moves, 6U);
}

}  // namespace
}  // namespace rootfind::platform
