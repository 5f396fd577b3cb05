// The input statement's line check over arbitrary lines. The first byte chooses the item list
// and the size of the text store; the rest, up to 255 bytes, is the typed line. An accepted
// line gives one value per item; a rejected one leaves no value and no text behind, and only
// the errors a typed line can bring are caught.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "arith/Unit.h"
#include "input/InputStatement.h"
#include "lifetime/TextStore.h"

using namespace rootfind;

namespace {

constexpr std::array<std::uint8_t, 5> kKinds = {2, 3, 4, 8, 20};

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::span<const std::uint8_t> line(data + 1, std::min<std::size_t>(size - 1, 255));

    // Items: 1 to 4 (bits 0 and 1); their kinds step through the five kinds by bits 2 to 7.
    const std::size_t count = 1U + (control & 0x03U);
    std::array<std::uint8_t, 7> list{static_cast<std::uint8_t>(count + 1), 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        list[3 + i] = kKinds[((control >> 2) + i * ((control >> 5) + 1U)) % kKinds.size()];
    }
    const input::ItemList items(std::span(list).first(3 + count));

    static arith::Unit unit(arith::Backend::Software);
    lifetime::TextStore texts((control & 0x80U) != 0 ? 8 : 4096);
    input::PendingValues values;
    const input::LineCheck checked = input::checkLine(unit, texts, line, items, values);

    require(unit.controlWord() == arith::kSystemControlWord);
    if (checked.accepted) {
        require(!checked.error);
        require(values.left() == count);
    } else {
        require(values.left() == 0);
        require(texts.used() == 0);
        if (checked.error) {
            const std::uint16_t e = *checked.error;
            require(e == error::kOverflow || e == error::kTypeMismatch || e == error::kOutOfStringSpace);
        }
    }
    values.clear();
    require(texts.used() == 0);
    return 0;
}
