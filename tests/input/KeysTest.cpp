// The translation of firmware keys and of redirected input bytes into line-entry events.

#include <gtest/gtest.h>

#include <optional>

#include "input/Keys.h"
#include "platform/HeadlessHost.h"

namespace rootfind::input {

// GoogleTest finds this overload through the argument's namespace, which is why it stands outside
// the unnamed namespace below. It also serves for the event inside a std::optional. The code is
// widened to int so that a control code such as 0Dh shows as a number and not as a raw character.
void PrintTo(const KeyEvent& e, std::ostream* out) {
    *out << "kind " << static_cast<int>(e.kind) << " code " << std::hex << int{e.code};
}

namespace {

using platform::KeyCode;

// The kind is part of the expected result, because the same code occurs under different kinds: 20h
// is a blank as a Char and F1 as a Special.
constexpr KeyEvent ch(std::uint8_t c) { return {KeyKind::Char, c}; }
constexpr KeyEvent ed(std::uint8_t c) { return {KeyKind::Edit, c}; }
constexpr KeyEvent sp(std::uint8_t c) { return {KeyKind::Special, c}; }
// A refused key still yields an event, unlike an ignored one, which yields nothing.
constexpr KeyEvent kRefused{KeyKind::Refused, 0};

TEST(TranslateKey, EveryRowOfTheTables) {
    struct Case {
        const char* key;
        KeyCode code;
        // Empty where the key gives no event at all; readKey passes over such keys and waits for
        // the next.
        std::optional<KeyEvent> expected;
    };
    // With a zero character the scan code selects the event; otherwise the character does. Several
    // keys share one event: Left (scan 4Bh) and Ctrl-] (character 1Dh) both give Edit 1Dh.
    // Function keys follow two offsets: F1 to F10 are the scan code less 1Bh (3Bh gives 20h, 44h
    // gives 29h), while F11 to Alt-F12 are the scan code less 5Bh (85h gives 2Ah, 8Ch gives 31h).
    const Case cases[] = {
        {"Ctrl-Break's entry", {0, 0}, ed(edit::kBreak)},
        {"Ctrl-C", {0x03, 0x2E}, ed(edit::kBreak)},
        {"F1", {0, 0x3B}, sp(0x20)},
        {"F10", {0, 0x44}, sp(0x29)},
        {"F11", {0, 0x85}, sp(0x2A)},
        {"F12", {0, 0x86}, sp(0x2B)},
        {"Shift-F11", {0, 0x87}, sp(0x2C)},
        {"Alt-F12", {0, 0x8C}, sp(0x31)},
        {"Alt-A", {0, 0x1E}, sp('A')},
        {"Alt-Q", {0, 0x10}, sp('Q')},
        {"Alt-Z", {0, 0x2C}, sp('Z')},
        {"Alt-M", {0, 0x32}, sp('M')},
        {"Alt-L", {0, 0x26}, sp('L')},
        {"Home", {0, 0x47}, ed(0x0B)},
        {"End", {0, 0x4F}, ed(0x0E)},
        {"Left", {0, 0x4B}, ed(0x1D)},
        {"Right", {0, 0x4D}, ed(0x1C)},
        {"Up", {0, 0x48}, ed(0x1E)},
        {"Down", {0, 0x50}, ed(0x1F)},
        {"Ins", {0, 0x52}, ed(0x12)},
        {"Del", {0, 0x53}, ed(0x7F)},
        {"Ctrl-Left", {0, 0x73}, ed(0x02)},
        {"Ctrl-Right", {0, 0x74}, ed(0x06)},
        {"Ctrl-End", {0, 0x75}, ed(0x05)},
        {"Ctrl-PgDn", {0, 0x76}, ed(0x1A)},
        {"Ctrl-Home", {0, 0x77}, ed(0x0C)},
        {"Ctrl-2", {0, 0x03}, kRefused},
        {"Shift-Tab", {0, 0x0F}, kRefused},
        {"PgUp", {0, 0x49}, kRefused},
        {"PgDn", {0, 0x51}, kRefused},
        {"Shift-F1", {0, 0x54}, kRefused},
        {"Alt-F10", {0, 0x71}, kRefused},
        {"Ctrl-PrtSc", {0, 0x72}, kRefused},
        {"Alt-1", {0, 0x78}, kRefused},
        {"Alt-=", {0, 0x83}, kRefused},
        {"Ctrl-PgUp", {0, 0x84}, kRefused},
        {"an extended key in no row", {0, 0x01}, std::nullopt},
        {"keypad 5", {0, 0x4C}, std::nullopt},
        {"Ctrl-A", {0x01, 0x1E}, ch(0x01)},
        {"Ctrl-B", {0x02, 0x30}, ed(0x02)},
        {"Ctrl-D", {0x04, 0}, ch(0x04)},
        {"Ctrl-E", {0x05, 0}, ed(0x05)},
        {"Ctrl-F", {0x06, 0}, ed(0x06)},
        {"Ctrl-G", {0x07, 0}, ed(0x07)},
        {"Backspace", {0x08, 0x0E}, ed(0x08)},
        {"Tab", {0x09, 0x0F}, ed(0x09)},
        {"Ctrl-Enter", {0x0A, 0x1C}, ed(0x0A)},
        {"Ctrl-K", {0x0B, 0}, ed(0x0B)},
        {"Ctrl-L", {0x0C, 0}, ed(0x0C)},
        {"Enter", {0x0D, 0x1C}, ed(0x0D)},
        {"Ctrl-N", {0x0E, 0}, ed(0x0E)},
        {"Ctrl-O", {0x0F, 0}, ch(0x0F)},
        {"Ctrl-P", {0x10, 0}, ch(0x10)},
        {"Ctrl-Q", {0x11, 0}, ch(0x11)},
        {"Ctrl-R", {0x12, 0}, ed(0x12)},
        {"Ctrl-S", {0x13, 0}, ch(0x13)},
        {"Ctrl-T", {0x14, 0}, ed(0x14)},
        {"Ctrl-U", {0x15, 0}, ed(0x15)},
        {"Ctrl-V", {0x16, 0}, ch(0x16)},
        {"Ctrl-Z", {0x1A, 0}, ch(0x1A)},
        {"Esc", {0x1B, 0x01}, ed(0x15)},
        {"Ctrl-backslash", {0x1C, 0}, ed(0x1C)},
        {"Ctrl-]", {0x1D, 0}, ed(0x1D)},
        {"Ctrl-^", {0x1E, 0}, ed(0x1E)},
        {"Ctrl-_", {0x1F, 0}, ed(0x1F)},
        {"blank", {0x20, 0x39}, ch(0x20)},
        {"Ç (80h)", {0x80, 0}, ch(0x80)},
        {"FCh", {0xFC, 0}, ch(0xFC)},
        {"FDh is ignored", {0xFD, 0}, std::nullopt},
        {"FEh", {0xFE, 0}, ch(0xFE)},
        {"FFh", {0xFF, 0}, ch(0xFF)},
        {"E0h on a plain keyboard is a character", {0xE0, 0x48}, ch(0xE0)},
    };
    // False selects the plain keyboard, on which the E0h row must stay a character.
    for (const Case& c : cases) EXPECT_EQ(translateKey(c.code, false), c.expected) << c.key;
}

// On an enhanced keyboard E0h and F0h act as a zero character does, so scan 48h is Up and 53h is
// Del. E1h shows that neighbouring characters are left alone.
TEST(TranslateKey, EnhancedKeyboardMarksE0AndF0AsExtended) {
    EXPECT_EQ(translateKey({0xE0, 0x48}, true), ed(edit::kUp));
    EXPECT_EQ(translateKey({0xF0, 0x53}, true), ed(edit::kDelete));
    EXPECT_EQ(translateKey({0xE1, 0x48}, true), ch(0xE1));
}

TEST(UsesEnhancedKeyboard, ModelByteAndKeyboardFlags) {
    struct Case {
        std::uint8_t model;
        std::uint8_t flags;
        bool expected;
    };
    // Both conditions must hold. FDh and FFh fail although flag 10h is set, and EFh, which has
    // every bit but 10h, shows that no other flag can stand in for it.
    const Case cases[] = {{0xFC, 0x10, true}, {0xF8, 0x10, true}, {0xFE, 0x10, true}, {0xFD, 0x10, false},
                          {0xFF, 0x10, false}, {0xFC, 0x00, false}, {0xFC, 0xEF, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(usesEnhancedKeyboard({c.model, c.flags, true}), c.expected)
            << "model " << std::hex << int{c.model} << " flags " << int{c.flags};
    }
}

TEST(ReadKey, IgnoredKeysKeepTheWaitGoingSilently) {
    platform::HeadlessHost host;
    platform::Pc pc(host, host.handles());
    // All keys are queued before the first read. That read must pass over three ignored ones to
    // reach 'a', leaving the E0h key for the second.
    host.typeKeys({{0, 0x01}, {0xFD, 0}, {0, 0x4C}, {'a', 0x1E}, {0xE0, 0x4B}});
    EXPECT_EQ(readKey(pc), ch('a'));
    // Checked before the second read, so the count covers just the three ignored keys and 'a'.
    EXPECT_EQ(host.bells(), 0);
    // The default machine (model FCh, enhanced keyboard flag) reads E0h as an extended key.
    EXPECT_EQ(readKey(pc), ed(edit::kLeft));
}

TEST(TranslateInputByte, TypedCodesWithZeroAndFEhExceptions) {
    struct Case {
        std::uint8_t byte;
        KeyEvent expected;
    };
    // A redirected byte has no scan code, so results differ from the keyboard's: 00h becomes the
    // character FEh instead of a break or an extended key, FEh itself is refused, and FDh is a
    // character although the keyboard translation ignores it.
    const Case cases[] = {{0x00, ch(0xFE)}, {0xFE, kRefused}, {0x0D, ed(edit::kEnter)}, {0x0A, ed(edit::kLineFeed)},
                          {0x1B, ed(edit::kEraseLine)}, {0x03, ed(edit::kBreak)}, {0x01, ch(0x01)}, {0xFD, ch(0xFD)},
                          {0xFF, ch(0xFF)}, {'7', ch('7')}};
    for (const Case& c : cases) EXPECT_EQ(translateInputByte(c.byte), c.expected) << "byte " << std::hex << int{c.byte};
}

}  // namespace
}  // namespace rootfind::input
