#include "platform/terminal/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/CodePage437.h"
#include "platform/PcKeys.h"

namespace rootfind::platform::terminal {
namespace {


constexpr char kEsc = '\x1b';
// A CSI longer than this is no key; its bytes are dropped as they come.
constexpr std::size_t kMaxSequence = 64;
// ESC and one of these starts a control string (OSC, DCS, APC, PM, SOS) when more follows at
// once; alone, it is Alt with the character.
constexpr std::string_view kStringIntroducers = "]P_^X";
// What ends a control string: ESC (ST is ESC \), BEL, and CAN and SUB, which cancel it.
constexpr std::string_view kStringEnds = "\x1b\x07\x18\x1a";

// Final bytes of CSI and SS3 that name a key; CSI 1;m X carries the modifiers.
struct FinalKey {
    char final;
    NamedKey key;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', NamedKey::Up},   {'B', NamedKey::Down}, {'C', NamedKey::Right}, {'D', NamedKey::Left},
    {'H', NamedKey::Home}, {'F', NamedKey::End},  {'P', NamedKey::F1},    {'Q', NamedKey::F2},
    {'R', NamedKey::F3},   {'S', NamedKey::F4},
};

// The endings of the CSI n ~ family: rxvt's ^ @ $ in place of ~ add modifiers.
struct TildeEnding {
    char final;
    unsigned mods;
};
constexpr TildeEnding kTildeEndings[] = {
    {'~', 0},
    {'^', Modifiers::kCtrl},
    {'@', Modifiers::kCtrl | Modifiers::kShift},
    {'$', Modifiers::kShift},
};

// CSI n ~ parameters that are no key of their own.
constexpr unsigned kPasteStart = 200;      // CSI 200 ~: a bracketed paste begins
constexpr unsigned kModifyOtherKeys = 27;  // CSI 27;m;code ~: xterm's modifyOtherKeys
// CSI 201 ~ ends the paste; inside it nothing else is parsed, so the marker is matched whole.
constexpr std::string_view kPasteEndMarker = "\x1b[201~";

// Other finals with a meaning of their own.
constexpr char kCursorReportFinal = 'R';  // CSI row;column R
constexpr char kKittyFinal = 'u';         // CSI code;mods[:event] u
constexpr unsigned kKittyRelease = 3;     // the event of a key's release
// The markers of private sequences: answers to queries, never keys.
constexpr std::string_view kPrivateMarkers = "<=>?";

// CSI n ~ (with rxvt's endings ^ $ @ in place of ~).
struct TildeKey {
    unsigned number;
    NamedKey key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, NamedKey::Home},     {2, NamedKey::Insert},  {3, NamedKey::Delete}, {4, NamedKey::End},
    {5, NamedKey::PageUp},   {6, NamedKey::PageDown}, {7, NamedKey::Home},  {8, NamedKey::End},
    {11, NamedKey::F1},      {12, NamedKey::F2},     {13, NamedKey::F3},    {14, NamedKey::F4},
    {15, NamedKey::F5},      {17, NamedKey::F6},     {18, NamedKey::F7},    {19, NamedKey::F8},
    {20, NamedKey::F9},      {21, NamedKey::F10},    {23, NamedKey::F11},   {24, NamedKey::F12},
};

// CSI 25~ to 34~: function keys 13 and up, which rxvt sends for Shift-F3 to Shift-F10 and the
// Linux console for Shift-F1 to Shift-F8.
struct UpperFunctionKey {
    unsigned number;
    NamedKey rxvt;
    NamedKey linuxConsole;
};
constexpr UpperFunctionKey kUpperFunctionKeys[] = {
    {25, NamedKey::F3, NamedKey::F1}, {26, NamedKey::F4, NamedKey::F2},
    {28, NamedKey::F5, NamedKey::F3}, {29, NamedKey::F6, NamedKey::F4},
    {31, NamedKey::F7, NamedKey::F5}, {32, NamedKey::F8, NamedKey::F6},
    {33, NamedKey::F9, NamedKey::F7}, {34, NamedKey::F10, NamedKey::F8},
};

// Sequences outside the modifier grammar.
struct ExactSequence {
    std::string_view bytes;
    NamedKey key;
    unsigned mods;
};
constexpr ExactSequence kExactSequences[] = {
    {"\x1b[[A", NamedKey::F1, 0},  // Linux console F1-F5
    {"\x1b[[B", NamedKey::F2, 0},
    {"\x1b[[C", NamedKey::F3, 0},
    {"\x1b[[D", NamedKey::F4, 0},
    {"\x1b[[E", NamedKey::F5, 0},
    {"\x1b[a", NamedKey::Up, Modifiers::kShift},  // rxvt Shift-arrows
    {"\x1b[b", NamedKey::Down, Modifiers::kShift},
    {"\x1b[c", NamedKey::Right, Modifiers::kShift},
    {"\x1b[d", NamedKey::Left, Modifiers::kShift},
    {"\x1bOa", NamedKey::Up, Modifiers::kCtrl},  // rxvt Ctrl-arrows
    {"\x1bOb", NamedKey::Down, Modifiers::kCtrl},
    {"\x1bOc", NamedKey::Right, Modifiers::kCtrl},
    {"\x1bOd", NamedKey::Left, Modifiers::kCtrl},
    {"\x1bOM", NamedKey::Enter, 0},  // keypad Enter in application mode
    {"\x1b[Z", NamedKey::Tab, Modifiers::kShift},
};

// SS3 j-y and X: the keypad's * + , - . / 0-9 and = in application mode.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789=";
static_assert(kKeypadFinals.size() == kKeypadCharacters.size());

// The kitty protocol's codes for the keypad keys, KP_0 (57399) to KP_DELETE (57426): the
// character they type, or the key they act as.
constexpr unsigned kKittyKeypadFirst = 57399;
struct KittyKeypadKey {
    char character;  // 0: the named key
    NamedKey key;
};
constexpr KittyKeypadKey kKittyKeypad[] = {
    {'0', {}}, {'1', {}}, {'2', {}}, {'3', {}}, {'4', {}}, {'5', {}}, {'6', {}},  // 57399
    {'7', {}}, {'8', {}}, {'9', {}}, {'.', {}}, {'/', {}}, {'*', {}}, {'-', {}},  // 57406
    {'+', {}}, {0, NamedKey::Enter}, {'=', {}}, {',', {}}, {0, NamedKey::Left},   // 57413
    {0, NamedKey::Right}, {0, NamedKey::Up}, {0, NamedKey::Down},                 // 57418
    {0, NamedKey::PageUp}, {0, NamedKey::PageDown}, {0, NamedKey::Home},          // 57421
    {0, NamedKey::End}, {0, NamedKey::Insert}, {0, NamedKey::Delete},             // 57424
};
static_assert(std::size(kKittyKeypad) == 57426 - kKittyKeypadFirst + 1);

bool isParameterByte(char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediateByte(char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }
std::uint8_t byteAt(std::string_view in, std::size_t i) { return static_cast<std::uint8_t>(in[i]); }

Modifiers modifiersOf(unsigned parameter) {
    return Modifiers{parameter > 1 ? (parameter - 1) & 0x0FU : 0U};
}

std::optional<NamedKey> finalKey(char final) {
    for (const FinalKey& k : kFinalKeys) {
        if (k.final == final) return k.key;
    }
    return std::nullopt;
}

std::optional<KeyCode> named(NamedKey key, Modifiers mods) { return namedKeyCode(key, mods); }

// A key given by its Unicode code (kitty's CSI u, modifyOtherKeys' CSI 27;m;code ~).
std::optional<KeyCode> codedKey(unsigned code, Modifiers mods) {
    switch (code) {
        case 13: return named(NamedKey::Enter, mods);
        case 9: return named(NamedKey::Tab, mods);
        case 8: case 127: return named(NamedKey::Backspace, mods);
        case 27: return named(NamedKey::Escape, mods);
        default: break;
    }
    if (code >= kKittyKeypadFirst && code - kKittyKeypadFirst < std::size(kKittyKeypad)) {
        const KittyKeypadKey& k = kKittyKeypad[code - kKittyKeypadFirst];
        if (k.character == 0) return named(k.key, mods);
        return characterKeyCode(static_cast<unsigned char>(k.character), mods);
    }
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code > 0x10FFFF) {
        return std::nullopt;
    }
    return characterKeyCode(static_cast<char32_t>(code), mods);
}

// One UTF-8 character from in[start]: its length and value, or invalid (a lead byte that is
// none, a continuation missing, an overlong form, a surrogate).
struct Utf8 {
    enum class Status : std::uint8_t { Valid, Invalid, Incomplete } status;
    std::size_t length;
    char32_t character;
};

Utf8 decodeUtf8(std::string_view in, std::size_t start) {
    const std::uint8_t lead = byteAt(in, start);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07U;
    } else {
        return {Utf8::Status::Invalid, 1, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (start + i >= in.size()) return {Utf8::Status::Incomplete, i, 0};
        const std::uint8_t b = byteAt(in, start + i);
        if ((b & 0xC0U) != 0x80U) return {Utf8::Status::Invalid, 1, 0};
        value = (value << 6) | (b & 0x3FU);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {Utf8::Status::Invalid, 1, 0};
    }
    return {Utf8::Status::Valid, length, value};
}

// The 8-bit Meta form of Alt: the key's byte with bit 7 set.
std::optional<KeyCode> metaKey(std::uint8_t byte) {
    const auto c = static_cast<char32_t>(byte & 0x7FU);
    if (c == 0x7F) return named(NamedKey::Backspace, Modifiers{Modifiers::kAlt});
    if (c < 0x20) return std::nullopt;
    return characterKeyCode(c, Modifiers{Modifiers::kAlt});
}

}  // namespace

// A missing number reads as 0.
KeyDecoder::Fields KeyDecoder::parseFields(std::string_view params) {
    Fields fields(1, std::vector<unsigned>(1, 0));
    for (char c : params) {
        if (c == ';') {
            fields.emplace_back(1, 0);
        } else if (c == ':') {
            fields.back().push_back(0);
        } else if (c >= '0' && c <= '9') {
            unsigned& v = fields.back().back();
            v = std::min(v * 10U + static_cast<unsigned>(c - '0'), 1'000'000U);
        }
    }
    return fields;
}

unsigned KeyDecoder::field(const Fields& f, std::size_t i) { return i < f.size() ? f[i][0] : 0; }

void KeyDecoder::feed(std::span<const std::uint8_t> bytes) {
    held_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    decode(false);
}

void KeyDecoder::expire() {
    decode(true);
    skip_ = Skip::None;
    paste_ = false;
    pasteLines_ = LineEnds{};
}

void KeyDecoder::clear() {
    held_.clear();
    skip_ = Skip::None;
    paste_ = false;
    pasteLines_ = LineEnds{};
}

void KeyDecoder::push(std::optional<KeyCode> key) {
    if (key) sink_(*key);
}

void KeyDecoder::decode(bool final) {
    std::size_t pos = 0;
    while (pos < held_.size()) {
        const Step step = decodeOne(std::string_view(held_).substr(pos), final);
        if (step.outcome == Step::Outcome::NeedMore) break;
        pos += std::max<std::size_t>(step.used, 1);
    }
    held_.erase(0, pos);
}

KeyDecoder::Step KeyDecoder::decodeOne(std::string_view in, bool final) {
    if (paste_) return decodePaste(in, final);
    if (skip_ == Skip::String) return decodeString(in, final);
    const char c = in[0];
    if (skip_ == Skip::Sequence) {
        if (isParameterByte(c) || isIntermediateByte(c) || isFinalByte(c)) {
            if (isFinalByte(c)) skip_ = Skip::None;
            return done(1);
        }
        skip_ = Skip::None;
    }
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == kEsc) return decodeEscape(in, final);
    if (byte >= 0x80) return decodeHighByte(in, final);
    decodeControl(byte);
    return done(1);
}

// A byte below 80h on its own: a control code or a printable character.
void KeyDecoder::decodeControl(std::uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) {
        push(characterKeyCode(byte, {}));
        return;
    }
    switch (byte) {
        case 0x00: push(ext(0x03)); return;  // Ctrl-2 (Ctrl-@, Ctrl-Space)
        case 0x09: push(named(NamedKey::Tab, {})); return;
        case 0x0D: push(named(NamedKey::Enter, {})); return;
        case 0x08:
        case 0x7F:
            if (byte == options_.backspace) {
                push(named(NamedKey::Backspace, {}));
            } else if (byte == 0x7F) {
                push(named(NamedKey::Backspace, Modifiers{Modifiers::kCtrl}));
            } else {
                push(characterKeyCode('h', Modifiers{Modifiers::kCtrl}));
            }
            return;
        case 0x1C: push(characterKeyCode('\\', Modifiers{Modifiers::kCtrl})); return;
        case 0x1D: push(characterKeyCode(']', Modifiers{Modifiers::kCtrl})); return;
        case 0x1E: push(characterKeyCode('^', Modifiers{Modifiers::kCtrl})); return;
        case 0x1F: push(characterKeyCode('_', Modifiers{Modifiers::kCtrl})); return;
        default:  // Ctrl-A to Ctrl-Z
            push(characterKeyCode(byte + 0x60U, Modifiers{Modifiers::kCtrl}));
            return;
    }
}

KeyDecoder::Step KeyDecoder::decodeEscape(std::string_view in, bool final) {
    if (in.size() == 1) {
        if (!final) return needMore();
        push(named(NamedKey::Escape, {}));
        return done(1);
    }
    const Modifiers alt{Modifiers::kAlt};
    const char c = in[1];
    if (c == '[' || c == 'O') {
        if (in.size() == 2 && final) {  // ESC [ or ESC O and nothing after: Alt with the letter
            push(characterKeyCode(static_cast<unsigned char>(c), alt));
            return done(2);
        }
        return c == '[' ? decodeCsi(in, 2, final, false) : decodeSs3(in, 2, final, false);
    }
    if (kStringIntroducers.find(c) != std::string_view::npos) {
        if (in.size() > 2) {  // a control string: its text is dropped as it comes
            skip_ = Skip::String;
            return done(2);
        }
        if (!final) return needMore();  // alone at the timer's end: Alt with the character
    }
    if (c == kEsc) {  // ESC ESC: Alt with a sequence (rxvt), else Alt-Esc
        if (in.size() == 2 && !final) return needMore();
        if (in.size() > 3 && in[2] == '[') return decodeCsi(in, 3, final, true);
        if (in.size() > 3 && in[2] == 'O') return decodeSs3(in, 3, final, true);
        if (in.size() == 3 && (in[2] == '[' || in[2] == 'O') && !final) return needMore();
        push(named(NamedKey::Escape, alt));
        return done(2);
    }
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0x80) {
        if (!options_.utf8) return done(2);  // Alt with Meta: no such key
        const Utf8 u = decodeUtf8(in, 1);
        if (u.status == Utf8::Status::Incomplete && !final) return needMore();
        // Alt with a character outside ASCII gives nothing; an invalid byte is kept.
        if (u.status == Utf8::Status::Valid) return done(1 + u.length);
        push(named(NamedKey::Escape, {}));
        return done(1);
    }
    if (byte >= 0x20 && byte < 0x7F) {
        push(characterKeyCode(byte, alt));
    } else if (byte == 0x7F || byte == options_.backspace) {
        push(named(NamedKey::Backspace, alt));
    } else if (byte == 0x0D) {
        push(named(NamedKey::Enter, alt));
    } else if (byte == 0x09) {
        push(named(NamedKey::Tab, alt));
    }
    // ESC with another control code: Ctrl-Alt with a key, which gives nothing.
    return done(2);
}

// CSI in three stages: its framing (how many bytes, whether whole, dropped or unfinished),
// what a whole sequence of the modifier grammar means, and the irregular forms matched whole.
KeyDecoder::Step KeyDecoder::decodeCsi(std::string_view in, std::size_t start, bool final, bool alt) {
    const FramedCsi framed = frameCsi(in, start);
    switch (framed.frame) {
        case Frame::Unfinished:
            if (!final) return needMore();
            return done(in.size());  // an unfinished sequence at the timer's end is dropped
        case Frame::Dropped: return done(framed.used);
        case Frame::Irregular: pushExact(in.substr(0, framed.used), alt); return done(framed.used);
        case Frame::Whole: break;
    }
    // A private marker: an answer to a query. Intermediate bytes: no key has them.
    const Csi& csi = framed.csi;
    if (csi.marker == 0 && !csi.intermediates && !decodeCsiKey(csi, alt)) {
        pushExact(in.substr(0, framed.used), alt);
    }
    return done(framed.used);
}

KeyDecoder::FramedCsi KeyDecoder::frameCsi(std::string_view in, std::size_t start) {
    std::size_t i = start;
    if (i < in.size() && in[i] == '[') {  // the Linux console's ESC [ [ letter
        if (i + 1 >= in.size()) return {Frame::Unfinished, 0, {}};
        if (!isFinalByte(in[i + 1])) return {Frame::Dropped, i + 1, {}};
        return {Frame::Irregular, i + 2, {}};
    }
    Csi csi;
    if (i < in.size() && kPrivateMarkers.find(in[i]) != std::string_view::npos) csi.marker = in[i++];
    // Past the length limit, the rest of the sequence is dropped as it comes; the limit falls
    // on the same byte however the bytes arrive.
    const auto overlong = [&] {
        if (i - start <= kMaxSequence) return false;
        skip_ = Skip::Sequence;
        return true;
    };
    const std::size_t paramsStart = i;
    while (i < in.size() && isParameterByte(in[i])) {
        if (overlong()) return {Frame::Dropped, i, {}};
        ++i;
    }
    const std::size_t paramsEnd = i;
    bool dollarEnding = false;
    while (i < in.size() && isIntermediateByte(in[i])) {
        if (overlong()) return {Frame::Dropped, i, {}};
        // rxvt ends Shift-modified keys with $; in answers (private marker) $ is an
        // intermediate byte before the final.
        if (in[i] == '$' && csi.marker == 0 && paramsEnd > paramsStart) {
            dollarEnding = true;
            break;
        }
        ++i;
    }
    if (overlong()) return {Frame::Dropped, i, {}};
    if (!dollarEnding && i >= in.size()) return {Frame::Unfinished, 0, {}};
    // Malformed: the bytes so far are dropped, this one is decoded anew.
    if (!dollarEnding && !isFinalByte(in[i])) return {Frame::Dropped, i, {}};
    csi.params = in.substr(paramsStart, paramsEnd - paramsStart);
    csi.intermediates = i > paramsEnd && !dollarEnding;
    csi.final = in[i];
    return {Frame::Whole, i + 1, csi};
}

// The modifier grammar: CSI 1;m letter, kitty's CSI code;m u, CSI n;m ~ and rxvt's endings.
// False when the sequence is none of them.
bool KeyDecoder::decodeCsiKey(const Csi& csi, bool alt) {
    const Fields fields = parseFields(csi.params);
    Modifiers mods = modifiersOf(field(fields, 1));
    if (alt) mods.mask |= Modifiers::kAlt;

    // CSI row;column R answers the cursor-position question, whenever it comes. On row 1 it
    // reads like xterm's F3 with modifiers (CSI 1;m R); the report wins.
    if (csi.final == kCursorReportFinal && fields.size() == 2) return true;
    if (const auto key = finalKey(csi.final); key && fields.size() <= 2 && field(fields, 0) <= 1) {
        push(named(*key, mods));
        return true;
    }
    if (csi.final == kKittyFinal) {
        // kitty: code[:alternates];mods[:event].
        if (fields.size() > 1 && fields[1].size() > 1 && fields[1][1] == kKittyRelease) return true;
        push(codedKey(field(fields, 0), mods));
        return true;
    }
    for (const TildeEnding& ending : kTildeEndings) {
        if (ending.final != csi.final) continue;
        mods.mask |= ending.mods;
        decodeTilde(fields, mods, csi.final);
        return true;
    }
    return false;
}

void KeyDecoder::decodeTilde(const Fields& fields, Modifiers mods, char final) {
    const unsigned number = field(fields, 0);
    if (number == kPasteStart && final == '~') {
        paste_ = true;
        pasteLines_ = LineEnds{};
        return;
    }
    if (number == kModifyOtherKeys && fields.size() == 3) {  // CSI 27;m;code ~
        push(codedKey(field(fields, 2), mods));
        return;
    }
    if (fields.size() > 2) return;
    for (const TildeKey& k : kTildeKeys) {
        if (k.number == number) {
            push(named(k.key, mods));
            return;
        }
    }
    for (const UpperFunctionKey& k : kUpperFunctionKeys) {
        if (k.number == number) {
            mods.mask |= Modifiers::kShift;
            push(named(options_.linuxConsole ? k.linuxConsole : k.rxvt, mods));
            return;
        }
    }
}

// The irregular forms of CSI and SS3, matched whole: the key of the table with its
// modifiers, and Alt when an ESC comes before the sequence (rxvt's Alt). The other modifiers
// of the grammar have no place in these forms.
void KeyDecoder::pushExact(std::string_view sequence, bool alt) {
    const std::string_view bytes = alt ? sequence.substr(1) : sequence;
    for (const ExactSequence& s : kExactSequences) {
        if (s.bytes == bytes) {
            push(named(s.key, Modifiers{s.mods | (alt ? Modifiers::kAlt : 0U)}));
            return;
        }
    }
}

KeyDecoder::Step KeyDecoder::decodeSs3(std::string_view in, std::size_t start, bool final, bool alt) {
    std::size_t i = start;
    while (i < in.size() && in[i] >= '0' && in[i] <= '9' && i - start < 3) ++i;  // SS3 2 P
    if (i >= in.size()) {
        if (!final) return needMore();
        return done(in.size());
    }
    if (!isFinalByte(in[i])) return done(i);
    const char finalByte = in[i];
    Modifiers mods = modifiersOf(parseFields(in.substr(start, i - start))[0][0]);
    if (alt) mods.mask |= Modifiers::kAlt;
    if (const auto key = finalKey(finalByte)) {
        push(named(*key, mods));
    } else if (const auto at = kKeypadFinals.find(finalByte); at != std::string_view::npos) {
        push(characterKeyCode(static_cast<unsigned char>(kKeypadCharacters[at]), mods));
    } else {
        pushExact(in.substr(0, i + 1), alt);
    }
    return done(i + 1);
}

// The text of a control string, dropped up to its end: ST (ESC \) or BEL ends it, CAN or SUB
// cancels it, an ESC that starts anything but ST ends it and is decoded anew. Only an ESC at
// the end of what has come is held.
KeyDecoder::Step KeyDecoder::decodeString(std::string_view in, bool final) {
    const std::size_t end = in.find_first_of(kStringEnds);
    if (end != 0) return done(end == std::string_view::npos ? in.size() : end);
    if (in[0] != kEsc) {
        skip_ = Skip::None;
        return done(1);
    }
    if (in.size() == 1 && !final) return needMore();
    skip_ = Skip::None;
    if (in.size() > 1 && in[1] != '\\') return decodeEscape(in, final);
    return done(std::min<std::size_t>(in.size(), 2));  // ST, or at the timer's end its ESC alone
}

// A byte of 80h or more: UTF-8 in a UTF-8 locale, else (or where it is no UTF-8) 8-bit Meta.
KeyDecoder::Step KeyDecoder::decodeHighByte(std::string_view in, bool final) {
    const std::uint8_t lead = byteAt(in, 0);
    if (options_.utf8) {
        const Utf8 u = decodeUtf8(in, 0);
        if (u.status == Utf8::Status::Incomplete && !final) return needMore();
        if (u.status == Utf8::Status::Valid) {
            push(characterKeyCode(u.character, {}));
            return done(u.length);
        }
    }
    push(metaKey(lead));
    return done(1);
}

// Pasted text: typed as plain characters up to the end marker ESC [ 201 ~. Line ends
// (platform/LineEnds.h) become Enter; other control codes, and any ESC that does not start the
// end marker, are dropped.
KeyDecoder::Step KeyDecoder::decodePaste(std::string_view in, bool final) {
    const auto byte = byteAt(in, 0);
    const LineEnds before = pasteLines_;
    const LineEnds::Part part = pasteLines_.feed(byte);
    if (byte == 0x1B) {
        const std::string_view head = in.substr(0, std::min(in.size(), kPasteEndMarker.size()));
        if (kPasteEndMarker.substr(0, head.size()) != head) return done(1);
        if (!final && head.size() < kPasteEndMarker.size()) {
            pasteLines_ = before;
            return needMore();
        }
        // The end marker, or at the timer's end the start of one: the paste is over.
        paste_ = false;
        return done(head.size());
    }
    if (part != LineEnds::Part::Text) {
        if (part == LineEnds::Part::LineEnd) push(named(NamedKey::Enter, {}));
        return done(1);
    }
    if (byte == 0x09) {
        push(named(NamedKey::Tab, {}));
        return done(1);
    }
    if (byte < 0x20 || byte == 0x7F) return done(1);
    if (byte < 0x80) {
        push(characterKeyCode(byte, {}));
        return done(1);
    }
    const Utf8 u = decodeUtf8(in, 0);
    if (u.status == Utf8::Status::Incomplete && !final) {
        pasteLines_ = before;
        return needMore();
    }
    if (u.status == Utf8::Status::Valid) {
        push(characterKeyCode(u.character, {}));
        return done(u.length);
    }
    if (!options_.utf8) {
        if (const auto code = codeOfTyped(byte)) push(KeyCode{*code, 0});
    }
    return done(1);
}

}  // namespace rootfind::platform::terminal
