// The key decoder: the bytes terminals send for each key, and the character and scan codes the
// PC keyboard firmware gives for the same key.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/KeyDecoder.h"
#include "platform/PcKeys.h"

namespace rootfind::platform::terminal {
namespace {

// Renders raw bytes for failure messages: printable ASCII stands as itself and the rest as two hex
// digits, each followed by a space. The bytes of Up come out as "1B [ A ". The printable range
// starts at 0x21, so a space byte shows as "20" and can't be confused with the separators.
std::string hex(std::string_view bytes) {
    std::string s;
    // The longest piece is two hex digits, a space and the terminating NUL, 4 bytes, so 8 leave
    // room.
    char buf[8];
    for (char ch : bytes) {
        // Plain char may be signed. Without the cast a byte such as 0xE1 would be negative and
        // print sign-extended instead of as "E1".
        const auto c = static_cast<unsigned char>(ch);
        std::snprintf(buf, sizeof buf, c >= 0x21 && c < 0x7F ? "%c " : "%02X ", c);
        s += buf;
    }
    return s;
}

// Renders keys as {character,scan} in hex, so Up reads "{00,48} " and a plain a reads "{61,1E} ".
// An empty list gives an empty string, which is what a message shows when no key was decoded.
std::string show(const std::vector<KeyCode>& keys) {
    std::string s;
    char buf[16];
    for (KeyCode k : keys) {
        std::snprintf(buf, sizeof buf, "{%02X,%02X} ", k.character, k.scan);
        s += buf;
    }
    return s;
}

// A view of the same memory with no copy made: the text must outlive the use of the span.
// Typed::feed needs it only for the length of one call.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A decoder whose keys are collected in the order it gives them.
class Typed {
public:
    // The sink captures this, so every key the decoder gives, from feed or from expire, is
    // appended to this object's own list.
    explicit Typed(DecoderOptions options = {}) : decoder([this](KeyCode k) { keys_.push_back(k); }, options) {}
    // A copied decoder would still hold a sink pointing at the first object and would put its keys
    // in the wrong list. Declaring the copy operations deleted also keeps the compiler from
    // supplying moves.
    Typed(const Typed&) = delete;
    Typed& operator=(const Typed&) = delete;

    void feed(std::string_view bytes) { decoder.feed(bytesOf(bytes)); }
    // The keys given since the last take.
    std::vector<KeyCode> take() { return std::exchange(keys_, {}); }

    // Public so that tests can play the host's part themselves: run out the timer with expire,
    // flush with clear, and ask holding and inPaste.
    KeyDecoder decoder;

private:
    // Filled by the sink and emptied by take, so a test that takes twice sees in the second list
    // only what came after the first.
    std::vector<KeyCode> keys_;
};

// Everything the bytes give, the escape timer run out at the end.
std::vector<KeyCode> decode(std::string_view bytes, DecoderOptions options = {}) {
    // A new decoder for each call, so no state is carried from one table row to the next.
    Typed typed(options);
    typed.feed(bytes);
    // Some input is settled only here: a lone ESC stays held after feed and becomes the Esc key
    // when the timer runs out. Without this call the "Esc" row would give no key at all.
    typed.decoder.expire();
    return typed.take();
}

// Fed one byte at a time, as a slow line delivers them, with no timer running out between.
std::vector<KeyCode> decodeByteByByte(std::string_view bytes) {
    Typed typed;
    // Taking one-byte views by position, not up to a NUL, lets the zero byte of Ctrl-2 through
    // like the others.
    for (std::size_t i = 0; i < bytes.size(); ++i) typed.feed(bytes.substr(i, 1));
    typed.decoder.expire();
    return typed.take();
}

// A key with no character of its own: character 0, and the scan code alone tells which key it is.
// ext(0x48) is Up.
constexpr KeyCode ext(std::uint8_t scan) { return KeyCode{0, scan}; }

// One table row: the bytes of one key and the one code they must give. The key field is only a
// label for failure messages.
struct Case {
    const char* key;
    // A view made from a plain literal ends at the first NUL, so the row for Ctrl-2 passes its
    // length of 1 explicitly. In rows such as "\x1b" "a" the literal is split because a hex escape
    // takes in every hex digit that follows, and the a would become part of the number.
    std::string_view bytes;
    KeyCode expected;
};

// xterm's sequences (normal cursor-key mode, VT220-style function keys with modifiers as
// CSI 1;m), with the PC code for each key.
const Case kXterm[] = {
    {"a", "a", {0x61, 0x1E}},
    {"Shift-A", "A", {0x41, 0x1E}},
    {"1", "1", {0x31, 0x02}},
    {"!", "!", {0x21, 0x02}},
    {"space", " ", {0x20, 0x39}},
    {"Enter", "\r", {0x0D, 0x1C}},
    {"Ctrl-J", "\n", {0x0A, 0x24}},
    {"Tab", "\t", {0x09, 0x0F}},
    {"Shift-Tab", "\x1b[Z", ext(0x0F)},
    {"Backspace", "\x7f", {0x08, 0x0E}},
    {"Ctrl-H", "\b", {0x08, 0x23}},
    {"Esc", "\x1b", {0x1B, 0x01}},
    {"Ctrl-A", "\x01", {0x01, 0x1E}},
    {"Ctrl-C", "\x03", {0x03, 0x2E}},
    {"Ctrl-Z", "\x1a", {0x1A, 0x2C}},
    {"Ctrl-\\", "\x1c", {0x1C, 0x2B}},
    {"Ctrl-]", "\x1d", {0x1D, 0x1B}},
    {"Ctrl-^", "\x1e", {0x1E, 0x07}},
    {"Ctrl-_", "\x1f", {0x1F, 0x0C}},
    {"Ctrl-2", std::string_view("\0", 1), ext(0x03)},
    {"Alt-a", "\x1b" "a", ext(0x1E)},
    {"Alt-Z", "\x1bZ", ext(0x2C)},
    {"Alt-1", "\x1b" "1", ext(0x78)},
    {"Alt-0", "\x1b" "0", ext(0x81)},
    {"Alt--", "\x1b-", ext(0x82)},
    {"Alt-=", "\x1b=", ext(0x83)},
    {"Alt-Backspace", "\x1b\x7f", ext(0x0E)},
    {"Alt-Enter", "\x1b\r", ext(0x1C)},
    {"Up", "\x1b[A", ext(0x48)},
    {"Down", "\x1b[B", ext(0x50)},
    {"Right", "\x1b[C", ext(0x4D)},
    {"Left", "\x1b[D", ext(0x4B)},
    {"Home", "\x1b[H", ext(0x47)},
    {"End", "\x1b[F", ext(0x4F)},
    {"Insert", "\x1b[2~", ext(0x52)},
    {"Delete", "\x1b[3~", ext(0x53)},
    {"PgUp", "\x1b[5~", ext(0x49)},
    {"PgDn", "\x1b[6~", ext(0x51)},
    {"Ctrl-Left", "\x1b[1;5D", ext(0x73)},
    {"Ctrl-Right", "\x1b[1;5C", ext(0x74)},
    {"Ctrl-Up", "\x1b[1;5A", ext(0x8D)},
    {"Ctrl-Down", "\x1b[1;5B", ext(0x91)},
    {"Ctrl-Home", "\x1b[1;5H", ext(0x77)},
    {"Ctrl-End", "\x1b[1;5F", ext(0x75)},
    {"Ctrl-PgUp", "\x1b[5;5~", ext(0x84)},
    {"Ctrl-PgDn", "\x1b[6;5~", ext(0x76)},
    {"Ctrl-Insert", "\x1b[2;5~", ext(0x92)},
    {"Ctrl-Delete", "\x1b[3;5~", ext(0x93)},
    {"Shift-Left", "\x1b[1;2D", ext(0x4B)},
    {"Alt-Left", "\x1b[1;3D", ext(0x9B)},
    {"Alt-Home", "\x1b[1;3H", ext(0x97)},
    {"F1", "\x1bOP", ext(0x3B)},
    {"F2", "\x1bOQ", ext(0x3C)},
    {"F3", "\x1bOR", ext(0x3D)},
    {"F4", "\x1bOS", ext(0x3E)},
    {"F5", "\x1b[15~", ext(0x3F)},
    {"F6", "\x1b[17~", ext(0x40)},
    {"F7", "\x1b[18~", ext(0x41)},
    {"F8", "\x1b[19~", ext(0x42)},
    {"F9", "\x1b[20~", ext(0x43)},
    {"F10", "\x1b[21~", ext(0x44)},
    {"F11", "\x1b[23~", ext(0x85)},
    {"F12", "\x1b[24~", ext(0x86)},
    {"Shift-F1", "\x1b[1;2P", ext(0x54)},
    {"Shift-F5", "\x1b[15;2~", ext(0x58)},
    {"Shift-F10", "\x1b[21;2~", ext(0x5D)},
    {"Ctrl-F1", "\x1b[1;5P", ext(0x5E)},
    {"Ctrl-F10", "\x1b[21;5~", ext(0x67)},
    {"Alt-F1", "\x1b[1;3P", ext(0x68)},
    {"Alt-F10", "\x1b[21;3~", ext(0x71)},
    {"Shift-F11", "\x1b[23;2~", ext(0x87)},
    {"Shift-F12", "\x1b[24;2~", ext(0x88)},
    {"Ctrl-F11", "\x1b[23;5~", ext(0x89)},
    {"Ctrl-F12", "\x1b[24;5~", ext(0x8A)},
    {"Alt-F11", "\x1b[23;3~", ext(0x8B)},
    {"Alt-F12", "\x1b[24;3~", ext(0x8C)},
    {"Meta-F12 as Alt", "\x1b[24;9~", ext(0x8C)},
    {"e acute (UTF-8)", "\xc3\xa9", {0x82, 0x00}},
    {"pound sign (UTF-8)", "\xc2\xa3", {0x9C, 0x00}},
    {"box corner (UTF-8)", "\xe2\x94\x8c", {0xDA, 0x00}},
};

// The same keys as other terminals send them.
const Case kVariants[] = {
    {"Up, application mode (SS3)", "\x1bOA", ext(0x48)},
    {"Home, application mode", "\x1bOH", ext(0x47)},
    {"End, application mode", "\x1bOF", ext(0x4F)},
    {"Home, tmux and Linux", "\x1b[1~", ext(0x47)},
    {"End, tmux and Linux", "\x1b[4~", ext(0x4F)},
    {"Home, rxvt", "\x1b[7~", ext(0x47)},
    {"End, rxvt", "\x1b[8~", ext(0x4F)},
    {"Ctrl-Home, rxvt", "\x1b[7^", ext(0x77)},
    {"Ctrl-PgUp, rxvt", "\x1b[5^", ext(0x84)},
    {"Ctrl-Left, rxvt", "\x1bOd", ext(0x73)},
    {"Ctrl-Right, rxvt", "\x1bOc", ext(0x74)},
    {"Shift-Up, rxvt", "\x1b[a", ext(0x48)},
    {"Shift-Insert, rxvt", "\x1b[2$", ext(0x52)},
    {"Alt-Up, rxvt", "\x1b\x1b[A", ext(0x98)},
    {"F1, rxvt and old xterm", "\x1b[11~", ext(0x3B)},
    {"F4, rxvt and old xterm", "\x1b[14~", ext(0x3E)},
    {"Ctrl-F1, rxvt", "\x1b[11^", ext(0x5E)},
    {"Shift-F3, rxvt", "\x1b[25~", ext(0x56)},
    {"Shift-F10, rxvt", "\x1b[34~", ext(0x5D)},
    {"F1, Linux console", "\x1b[[A", ext(0x3B)},
    {"F5, Linux console", "\x1b[[E", ext(0x3F)},
    {"Shift-F1, old xterm SS3", "\x1bO2P", ext(0x54)},
    {"Ctrl-Left, VTE", "\x1b[1;5D", ext(0x73)},
    {"keypad Enter, application mode", "\x1bOM", {0x0D, 0x1C}},
    {"keypad 7, application mode", "\x1bOw", {0x37, 0x08}},
    {"Esc, kitty", "\x1b[27u", {0x1B, 0x01}},
    {"Enter, kitty", "\x1b[13u", {0x0D, 0x1C}},
    {"Ctrl-Enter, kitty", "\x1b[13;5u", {0x0A, 0x1C}},
    {"Ctrl-I, kitty", "\x1b[105;5u", {0x09, 0x17}},
    {"Ctrl-M, kitty", "\x1b[109;5u", {0x0D, 0x32}},
    {"Shift-Tab, kitty", "\x1b[9;2u", ext(0x0F)},
    {"Alt-x, kitty", "\x1b[120;3u", ext(0x2D)},
    {"Shift-a, kitty", "\x1b[97;2u", {0x41, 0x1E}},
    {"Ctrl-2, kitty", "\x1b[50;5u", ext(0x03)},
    {"keypad Left, kitty", "\x1b[57417u", ext(0x4B)},
    {"keypad 5, kitty", "\x1b[57404u", {0x35, 0x06}},
    {"F3, kitty", "\x1b[13~", ext(0x3D)},
    {"Ctrl-Enter, modifyOtherKeys", "\x1b[27;5;13~", {0x0A, 0x1C}},
    {"Ctrl-I, modifyOtherKeys", "\x1b[27;5;105~", {0x09, 0x17}},
    {"Alt-a, 8-bit Meta", "\xe1", ext(0x1E)},
    {"Alt-A, 8-bit Meta", "\xc1", ext(0x1E)},
};

TEST(KeyDecoder, EveryKeyAsXtermSendsIt) {
    for (const Case& c : kXterm) {
        const auto keys = decode(c.bytes);
        // An assertion and not an expectation, because the next line reads keys[0], which doesn't
        // exist if nothing was decoded. A wrong count therefore ends the test at that row, while a
        // wrong code lets the remaining rows run.
        ASSERT_EQ(keys.size(), 1U) << c.key << ": " << hex(c.bytes) << "-> " << show(keys);
        EXPECT_EQ(keys[0], c.expected) << c.key << ": got " << show(keys);
    }
}

// Runs with default options, so each form must be recognised without being told which terminal
// sent it. In the 8-bit Meta rows the top bit stands for Alt: 0xE1 less 0x80 is 0x61, the letter
// a. The same byte could also begin a three-byte UTF-8 character, but here nothing follows it
// before the timer runs out.
TEST(KeyDecoder, OtherTerminalsVariants) {
    for (const Case& c : kVariants) {
        const auto keys = decode(c.bytes);
        ASSERT_EQ(keys.size(), 1U) << c.key << ": " << hex(c.bytes) << "-> " << show(keys);
        EXPECT_EQ(keys[0], c.expected) << c.key << ": got " << show(keys);
    }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsDecodeTheSame) {
    for (const Case& c : kXterm) {
        // Compares the two ways of feeding with each other; that the result is also the right key
        // is checked by the xterm test above. An ESC given too early as the Esc key would show
        // here as an extra {1B,01}.
        EXPECT_EQ(decodeByteByByte(c.bytes), decode(c.bytes)) << c.key;
    }
}

// Checks the expected columns, not the decoder. Together with the equality checks above, it ties
// what is decoded to the key tables: a row whose code is missing from them fails here even if the
// decoder agrees with the row.
TEST(KeyDecoder, EveryProducedCodeIsAKeyOfTheTables) {
    for (const Case& c : kXterm) EXPECT_TRUE(isKnownKeyCode(c.expected)) << c.key;
    for (const Case& c : kVariants) EXPECT_TRUE(isKnownKeyCode(c.expected)) << c.key;
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimer) {
    Typed typed;
    typed.feed("\x1b");
    // Nothing may come out yet, since the same byte opens every CSI, SS3 and Alt sequence.
    EXPECT_TRUE(typed.take().empty());
    // The way a host learns that it has to run the timer; after expire has given the key it must
    // turn false again.
    EXPECT_TRUE(typed.decoder.holding());
    typed.decoder.expire();
    EXPECT_EQ(typed.take(), (std::vector<KeyCode>{{0x1B, 0x01}}));
    EXPECT_FALSE(typed.decoder.holding());
}

// The forms outside the modifier grammar, matched whole: each alone and after the ESC of
// rxvt's Alt (which adds Alt to the key's own modifiers, where the PC has such a key), and
// the same bytes with parameters or a marker inside, which are no key.
TEST(KeyDecoder, IrregularFormsAreMatchedWholeWithAltFromAnEscBefore) {
    const struct {
        const char* key;
        std::string_view bytes;
        // An empty list means that the bytes give no key. Shift-Up of rxvt shows the pair at work:
        // alone it is {00,48}, the same code as Up, and after another ESC it is {00,98}, the code
        // of Alt-Up.
        std::vector<KeyCode> plain, afterEsc;
    } cases[] = {
        {"F1, Linux console", "\x1b[[A", {ext(0x3B)}, {ext(0x68)}},
        {"F2, Linux console", "\x1b[[B", {ext(0x3C)}, {ext(0x69)}},
        {"F3, Linux console", "\x1b[[C", {ext(0x3D)}, {ext(0x6A)}},
        {"F4, Linux console", "\x1b[[D", {ext(0x3E)}, {ext(0x6B)}},
        {"F5, Linux console", "\x1b[[E", {ext(0x3F)}, {ext(0x6C)}},
        {"Shift-Up, rxvt", "\x1b[a", {ext(0x48)}, {ext(0x98)}},
        {"Shift-Down, rxvt", "\x1b[b", {ext(0x50)}, {ext(0xA0)}},
        {"Shift-Right, rxvt", "\x1b[c", {ext(0x4D)}, {ext(0x9D)}},
        {"Shift-Left, rxvt", "\x1b[d", {ext(0x4B)}, {ext(0x9B)}},
        {"Ctrl-Up, rxvt", "\x1bOa", {ext(0x8D)}, {}},  // the PC has no Ctrl-Alt-arrows
        {"Ctrl-Down, rxvt", "\x1bOb", {ext(0x91)}, {}},
        {"Ctrl-Right, rxvt", "\x1bOc", {ext(0x74)}, {}},
        {"Ctrl-Left, rxvt", "\x1bOd", {ext(0x73)}, {}},
        {"keypad Enter", "\x1bOM", {{0x0D, 0x1C}}, {ext(0x1C)}},
        {"Shift-Tab", "\x1b[Z", {ext(0x0F)}, {ext(0xA5)}},
        {"a Linux console form unknown", "\x1b[[F", {}, {}},
        {"an SS3 form unknown", "\x1bOe", {}, {}},
        {"Shift-Up with a parameter", "\x1b[1a", {}, {}},
        {"Shift-Up with modifiers", "\x1b[1;2a", {}, {}},
        {"Ctrl-Up with SS3 modifiers", "\x1bO2a", {}, {}},
        {"keypad Enter with SS3 modifiers", "\x1bO5M", {}, {}},
        {"Shift-Tab with a parameter", "\x1b[1Z", {}, {}},
        {"Shift-Tab with a private marker", "\x1b[?Z", {}, {}},
    };
    for (const auto& c : cases) {
        std::string afterEsc(1, '\x1b');  // built by appending: gcc 12 reports a false overlap for "..." + string
        afterEsc.append(c.bytes);
        // Whole lists are compared, not a first element, because many rows expect none and a tail
        // typed as text must count as a failure.
        EXPECT_EQ(decode(c.bytes), c.plain) << c.key << ": " << show(decode(c.bytes));
        EXPECT_EQ(decodeByteByByte(c.bytes), c.plain) << c.key << ", byte by byte";
        EXPECT_EQ(decode(afterEsc), c.afterEsc) << "Alt, " << c.key << ": " << show(decode(afterEsc));
        // The hardest split: the first ESC comes alone, then a second one, and neither may be
        // given as the Esc key before the rest has arrived.
        EXPECT_EQ(decodeByteByByte(afterEsc), c.afterEsc) << "Alt, " << c.key << ", byte by byte";
    }
}

// ESC [ and ESC O open the CSI and SS3 sequences, so they are held like a lone ESC. If nothing
// follows before the timer, they are read as Alt with the character itself: 0x1A is the scan code
// of the [ key and 0x18 that of O.
TEST(KeyDecoder, EscapeAndBracketAtTheTimerIsAltBracket) {
    EXPECT_EQ(decode("\x1b["), (std::vector<KeyCode>{ext(0x1A)}));
    EXPECT_EQ(decode("\x1bO"), (std::vector<KeyCode>{ext(0x18)}));
}

TEST(KeyDecoder, BackspaceFollowsTerminfo) {
    DecoderOptions ctrlH;
    // Swaps the roles of two bytes. By default 0x7F is Backspace {08,0E} and 0x08 is Ctrl-H
    // {08,23}; with this setting 0x08 is Backspace and 0x7F becomes {7F,0E}, still on the
    // Backspace key.
    ctrlH.backspace = 0x08;
    EXPECT_EQ(decode("\b", ctrlH), (std::vector<KeyCode>{{0x08, 0x0E}}));
    EXPECT_EQ(decode("\x7f", ctrlH), (std::vector<KeyCode>{{0x7F, 0x0E}})) << "Ctrl-Backspace";
}

// The same numbers mean different keys on different terminals, so an option has to decide. Without
// it 25 is rxvt's Shift-F3 {00,56} and 34 its Shift-F10 {00,5D}; with it they are Shift-F1 {00,54}
// and Shift-F8 {00,5B}.
TEST(KeyDecoder, LinuxConsoleShiftedFunctionKeys) {
    DecoderOptions linuxConsole;
    linuxConsole.linuxConsole = true;
    EXPECT_EQ(decode("\x1b[25~", linuxConsole), (std::vector<KeyCode>{ext(0x54)})) << "Shift-F1";
    EXPECT_EQ(decode("\x1b[34~", linuxConsole), (std::vector<KeyCode>{ext(0x5B)})) << "Shift-F8";
}

TEST(KeyDecoder, UnknownAndMalformedSequencesAreDroppedWhole) {
    const struct {
        const char* what;
        std::string_view bytes;
        // The x at the end of most rows is a probe. Exactly {78,2D} must come out: an extra key
        // before it means that part of the sequence was typed as text, and an empty list means
        // that the dropping went one byte too far. The rows without it check what interrupts a
        // sequence, or that an unfinished one gives nothing at the timer, unlike a bare ESC [.
        std::vector<KeyCode> expected;
    } cases[] = {
        {"unknown final", "\x1b[5z" "x", {{0x78, 0x2D}}},
        {"unknown number", "\x1b[99~" "x", {{0x78, 0x2D}}},
        {"intermediate byte", "\x1b[1 q" "x", {{0x78, 0x2D}}},
        {"device attributes answer", "\x1b[?62;22c" "x", {{0x78, 0x2D}}},
        {"cursor position report", "\x1b[12;40R" "x", {{0x78, 0x2D}}},
        {"control byte inside: the byte is kept", "\x1b[1;\x03", {{0x03, 0x2E}}},
        {"escape inside: a new sequence starts", "\x1b[1\x1b[A", {ext(0x48)}},
        {"unfinished at the timer", "\x1b[1;5", {}},
        {"kitty key release", "\x1b[97;1:3u" "x", {{0x78, 0x2D}}},
        {"Alt with Ctrl-A gives nothing", "\x1b\x01" "x", {{0x78, 0x2D}}},
        {"UTF-8 outside code page 437", "\xe2\x82\xac" "x", {{0x78, 0x2D}}},  // euro sign
        {"glyph of a control code", "\xe2\x99\xaa" "x", {{0x78, 0x2D}}},     // note: would be Enter
        {"stray continuation byte", "\x80" "x", {{0x78, 0x2D}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.expected) << c.what << ": " << show(decode(c.bytes));
    }
}

TEST(KeyDecoder, OverlongSequenceIsDroppedToItsEnd) {
    std::string bytes = "\x1b[";
    // Far more digits than a key sequence has. Giving up on the length alone isn't enough: the
    // rest must be skipped up to the final ~, or the remaining digits and the ~ would be typed as
    // keys before the x.
    bytes.append(500, '1');
    bytes += "~x";
    EXPECT_EQ(decodeByteByByte(bytes), (std::vector<KeyCode>{{0x78, 0x2D}}));
}

// What a terminal sends that is no key, then a pause, then typed keys: every typed key
// arrives, exactly as on a new decoder, however the bytes before the pause came.
TEST(KeyDecoder, KeysTypedAfterAPauseAllArrive) {
    // Six keys: 1, 2, Left, 3, Delete and Enter. It begins with digits on purpose of the check: a
    // decoder still inside a CSI sequence would take 1 and 2 as more parameters and lose them.
    const std::string typed = "12\x1b[D3\x1b[3~\r";
    const std::vector<KeyCode> expected = decode(typed);
    // Guards the reference itself. If a new decoder lost keys too, the comparisons below could
    // agree and prove nothing.
    ASSERT_EQ(expected.size(), 6U);
    const struct {
        const char* what;
        // Owns its bytes, because several rows are joined at run time and a view of such a
        // temporary would dangle.
        std::string before;
    } cases[] = {
        {"CSI and 100 digits", "\x1b[" + std::string(100, '1')},
        {"CSI and 60 digits", "\x1b[" + std::string(60, '1')},
        {"CSI and 5000 digits", "\x1b[" + std::string(5000, '7')},
        {"private CSI and 100 parameter bytes", "\x1b[?" + std::string(100, ';')},
        {"CSI and 100 intermediate bytes", "\x1b[1" + std::string(100, ' ')},
        {"OSC without its terminator", "\x1b]11;rgb:0000/0000/00"},
        {"OSC of 10000 bytes without its terminator", "\x1b]2;" + std::string(10000, 'a')},
        {"DCS without its terminator", "\x1bP1$r0;1m"},
        {"APC without its terminator", "\x1b_Gi=1;OK"},
        {"ESC in a string without the rest of ST", "\x1b]11;x\x1b"},
        {"paste without its end marker", "\x1b[200~pasted"},
        {"paste ending in half an end marker", "\x1b[200~ab\x1b[20"},
        {"paste with a CR last", "\x1b[200~ab\r"},
        {"SS3 and digits", "\x1bO12"},
        {"half a UTF-8 character", "\xe2\x94"},
        {"ESC ESC [", "\x1b\x1b["},
    };
    for (const auto& c : cases) {
        // Both ways of arrival are tried, since the bytes before the pause may be seen in one
        // piece or leave the decoder in a half-read state after each byte.
        for (bool byteByByte : {false, true}) {
            Typed decoder;
            if (byteByByte) {
                for (std::size_t i = 0; i < c.before.size(); ++i) decoder.feed(std::string_view(c.before).substr(i, 1));
            } else {
                decoder.feed(c.before);
            }
            // This is the pause. After it no state may remain: no held bytes, no open control
            // string, no open paste.
            decoder.decoder.expire();
            EXPECT_FALSE(decoder.decoder.holding()) << c.what;
            EXPECT_FALSE(decoder.decoder.inPaste()) << c.what;
            (void)decoder.take();
            // Keys given before the pause, such as the text of an unfinished paste, have been
            // taken and discarded just above, so the list that follows holds only what was typed.
            decoder.feed(typed);
            decoder.decoder.expire();
            const std::vector<KeyCode> keys = decoder.take();
            EXPECT_EQ(keys, expected) << c.what << (byteByByte ? ", byte by byte" : "") << ": "
                                      << show(keys);
        }
    }
}

TEST(KeyDecoder, AnOverlongSequenceRunsTheEscapeTimer) {
    Typed typed;
    typed.feed("\x1b[" + std::string(100, '1'));
    // An overlong sequence must count as unfinished even though it can no longer be a key. If
    // holding said false, a host relying on it wouldn't start the timer, and the next keys typed
    // would be skipped as part of the sequence.
    EXPECT_TRUE(typed.decoder.holding()) << "unfinished: the caller must run the timer";
    EXPECT_TRUE(typed.take().empty());
}

TEST(KeyDecoder, ControlStringsAreDroppedWholeUpToTheirTerminator) {
    const struct {
        const char* what;
        std::string bytes;
        // The x after each string must be the first key to come out, except where an ESC that
        // doesn't start ST begins a sequence of its own: there Up comes first, then x. The row of
        // 20000 characters shows that a string is dropped to its terminator whatever its length.
        std::vector<KeyCode> expected;
    } cases[] = {
        {"OSC colour answer, ST", "\x1b]11;rgb:0000/0000/0000\x1b\\x", {{0x78, 0x2D}}},
        {"OSC colour answer, BEL", "\x1b]10;rgb:ffff/ffff/ffff\ax", {{0x78, 0x2D}}},
        {"DCS answer", "\x1bP1$r0;1m\x1b\\x", {{0x78, 0x2D}}},
        {"DCS version answer", "\x1bP>|xterm(390)\x1b\\x", {{0x78, 0x2D}}},
        {"APC", "\x1b_Gi=31;OK\x1b\\x", {{0x78, 0x2D}}},
        {"PM", "\x1b^private\x1b\\x", {{0x78, 0x2D}}},
        {"SOS", "\x1bXstart of string\x1b\\x", {{0x78, 0x2D}}},
        {"control codes inside", "\x1b]0;a\r\x03\tb\x1b\\x", {{0x78, 0x2D}}},
        {"UTF-8 inside", "\x1b]2;\xc3\xa9\xe2\x94\x8c\x1b\\x", {{0x78, 0x2D}}},
        {"CAN cancels", "\x1b]11;rgb\x18x", {{0x78, 0x2D}}},
        {"SUB cancels", "\x1bP1$r\x1ax", {{0x78, 0x2D}}},
        {"an ESC that is no ST ends it", "\x1b]11;rgb\x1b[Ax", {ext(0x48), {0x78, 0x2D}}},
        {"two answers in a row", "\x1b]10;a\a\x1b]11;b\x1b\\x", {{0x78, 0x2D}}},
        {"empty", "\x1b]\x1b\\x", {{0x78, 0x2D}}},
        {"long", "\x1b]52;c;" + std::string(20000, 'Q') + "\ax", {{0x78, 0x2D}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes), c.expected) << c.what << ": " << show(decode(c.bytes));
        // Here the ESC of ST arrives without its backslash, so the decoder has to wait for the
        // next byte to know whether the string ends or a new sequence starts.
        EXPECT_EQ(decodeByteByByte(c.bytes), c.expected) << c.what << ", byte by byte";
    }
}

// The same two bytes open a control string when more follows and are an Alt key when nothing does.
// The code is that of the physical key, whatever the shift: Alt-^ is 0x7D, the 6 key, five on from
// Alt-1 at 0x78, and Alt-_ has the 0x82 of Alt--.
TEST(KeyDecoder, StringIntroducersAloneAreAltKeys) {
    const Case cases[] = {
        {"Alt-]", "\x1b]", ext(0x1B)},
        {"Alt-P", "\x1bP", ext(0x19)},
        {"Alt-_", "\x1b_", ext(0x82)},
        {"Alt-^", "\x1b^", ext(0x7D)},
        {"Alt-X", "\x1bX", ext(0x2D)},
    };
    for (const Case& c : cases) {
        Typed typed;
        typed.feed(c.bytes);
        // Giving the Alt key at once would be wrong for a terminal's answer, whose remaining bytes
        // would then be typed as text.
        EXPECT_TRUE(typed.take().empty()) << c.key << ": decided by the timer";
        typed.decoder.expire();
        EXPECT_EQ(typed.take(), (std::vector<KeyCode>{c.expected})) << c.key;
    }
}

// However late it comes, a cursor-position report is no key: on row 1 it reads like xterm's
// F3 with modifiers, which is given up for it.
TEST(KeyDecoder, CursorPositionReportsAreNeverKeys) {
    // Read as row and column. The reports with row 1 and a small column are the ambiguous ones: by
    // the pattern of Shift-F1, CSI 1;2P, the report CSI 1;2R would be Shift-F3. The others have a
    // row other than 1 or a column too large for a modifier.
    const std::string_view reports[] = {
        "\x1b[1;1R", "\x1b[1;2R", "\x1b[1;3R", "\x1b[1;5R", "\x1b[1;8R", "\x1b[1;16R",
        "\x1b[1;40R", "\x1b[1;80R", "\x1b[2;5R", "\x1b[25;1R", "\x1b[999;999R",
    };
    for (std::string_view report : reports) {
        const std::string bytes = std::string(report) + "x";
        EXPECT_EQ(decode(bytes), (std::vector<KeyCode>{{0x78, 0x2D}})) << hex(report);
        EXPECT_EQ(decodeByteByByte(bytes), (std::vector<KeyCode>{{0x78, 0x2D}})) << hex(report);
    }
    // F3 in its other forms stays F3.
    EXPECT_EQ(decode("\x1bOR"), (std::vector<KeyCode>{ext(0x3D)}));
    EXPECT_EQ(decode("\x1b[13~"), (std::vector<KeyCode>{ext(0x3D)}));
    EXPECT_EQ(decode("\x1b[13;2~"), (std::vector<KeyCode>{ext(0x56)})) << "Shift-F3, VT220 form";
    EXPECT_EQ(decode("\x1bO2R"), (std::vector<KeyCode>{ext(0x56)})) << "Shift-F3, old xterm SS3";
}

TEST(KeyDecoder, APasteWithoutItsEndEndsAtAPauseOrAFlush) {
    const std::string_view start = "\x1b[200~ab";
    // Chosen because an open paste would change them: inside one, the ESC is dropped and the rest
    // of Left would be typed as the text "[D".
    const std::string_view after[] = {"\x1b[D", "\x1b", "\x03"};
    const std::vector<KeyCode> typed = {ext(0x4B), {0x1B, 0x01}, {0x03, 0x2E}};  // Left, Esc, Ctrl-C
    for (bool flush : {false, true}) {
        Typed decoder;
        decoder.feed(start);
        EXPECT_TRUE(decoder.decoder.inPaste());
        std::vector<KeyCode> keys = decoder.take();  // the pasted text, as it came
        if (flush) {
            // A flush has to close the paste as well as drop held bytes; otherwise the keys that
            // follow would still be treated as pasted text.
            decoder.decoder.clear();
            keys.clear();  // and the host's queue flushed with it
        } else {
            decoder.decoder.expire();
        }
        EXPECT_FALSE(decoder.decoder.inPaste()) << (flush ? "flush" : "pause");
        for (std::string_view key : after) {  // typed one by one
            decoder.feed(key);
            // Run after each key because the Esc among them is given only by the timer.
            decoder.decoder.expire();
            const std::vector<KeyCode> more = decoder.take();
            keys.insert(keys.end(), more.begin(), more.end());
        }
        std::vector<KeyCode> expected = typed;
        // The two ways differ only in the text already delivered: after a pause the pasted a and b
        // stay in front of the typed keys, while a flush discards them.
        if (!flush) expected.insert(expected.begin(), {{0x61, 0x1E}, {0x62, 0x30}});
        EXPECT_EQ(keys, expected) << (flush ? "flush" : "pause") << ": " << show(keys);
    }
}

TEST(KeyDecoder, PasteIsTypedAsPlainText) {
    // The same three bytes, ESC [ A, occur twice: inside the paste they give the two text keys [
    // and A, and after the end marker they give Up.
    const auto keys = decode("\x1b[200~" "a\x1b[Ab\r\nc\td\xc3\xa9\x1b[201~" "\x1b[A");
    const std::vector<KeyCode> expected = {
        {0x61, 0x1E},               // a
        {0x5B, 0x1A}, {0x41, 0x1E},  // "[A": the ESC dropped, the rest typed
        {0x62, 0x30},               // b
        {0x0D, 0x1C},               // CR LF: one Enter
        {0x63, 0x2E}, {0x09, 0x0F}, {0x64, 0x20},
        {0x82, 0x00},  // e acute
        ext(0x48),     // after the paste, sequences are keys again
    };
    EXPECT_EQ(keys, expected) << show(keys);
}

TEST(KeyDecoder, PasteEndSplitAcrossReads) {
    // Inside a paste an ESC may begin the end marker, so it and what follows must be held until
    // the marker is complete or ruled out. Any part of "[201~" let through as text would appear
    // between b and Down.
    EXPECT_EQ(decodeByteByByte("\x1b[200~" "ab\x1b[201~" "\x1b[B"),
              (std::vector<KeyCode>{{0x61, 0x1E}, {0x62, 0x30}, ext(0x50)}));
}

TEST(KeyDecoder, NonUtf8LocaleTakesHighBytesAsMeta) {
    DecoderOptions latin;
    latin.utf8 = false;
    // 0xE1 without its top bit is 0x61, the letter a, so the result is Alt-a with scan code 0x1E.
    EXPECT_EQ(decode("\xe1", latin), (std::vector<KeyCode>{ext(0x1E)}));
}

// The keys decoded are the sink's already; the flush drops what is held.
TEST(KeyDecoder, ClearDropsHeldBytes) {
    Typed typed;
    // Two plain characters, given at once, and then the opening of a CSI sequence, which is held.
    typed.feed("ab\x1b[");
    EXPECT_EQ(typed.take(), (std::vector<KeyCode>{{0x61, 0x1E}, {0x62, 0x30}}));
    typed.decoder.clear();
    // Running the timer proves that nothing was left: without the clear, the held ESC [ would now
    // come out as {00,1A}.
    typed.decoder.expire();
    EXPECT_TRUE(typed.take().empty()) << "not Alt-[";
}

}  // namespace
}  // namespace rootfind::platform::terminal
