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
// sequence ends it and is decoded on its own. CSI row;column R is a cursor-position report,
// never a key, even on row 1 where it reads like xterm's F3 with modifiers (CSI 1;m R): those
// keys are given up for it. The control strings terminals answer with (OSC, DCS, APC, PM,
// SOS: ESC ] P _ ^ X and their text) are dropped up to their terminator (ST or BEL; CAN and
// SUB cancel them); ESC and one of those letters alone is Alt with the letter. Nothing of an
// overlong sequence or a string is kept: their bytes are dropped as they come.
//
// Each key goes to the sink the owner gives as soon as it is decoded, and takes at least one
// byte of its own: the decoder keeps no keys, only the few bytes of what is unfinished.
//
// Time decides what bytes alone cannot. A pause in the bytes (the escape timer running out
// with nothing new, see expire) ends whatever is unfinished: a held start, an overlong
// sequence, a string without its terminator, a paste without its end marker. After a pause
// the decoder is as new, so every key typed after it arrives whatever came before.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/LineEnds.h"
#include "platform/PcKeys.h"
#include "platform/Types.h"

namespace rootfind::platform::terminal {

struct DecoderOptions {
    std::uint8_t backspace = 0x7F;  // the byte the Backspace key sends (terminfo kbs); the other
                                    // of 7Fh and 08h is Ctrl-Backspace or Ctrl-H
    bool utf8 = true;               // bytes of 80h and more are UTF-8; otherwise 8-bit Meta
    bool linuxConsole = false;      // CSI 25~ to 34~ are Shift-F1 to F8 (rxvt: Shift-F3 to F10)
};

// Where the decoder's keys go, each as it is decoded: the host's key queue, a test's list.
// It is called from inside feed and expire, and must not call back into the decoder.
using KeySink = std::function<void(KeyCode)>;

class KeyDecoder {
public:
    explicit KeyDecoder(KeySink sink, DecoderOptions options = {})
        : sink_(std::move(sink)), options_(options) {}

    // Decodes as far as the bytes decide, each key to the sink; a possible sequence start
    // stays held. The keys do not depend on how the bytes are split between calls.
    void feed(std::span<const std::uint8_t> bytes);
    // No byte came for the timer's length: what is held is decided now (a lone ESC is the Esc
    // key, ESC and a character is Alt with it, an unfinished sequence is dropped), a sequence
    // or string being dropped ends, and so does a paste.
    void expire();
    // Something is unfinished (held bytes, or a sequence or string being dropped): the caller
    // runs the escape timer.
    bool holding() const { return !held_.empty() || skip_ != Skip::None; }
    // Inside a paste: the caller ends it by expire after a longer pause (a person typing after
    // a paste whose end marker never came).
    bool inPaste() const { return paste_; }

    // Drops whatever is held and ends a paste (the keyboard flush).
    void clear();

private:
    // What one step of decoding did with the start of the bytes: took used > 0 of them (its
    // key given to the sink, or the bytes dropped), or needs more bytes to tell (used 0).
    struct Step {
        enum class Outcome : std::uint8_t { Done, NeedMore } outcome;
        std::size_t used;
    };
    static constexpr Step done(std::size_t used) { return {Step::Outcome::Done, used}; }
    static constexpr Step needMore() { return {Step::Outcome::NeedMore, 0}; }

    // What the bytes now coming belong to: an overlong CSI, dropped up to its final byte; a
    // control string, dropped up to its terminator.
    enum class Skip : std::uint8_t { None, Sequence, String };
    // How a CSI's bytes stand: unfinished so far, dropped (used bytes), a whole sequence of
    // the modifier grammar, or one of the irregular forms matched whole.
    enum class Frame : std::uint8_t { Unfinished, Dropped, Whole, Irregular };
    struct Csi {
        char marker = 0;            // a private marker: < = > ?
        std::string_view params;    // the parameter bytes
        bool intermediates = false;
        char final = 0;
    };
    struct FramedCsi {
        Frame frame;
        std::size_t used;  // the bytes of the sequence (Whole, Irregular) or dropped (Dropped)
        Csi csi;           // Whole only
    };
    // The parameters of a CSI: fields split by ';', each the list of its ':' sub-parameters.
    using Fields = std::vector<std::vector<unsigned>>;
    static Fields parseFields(std::string_view params);
    // The first number of field i; 0 when there is no such field.
    static unsigned field(const Fields& fields, std::size_t i);

    void decode(bool final);
    // Each decodes the start of in (final: at the timer's end, when no more bytes will tell).
    Step decodeOne(std::string_view in, bool final);
    Step decodeEscape(std::string_view in, bool final);
    Step decodeCsi(std::string_view in, std::size_t start, bool final, bool alt);
    FramedCsi frameCsi(std::string_view in, std::size_t start);
    bool decodeCsiKey(const Csi& csi, bool alt);
    void decodeTilde(const Fields& fields, Modifiers mods, char final);
    Step decodeSs3(std::string_view in, std::size_t start, bool final, bool alt);
    Step decodeString(std::string_view in, bool final);
    Step decodeHighByte(std::string_view in, bool final);
    Step decodePaste(std::string_view in, bool final);
    void decodeControl(std::uint8_t byte);
    void pushExact(std::string_view sequence, bool alt);
    void push(std::optional<KeyCode> key);

    KeySink sink_;
    DecoderOptions options_;
    std::string held_;
    bool paste_ = false;
    LineEnds pasteLines_;
    Skip skip_ = Skip::None;
};

}  // namespace rootfind::platform::terminal
