#pragma once
// The codes the PC keyboard firmware (the enhanced-keyboard read service) gives for each key:
// character code and scan code. Cursor keys are given as the numeric-keypad keys give them
// (character code 00h), which both the plain and the enhanced read services deliver.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/Types.h"

namespace rootfind::platform {

// The keys that terminals send as sequences.
enum class NamedKey : std::uint8_t {
    Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Enter, Tab, Backspace, Escape,
};
inline constexpr std::size_t kNamedKeyCount = 26;
static_assert(kNamedKeyCount == static_cast<std::size_t>(NamedKey::Escape) + 1, "one row per named key");

// Modifier state as terminals encode it: the parameter m of CSI 1;m A is 1 + this mask.
struct Modifiers {
    static constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;
    unsigned mask = 0;

    bool shift() const { return (mask & kShift) != 0; }
    bool alt() const { return (mask & (kAlt | kMeta)) != 0; }
    bool ctrl() const { return (mask & kCtrl) != 0; }
};

// One named key with the codes it gives alone and with Shift, Ctrl or Alt; nullopt where the
// firmware gives nothing for that combination.
struct NamedKeyCodes {
    std::optional<KeyCode> plain, shift, ctrl, alt;
};

inline constexpr KeyCode ext(std::uint8_t scan) { return KeyCode{0x00, scan}; }

// Ctrl-Break, as the firmware's read service gives it: character and scan code both 00h.
inline constexpr KeyCode kCtrlBreakKey{0x00, 0x00};
// Enter on the main keyboard: carriage return, scan code 1Ch.
inline constexpr KeyCode kEnterKey{0x0D, 0x1C};

// IBM PC/AT and enhanced keyboard BIOS, interrupt 16h, functions 10h/11h.
inline constexpr std::array<NamedKeyCodes, kNamedKeyCount> kNamedKeyCodes = {{
    //  plain          shift          ctrl           alt
    {ext(0x48), ext(0x48), ext(0x8D), ext(0x98)},  // Up
    {ext(0x50), ext(0x50), ext(0x91), ext(0xA0)},  // Down
    {ext(0x4D), ext(0x4D), ext(0x74), ext(0x9D)},  // Right
    {ext(0x4B), ext(0x4B), ext(0x73), ext(0x9B)},  // Left
    {ext(0x47), ext(0x47), ext(0x77), ext(0x97)},  // Home
    {ext(0x4F), ext(0x4F), ext(0x75), ext(0x9F)},  // End
    {ext(0x49), ext(0x49), ext(0x84), ext(0x99)},  // PageUp
    {ext(0x51), ext(0x51), ext(0x76), ext(0xA1)},  // PageDown
    {ext(0x52), ext(0x52), ext(0x92), ext(0xA2)},  // Insert
    {ext(0x53), ext(0x53), ext(0x93), ext(0xA3)},  // Delete
    {ext(0x3B), ext(0x54), ext(0x5E), ext(0x68)},  // F1
    {ext(0x3C), ext(0x55), ext(0x5F), ext(0x69)},  // F2
    {ext(0x3D), ext(0x56), ext(0x60), ext(0x6A)},  // F3
    {ext(0x3E), ext(0x57), ext(0x61), ext(0x6B)},  // F4
    {ext(0x3F), ext(0x58), ext(0x62), ext(0x6C)},  // F5
    {ext(0x40), ext(0x59), ext(0x63), ext(0x6D)},  // F6
    {ext(0x41), ext(0x5A), ext(0x64), ext(0x6E)},  // F7
    {ext(0x42), ext(0x5B), ext(0x65), ext(0x6F)},  // F8
    {ext(0x43), ext(0x5C), ext(0x66), ext(0x70)},  // F9
    {ext(0x44), ext(0x5D), ext(0x67), ext(0x71)},  // F10
    {ext(0x85), ext(0x87), ext(0x89), ext(0x8B)},  // F11
    {ext(0x86), ext(0x88), ext(0x8A), ext(0x8C)},  // F12
    {kEnterKey, kEnterKey, KeyCode{0x0A, 0x1C}, ext(0x1C)},                      // Enter
    {KeyCode{0x09, 0x0F}, ext(0x0F), ext(0x94), ext(0xA5)},                      // Tab
    {KeyCode{0x08, 0x0E}, KeyCode{0x08, 0x0E}, KeyCode{0x7F, 0x0E}, ext(0x0E)},  // Backspace
    {KeyCode{0x1B, 0x01}, KeyCode{0x1B, 0x01}, std::nullopt, ext(0x01)},         // Escape
}};

// The scan code of the key that types an ASCII character on the US layout (20h-7Eh).
std::uint8_t scanOfAscii(char c);

// The code for a named key with modifiers: Ctrl wins over Alt, Alt over Shift; Ctrl together
// with Alt gives nothing.
std::optional<KeyCode> namedKeyCode(NamedKey key, Modifiers mods);

// The code for a character key (Unicode) with modifiers, as the firmware gives it: Shift
// shifts on the US layout, Ctrl gives the control codes, Alt gives 00h and the scan code.
std::optional<KeyCode> characterKeyCode(char32_t character, Modifiers mods);

// True for every code this decoder can produce: the fuzzer's oracle.
bool isKnownKeyCode(KeyCode key);

}  // namespace rootfind::platform
