#include "input/Keys.h"

#include <array>
#include <cstddef>

namespace rootfind::input {

namespace {

// What an entry of the translation tables does; Ignore marks keys with no effect and no sound.
enum class Action : std::uint8_t { Ignore, Char, Edit, Special, Refused };

// The one character code of a key that the keyboard ignores: no effect and no sound.
constexpr bool isIgnoredCharacter(std::uint8_t c) { return c == 0xFD; }

struct Translation {
    Action action = Action::Ignore;
    std::uint8_t code = 0;
};

constexpr Translation stored(std::uint8_t code) { return {Action::Char, code}; }
constexpr Translation editing(std::uint8_t code) { return {Action::Edit, code}; }

// Character codes 00h..1Fh; the Char rows are stored as data. Entry 0 is never used (code 0 is
// Ctrl-Break or an extended key).
constexpr std::array<Translation, 32> kControlCodes = {{
    {},                          // 00
    stored(0x01),                // 01 Ctrl-A
    editing(edit::kWordLeft),    // 02 Ctrl-B
    editing(edit::kBreak),       // 03 Ctrl-C
    stored(0x04),                // 04 Ctrl-D
    editing(edit::kEraseToEnd),  // 05 Ctrl-E
    editing(edit::kWordRight),   // 06 Ctrl-F
    editing(edit::kBell),        // 07 Ctrl-G (beeps)
    editing(edit::kBackspace),   // 08 Backspace, Ctrl-H
    editing(edit::kTab),         // 09 Tab, Ctrl-I
    editing(edit::kLineFeed),    // 0A Ctrl-J, Ctrl-Enter
    editing(edit::kHome),        // 0B Ctrl-K
    editing(edit::kCtrlHome),    // 0C Ctrl-L (beeps)
    editing(edit::kEnter),       // 0D Enter, Ctrl-M
    editing(edit::kEnd),         // 0E Ctrl-N
    stored(0x0F),                // 0F Ctrl-O
    stored(0x10),                // 10 Ctrl-P
    stored(0x11),                // 11 Ctrl-Q
    editing(edit::kInsert),      // 12 Ctrl-R
    stored(0x13),                // 13 Ctrl-S
    editing(edit::kKeyLine),     // 14 Ctrl-T
    editing(edit::kEraseLine),   // 15 Ctrl-U
    stored(0x16),                // 16 Ctrl-V
    stored(0x17),                // 17 Ctrl-W
    stored(0x18),                // 18 Ctrl-X
    stored(0x19),                // 19 Ctrl-Y
    stored(0x1A),                // 1A Ctrl-Z
    editing(edit::kEraseLine),   // 1B Esc, like Ctrl-U
    editing(edit::kRight),       // 1C Ctrl-backslash
    editing(edit::kLeft),        // 1D Ctrl-]
    editing(edit::kUp),          // 1E Ctrl-^ (beeps)
    editing(edit::kDown),        // 1F Ctrl-_ (beeps)
}};
static_assert(std::size(kControlCodes) == 0x20);

struct ScanRow {
    std::uint8_t firstScan;
    std::uint8_t lastScan;
    Action action;
    std::uint8_t firstCode;  // the code of firstScan; the range counts up from it
};

// Extended keys (character code 0, or E0h/F0h on an enhanced keyboard) by scan code; the
// scan codes are those of the PC keyboard firmware. A scan code in no row is ignored.
constexpr ScanRow kExtendedKeys[] = {
    {0x3B, 0x44, Action::Special, 0x20},         // F1..F10: no effect
    {0x85, 0x86, Action::Special, 0x2A},         // F11, F12: no effect
    {0x87, 0x8C, Action::Special, 0x2C},         // Shift/Ctrl/Alt-F11, -F12: beep
    {0x10, 0x10, Action::Special, 'Q'},          // Alt-letters, keyboard rows QWERTYUIOP,
    {0x11, 0x11, Action::Special, 'W'},          // ASDFGHJKL and ZXCVBNM: beep
    {0x12, 0x12, Action::Special, 'E'},
    {0x13, 0x13, Action::Special, 'R'},
    {0x14, 0x14, Action::Special, 'T'},
    {0x15, 0x15, Action::Special, 'Y'},
    {0x16, 0x16, Action::Special, 'U'},
    {0x17, 0x17, Action::Special, 'I'},
    {0x18, 0x18, Action::Special, 'O'},
    {0x19, 0x19, Action::Special, 'P'},
    {0x1E, 0x1E, Action::Special, 'A'},
    {0x1F, 0x1F, Action::Special, 'S'},
    {0x20, 0x20, Action::Special, 'D'},
    {0x21, 0x21, Action::Special, 'F'},
    {0x22, 0x22, Action::Special, 'G'},
    {0x23, 0x23, Action::Special, 'H'},
    {0x24, 0x24, Action::Special, 'J'},
    {0x25, 0x25, Action::Special, 'K'},
    {0x26, 0x26, Action::Special, 'L'},
    {0x2C, 0x2C, Action::Special, 'Z'},
    {0x2D, 0x2D, Action::Special, 'X'},
    {0x2E, 0x2E, Action::Special, 'C'},
    {0x2F, 0x2F, Action::Special, 'V'},
    {0x30, 0x30, Action::Special, 'B'},
    {0x31, 0x31, Action::Special, 'N'},
    {0x32, 0x32, Action::Special, 'M'},
    {0x47, 0x47, Action::Edit, edit::kHome},       // Home
    {0x4F, 0x4F, Action::Edit, edit::kEnd},        // End
    {0x4B, 0x4B, Action::Edit, edit::kLeft},       // Left
    {0x4D, 0x4D, Action::Edit, edit::kRight},      // Right
    {0x48, 0x48, Action::Edit, edit::kUp},         // Up (beeps)
    {0x50, 0x50, Action::Edit, edit::kDown},       // Down (beeps)
    {0x52, 0x52, Action::Edit, edit::kInsert},     // Ins
    {0x53, 0x53, Action::Edit, edit::kDelete},     // Del
    {0x73, 0x73, Action::Edit, edit::kWordLeft},   // Ctrl-Left
    {0x74, 0x74, Action::Edit, edit::kWordRight},  // Ctrl-Right
    {0x75, 0x75, Action::Edit, edit::kEraseToEnd}, // Ctrl-End
    {0x76, 0x76, Action::Edit, edit::kCtrlPgDn},   // Ctrl-PgDn (beeps)
    {0x77, 0x77, Action::Edit, edit::kCtrlHome},   // Ctrl-Home (beeps)
    {0x03, 0x03, Action::Refused, 0},              // Ctrl-2
    {0x0F, 0x0F, Action::Refused, 0},              // Shift-Tab
    {0x49, 0x49, Action::Refused, 0},              // PgUp
    {0x51, 0x51, Action::Refused, 0},              // PgDn
    {0x54, 0x71, Action::Refused, 0},              // Shift-, Ctrl-, Alt-F1..F10
    {0x72, 0x72, Action::Refused, 0},              // Ctrl-PrtSc
    {0x78, 0x83, Action::Refused, 0},              // Alt-1..Alt-=
    {0x84, 0x84, Action::Refused, 0},              // Ctrl-PgUp
};

constexpr std::array<Translation, 256> kByScanCode = [] {
    std::array<Translation, 256> table{};
    for (const ScanRow& row : kExtendedKeys) {
        for (unsigned scan = row.firstScan; scan <= row.lastScan; ++scan) {
            const unsigned code = row.action == Action::Refused ? 0U : row.firstCode + (scan - row.firstScan);
            table[scan] = {row.action, static_cast<std::uint8_t>(code)};
        }
    }
    return table;
}();
static_assert(kByScanCode[0x44].code == 0x29 && kByScanCode[0x86].code == 0x2B && kByScanCode[0x8C].code == 0x31);

std::optional<KeyEvent> eventOf(Translation t) {
    switch (t.action) {
        case Action::Char:
            return KeyEvent{KeyKind::Char, t.code};
        case Action::Edit:
            return KeyEvent{KeyKind::Edit, t.code};
        case Action::Special:
            return KeyEvent{KeyKind::Special, t.code};
        case Action::Refused:
            return KeyEvent{KeyKind::Refused, 0};
        case Action::Ignore:
            break;
    }
    return std::nullopt;
}

}  // namespace

bool usesEnhancedKeyboard(const platform::MachineInfo& machine) {
    const bool enhancedModel = machine.modelByte <= 0xFC || machine.modelByte == 0xFE;
    return enhancedModel && (machine.keyboardFlags & 0x10U) != 0;
}

std::optional<KeyEvent> translateKey(platform::KeyCode key, bool enhancedKeyboard) {
    const std::uint8_t c = key.character;
    if (c == 0 && key.scan == 0) return KeyEvent{KeyKind::Edit, edit::kBreak};  // Ctrl-Break's entry
    if (c == 0 || (enhancedKeyboard && (c == 0xE0 || c == 0xF0))) return eventOf(kByScanCode[key.scan]);
    if (c < 0x20) return eventOf(kControlCodes[c]);
    if (isIgnoredCharacter(c)) return std::nullopt;
    return KeyEvent{KeyKind::Char, c};
}

KeyEvent translateInputByte(std::uint8_t byte) {
    if (byte == 0) return KeyEvent{KeyKind::Char, 0xFE};
    if (byte == 0xFE) return KeyEvent{KeyKind::Refused, 0};
    if (byte < 0x20) return *eventOf(kControlCodes[byte]);
    return KeyEvent{KeyKind::Char, byte};
}

KeyEvent readKey(platform::Pc& pc) {
    const bool enhanced = usesEnhancedKeyboard(pc.machineInfo());
    for (;;) {
        if (std::optional<KeyEvent> event = translateKey(pc.readKey(), enhanced)) return *event;
    }
}

}  // namespace rootfind::input
