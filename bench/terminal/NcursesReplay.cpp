// ncurses drawing a recorded sequence of page frames, one refresh per frame: the measured
// peer of the renderer. Usage: terminal_ncurses_replay FRAMES. Between frames it waits for one
// byte on standard input, so that the measuring side can take the bytes of each frame apart.

#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cwchar>

#include "FrameFile.h"
#include "platform/CodePage437.h"

namespace {

constexpr short kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

short pairOf(unsigned fg, unsigned bg) { return static_cast<short>(1 + fg * 8 + bg); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::FILE* frames = std::fopen(argv[1], "rb");
    if (frames == nullptr) return 2;
    std::setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    start_color();
    for (unsigned fg = 0; fg < 16; ++fg) {
        for (unsigned bg = 0; bg < 8; ++bg) {
            const int ansi = kAnsiOfPc[fg & 7];
            const auto f = static_cast<short>(COLORS >= 16 && fg >= 8 ? ansi + 8 : ansi);
            init_pair(static_cast<short>(1 + fg * 8 + bg), f, kAnsiOfPc[bg]);
        }
    }
    rootfind::bench::Frame frame;
    while (rootfind::bench::readFrame(frames, frame)) {
        for (unsigned r = 0; r < frame.kRows; ++r) {
            for (unsigned c = 0; c < frame.kColumns; ++c) {
                const std::uint8_t code = frame.cells[(r * frame.kColumns + c) * 2];
                const std::uint8_t attribute = frame.cells[(r * frame.kColumns + c) * 2 + 1];
                const wchar_t glyph[2] = {static_cast<wchar_t>(rootfind::platform::glyphOf(code)), 0};
                cchar_t cell;
                attr_t attrs = (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
                if (COLORS < 16 && (attribute & 0x08) != 0) attrs |= A_BOLD;
                setcchar(&cell, glyph, attrs, pairOf(attribute & 0x0FU, (attribute >> 4) & 0x07U), nullptr);
                mvadd_wch(static_cast<int>(r), static_cast<int>(c), &cell);
            }
        }
        const bool hidden = (frame.shapeStart & 0x20) != 0;
        curs_set(hidden ? 0 : (frame.shapeStop - frame.shapeStart >= 2 ? 2 : 1));
        move(frame.cursorRow, frame.cursorColumn);
        refresh();
        char go;
        if (::read(STDIN_FILENO, &go, 1) != 1) break;
    }
    endwin();
    return 0;
}
