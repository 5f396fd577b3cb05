/*
 * Folds and compares texts through views of their operands, releasing each operand only after the
 * last read of its bytes.
 */
#include "input/TextOperations.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace rootfind::input {

namespace {

// Where char is signed, 80h would compare below 'A'; as an unsigned byte it sorts above.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

lifetime::Text upperCase(lifetime::TextStore& store, lifetime::TextOperand text) {
    if (text.view().empty()) return text.take();
    lifetime::Text copy(store, text.view());
    text.release();
    for (char* c = copy.data(), *end = c + copy.size(); c != end; ++c) {
        // Clearing bit 20h takes 'a' (61h) to 'A' (41h).
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c & ~0x20);
    }
    return copy;
}

std::strong_ordering compareText(lifetime::TextOperand left, lifetime::TextOperand right) {
    const std::span<const std::uint8_t> a = bytesOf(left.view());
    const std::span<const std::uint8_t> b = bytesOf(right.view());
    const std::strong_ordering order = std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
    // From here on a and b must not be read.
    left.release();
    right.release();
    return order;
}

}  // namespace rootfind::input
