/*
 * Finds an item's range by index alone, copying nothing and leaving the comma after it unconsumed.
 */
#include "input/TextScan.h"

namespace rootfind::input {

TextScan scanText(std::span<const std::uint8_t> line, std::size_t position) {
    std::size_t at = position;
    while (at < line.size() && isItemBlank(line[at])) ++at;

    if (at < line.size() && line[at] == '"') {
        const std::size_t first = at + 1;
        std::size_t close = first;
        while (close < line.size() && line[close] != '"') ++close;
        // The line "AB",5 scanned from 0 gives first 1, close 3 and end 4.
        const std::size_t end = close < line.size() ? close + 1 : close;
        return {first, close - first, end};
    }

    std::size_t stop = at;
    while (stop < line.size() && line[stop] != ',') ++stop;
    std::size_t last = stop;
    while (last > at && line[last - 1] == ' ') --last;  // spaces only: a trailing tab stays
    // The line AB ,5 scanned from 0 gives stop 3 and last 2.
    return {at, last - at, stop};
}

}  // namespace rootfind::input
