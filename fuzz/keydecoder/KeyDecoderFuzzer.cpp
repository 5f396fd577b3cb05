// The key decoder on arbitrary bytes: no crash; every key it gives is a key of the PC
// keyboard's tables; the same keys whether the bytes come at once or one at a time; nothing
// held once the escape timer has run out; and nothing lost after whatever came before: a
// carriage return sent afterwards is always one Enter.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/detail/PcKeys.h"

using rootfind::platform::KeyCode;
using rootfind::platform::terminal::DecoderOptions;
using rootfind::platform::terminal::KeyDecoder;

namespace {

std::vector<KeyCode> drain(KeyDecoder& decoder) {
    std::vector<KeyCode> keys;
    while (auto k = decoder.nextKey()) {
        if (!rootfind::platform::terminal::detail::isKnownKeyCode(*k)) std::abort();
        keys.push_back(*k);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    DecoderOptions options;
    options.utf8 = (data[0] & 1) == 0;
    options.linuxConsole = (data[0] & 2) != 0;
    options.backspace = (data[0] & 4) != 0 ? 0x08 : 0x7F;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);

    KeyDecoder whole(options);
    whole.feed(bytes);
    std::vector<KeyCode> wholeKeys = drain(whole);

    KeyDecoder split(options);
    std::vector<KeyCode> splitKeys;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        split.feed(bytes.subspan(i, 1));
        for (KeyCode k : drain(split)) splitKeys.push_back(k);
    }
    if (splitKeys != wholeKeys) std::abort();

    whole.expire();
    (void)drain(whole);
    if (whole.holding()) std::abort();

    const std::uint8_t enter = 0x0D;
    whole.feed(std::span(&enter, 1));
    whole.expire();
    const std::vector<KeyCode> after = drain(whole);
    if (after.size() != 1 || !(after[0] == KeyCode{0x0D, 0x1C})) std::abort();
    return 0;
}
