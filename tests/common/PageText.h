#pragma once
// The characters of the in-memory host's page, read back a row at a time.

#include <string>

#include "platform/Pc.h"

namespace rootfind::test {

// The characters of a row (1-based), all of its columns.
inline std::string rowText(const platform::Display& display, unsigned row) {
    std::string text;
    for (const platform::Cell& c : display.row(row - 1)) text.push_back(static_cast<char>(c.code));
    return text;
}

inline std::string rowText(const platform::Pc& pc, unsigned row) { return rowText(pc.display(), row); }

inline std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace rootfind::test
