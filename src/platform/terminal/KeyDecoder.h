#pragma once
// KeyDecoder: the bytes a terminal sends for keys, turned into the codes the PC keyboard
// firmware gives for the same keys (character code and scan code).
//
// Accepted: plain and control bytes; ESC-prefixed and 8-bit Meta keys (Alt); CSI and SS3
// sequences in the xterm, VTE, rxvt, tmux and Linux console forms, with modifiers
// (CSI 1;m A, CSI n;m ~, rxvt's ^ $ @ endings); the kitty keyboard protocol (CSI code;m u) and
// xterm's modifyOtherKeys (CSI 27;m;code ~); bracketed paste, whose text is typed as plain
// characters and never parsed for sequences; UTF-8, mapped to code page 437.
//
// A sequence that is not a key of the PC keyboard (unknown, malformed, or a terminal's answer
// to a query) is dropped whole: none of its bytes is typed. A byte that cannot continue a
// sequence ends it and is decoded on its own, so nothing typed after a broken sequence is lost.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace rootfind::platform::terminal {

struct DecoderOptions {
    std::uint8_t backspace = 0x7F;  // the byte the Backspace key sends (terminfo kbs); the other
                                    // of 7Fh and 08h is Ctrl-Backspace or Ctrl-H
    bool utf8 = true;               // bytes of 80h and more are UTF-8; otherwise 8-bit Meta
    bool linuxConsole = false;      // CSI 25~ to 34~ are Shift-F1 to F8 (rxvt: Shift-F3 to F10)
};

class KeyDecoder {
public:
    explicit KeyDecoder(DecoderOptions options = {}) : options_(options) {}

    // Decodes as far as the bytes decide; a possible sequence start stays held.
    void feed(std::span<const std::uint8_t> bytes);
    // The escape timer ran out with no further byte: what is held is decided now (a lone ESC
    // is the Esc key, ESC and a character is Alt with it, an unfinished sequence is dropped).
    void expire();
    // Bytes are held waiting for more: the caller runs the escape timer.
    bool holding() const { return !held_.empty(); }
    bool inPaste() const { return paste_; }

    bool hasKey() const { return !keys_.empty(); }
    std::optional<KeyCode> nextKey();
    // Drops the decoded keys and whatever is held (the keyboard flush).
    void clear();

private:
    enum class Outcome : std::uint8_t { Done, NeedMore };

    void decode(bool final);
    // Each decodes the start of in: Done with used > 0 bytes taken (keys pushed, or the bytes
    // dropped), or NeedMore when only further bytes can tell.
    Outcome decodeOne(std::string_view in, bool final, std::size_t& used);
    Outcome decodeEscape(std::string_view in, bool final, std::size_t& used);
    Outcome decodeCsi(std::string_view in, std::size_t start, bool final, std::size_t& used,
                      bool alt);
    Outcome decodeSs3(std::string_view in, std::size_t start, bool final, std::size_t& used,
                      bool alt);
    Outcome decodeHighByte(std::string_view in, bool final, std::size_t& used);
    Outcome decodePaste(std::string_view in, bool final, std::size_t& used);
    void decodeControl(std::uint8_t byte);
    void push(std::optional<KeyCode> key);

    DecoderOptions options_;
    std::string held_;
    std::deque<KeyCode> keys_;
    bool paste_ = false;
    bool pasteAfterCr_ = false;
    bool skippingCsi_ = false;  // inside an overlong CSI: its bytes are dropped up to its end
};

}  // namespace rootfind::platform::terminal
