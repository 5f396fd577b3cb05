// The key decoder on arbitrary bytes: no crash; every key it gives is a key of the PC
// keyboard's tables, and no more keys than bytes; the same keys whether the bytes come at once
// or one at a time; nothing held and no paste open once the escape timer has run out; and
// nothing lost after whatever came before a pause: a typed line sent afterwards gives exactly
// its keys, and so does any second part of the input, as on a decoder that never saw the first.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/KeyDecoder.h"
#include "platform/PcKeys.h"

using rootfind::platform::KeyCode;
using rootfind::platform::terminal::DecoderOptions;
using rootfind::platform::terminal::KeyDecoder;

namespace {

// A decoder whose keys are collected as it gives them, each checked against the tables.
struct Typed {
    explicit Typed(DecoderOptions options)
        : decoder(
              [this](KeyCode k) {
                  if (!rootfind::platform::isKnownKeyCode(k)) std::abort();
                  keys.push_back(k);
              },
              options) {}
    Typed(const Typed&) = delete;
    Typed& operator=(const Typed&) = delete;

    std::vector<KeyCode> take() { return std::exchange(keys, {}); }

    std::vector<KeyCode> keys;
    KeyDecoder decoder;
};

// Bytes, then the timer run out: what they give on their own.
std::vector<KeyCode> typedThenPause(Typed& typed, std::span<const std::uint8_t> bytes) {
    typed.decoder.feed(bytes);
    typed.decoder.expire();
    if (typed.decoder.holding() || typed.decoder.inPaste()) std::abort();
    return typed.take();
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A line as a person types it: digits, a sign, arrows, Del, Home, Backspace, Enter.
constexpr std::string_view kTypedLine = "1-3.5\x1b[D\x1b[3~\x1b[H7\x7f\r";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    DecoderOptions options;
    options.utf8 = (data[0] & 1) == 0;
    options.linuxConsole = (data[0] & 2) != 0;
    options.backspace = (data[0] & 4) != 0 ? 0x08 : 0x7F;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);

    Typed whole(options);
    whole.decoder.feed(bytes);
    std::vector<KeyCode> wholeKeys = whole.take();
    // Every key takes a byte of its own: the host's bound on what one read queues.
    if (wholeKeys.size() > bytes.size()) std::abort();

    Typed split(options);
    for (std::size_t i = 0; i < bytes.size(); ++i) split.decoder.feed(bytes.subspan(i, 1));
    if (split.take() != wholeKeys) std::abort();

    // After everything and a pause, a typed line arrives whole.
    whole.decoder.expire();
    (void)whole.take();
    if (whole.decoder.holding() || whole.decoder.inPaste()) std::abort();
    Typed fresh(options);
    const std::vector<KeyCode> lineKeys = typedThenPause(fresh, bytesOf(kTypedLine));
    if (lineKeys.empty() || !(lineKeys.back() == KeyCode{0x0D, 0x1C})) std::abort();
    if (typedThenPause(whole, bytesOf(kTypedLine)) != lineKeys) std::abort();

    // The input cut in two with a pause between: the second part gives what it gives alone.
    const std::size_t cut = bytes.size() * (data[0] >> 3U) / 32U;
    Typed first(options);
    (void)typedThenPause(first, bytes.first(cut));
    Typed alone(options);
    if (typedThenPause(first, bytes.subspan(cut)) != typedThenPause(alone, bytes.subspan(cut))) {
        std::abort();
    }
    return 0;
}
