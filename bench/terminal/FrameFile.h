#pragma once
// Page frames as the benchmark records them and the ncurses replay tool reads them: each
// frame the 80 x 25 cells (code, attribute), then cursor row, column, shape start and stop.

#include <cstdint>
#include <cstdio>
#include <vector>

namespace rootfind::bench {

struct Frame {
    static constexpr unsigned kRows = 25;
    static constexpr unsigned kColumns = 80;
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kRows * kColumns * 2);
    std::uint8_t cursorRow = 0;
    std::uint8_t cursorColumn = 0;
    std::uint8_t shapeStart = 6;
    std::uint8_t shapeStop = 7;
};

inline void writeFrame(std::FILE* f, const Frame& frame) {
    std::fwrite(frame.cells.data(), 1, frame.cells.size(), f);
    const std::uint8_t tail[4] = {frame.cursorRow, frame.cursorColumn, frame.shapeStart, frame.shapeStop};
    std::fwrite(tail, 1, 4, f);
}

inline bool readFrame(std::FILE* f, Frame& frame) {
    std::uint8_t tail[4];
    if (std::fread(frame.cells.data(), 1, frame.cells.size(), f) != frame.cells.size()) return false;
    if (std::fread(tail, 1, 4, f) != 4) return false;
    frame.cursorRow = tail[0];
    frame.cursorColumn = tail[1];
    frame.shapeStart = tail[2];
    frame.shapeStop = tail[3];
    return true;
}

}  // namespace rootfind::bench
