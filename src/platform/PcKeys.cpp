/*
 * Turns named keys and typed characters into pairs of character code and scan code. On both paths
 * Ctrl with Alt gives nothing; otherwise Ctrl is tried before Alt and Alt before Shift. Characters
 * find their scan codes in one ASCII table, and without Ctrl or Alt those beyond ASCII go to the
 * code page lookup. The set of known codes is filled by running the character path itself, so a
 * changed scan code reaches it too.
 */
#include "platform/PcKeys.h"

#include <bitset>
#include <string_view>

#include "platform/CodePage437.h"

namespace rootfind::platform {
namespace {

// Scan codes of the US layout for 20h-7Eh, indexed by character - 20h.
constexpr std::array<std::uint8_t, 95> kAsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0-7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A-G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P-W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a-g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p-w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};
static_assert(std::size(kAsciiScan) == 0x7F - 0x20);

// Paired by position: '2' and '@' both stand at index 2, so an insertion in one string needs its
// partner at the same place in the other.
constexpr std::string_view kUnshifted = "`1234567890-=[]\\;',./";
constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
static_assert(kUnshifted.size() == kShifted.size());

bool isLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters that are already shifted, such as 'A' or '!', come back unchanged. The bound of 80h
// guards the cast to char: U+0131 would be cut to 31h, taken for '1' and turned into '!'.
char32_t shifted(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c < 0x80) {
        const auto at = kUnshifted.find(static_cast<char>(c));
        if (at != std::string_view::npos) return static_cast<unsigned char>(kShifted[at]);
    }
    return c;
}

// Ctrl with a character key: letters give 01h-1Ah; the few other keys with a control code
// give it; the rest give nothing.
std::optional<KeyCode> controlCode(char32_t c) {
    if (isLetter(c)) {
        // The low five bits are the same in both cases: 'c' (63h) and 'C' (43h) give 03h.
        const auto code = static_cast<std::uint8_t>(c & 0x1F);
        return KeyCode{code, scanOfAscii(static_cast<char>(c))};
    }
    switch (c) {
        case '2': case '@': return ext(0x03);
        case ' ': return KeyCode{0x20, 0x39};
        case '[': case '{': return KeyCode{0x1B, 0x1A};
        case '\\': case '|': return KeyCode{0x1C, 0x2B};
        case ']': case '}': return KeyCode{0x1D, 0x1B};
        case '6': case '^': return KeyCode{0x1E, 0x07};
        case '-': case '_': return KeyCode{0x1F, 0x0C};
        default: return std::nullopt;
    }
}

// Alt with a character key: 00h and the key's scan code, the digit row moved to 78h-83h.
std::optional<KeyCode> altCode(char32_t c) {
    if (c < 0x20 || c >= 0x7F) return std::nullopt;
    const std::uint8_t scan = scanOfAscii(static_cast<char>(c));
    if (scan == 0x39) return KeyCode{0x20, 0x39};  // Alt-Space types a space
    // '1' has scan 02h and gives 78h, '=' has 0Dh and gives 83h; '!' shares the scan of '1' and so
    // its result.
    if (scan >= 0x02 && scan <= 0x0D) return ext(static_cast<std::uint8_t>(scan - 0x02 + 0x78));
    return ext(scan);
}

}  // namespace

std::uint8_t scanOfAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7F) ? kAsciiScan[u - 0x20U] : 0;
}

std::optional<KeyCode> namedKeyCode(NamedKey key, Modifiers mods) {
    // The enum value is the row number, so the table's rows must keep the order of NamedKey.
    const NamedKeyCodes& codes = kNamedKeyCodes[static_cast<std::size_t>(key)];
    if (mods.ctrl() && mods.alt()) return std::nullopt;
    if (mods.ctrl()) return codes.ctrl;
    if (mods.alt()) return codes.alt;
    if (mods.shift()) return codes.shift;
    return codes.plain;
}

std::optional<KeyCode> characterKeyCode(char32_t c, Modifiers mods) {
    if (mods.ctrl() && mods.alt()) return std::nullopt;
    if (mods.ctrl()) return controlCode(c);
    if (mods.alt()) return altCode(c);
    if (mods.shift()) c = shifted(c);
    if (c >= 0x20 && c < 0x7F) {
        return KeyCode{static_cast<std::uint8_t>(c), scanOfAscii(static_cast<char>(c))};
    }
    // Control characters stop here, so only values from 80h up reach the lookup. A character found
    // there has no key on the US layout and carries scan code 0: U+00E9 gives 82h with 0.
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (const auto code = codeOfTyped(c)) return KeyCode{*code, 0};
    return std::nullopt;
}

namespace {

// Every code the tables give, as a set of character code * 256 + scan code.
std::bitset<0x10000> knownKeyCodes() {
    std::bitset<0x10000> known;
    const auto add = [&known](std::optional<KeyCode> k) {
        // Ctrl-C, 03h with scan 2Eh, sets bit 3 * 256 + 46 = 814; the largest pair, FFh with FFh,
        // sets the last bit, 65535.
        if (k) known.set(std::size_t{k->character} * 256U + k->scan);
    };
    add(kCtrlBreakKey);
    add(KeyCode{0x08, 0x23});                          // Ctrl-H
    add(KeyCode{0x0A, 0x24});                          // Ctrl-J
    for (unsigned code = 0x7F; code < 0x100; ++code) add(KeyCode{static_cast<std::uint8_t>(code), 0});
    for (const NamedKeyCodes& codes : kNamedKeyCodes) {
        for (const auto& c : {codes.plain, codes.shift, codes.ctrl, codes.alt}) add(c);
    }
    for (char32_t ch = 0x20; ch < 0x7F; ++ch) {
        // One modifier at a time is enough: Ctrl with Alt gives no code, and Shift changes nothing
        // once Ctrl or Alt is held.
        for (unsigned mods : {0U, Modifiers::kShift, Modifiers::kCtrl, Modifiers::kAlt}) {
            add(characterKeyCode(ch, Modifiers{mods}));
        }
    }
    return known;
}

}  // namespace

bool isKnownKeyCode(KeyCode key) {
    // Built at the first call and kept, so later calls only test one bit.
    static const std::bitset<0x10000> known = knownKeyCodes();
    return known.test(std::size_t{key.character} * 256U + key.scan);
}

}  // namespace rootfind::platform
