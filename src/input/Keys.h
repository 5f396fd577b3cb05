#pragma once
// Keys: what one key means to line entry. The keyboard firmware gives a character code and a
// scan code; readKey turns them into a KeyEvent by the translation tables of the line editor.
// Bytes of redirected standard input are translated like typed character codes.

#include <cstdint>
#include <optional>

#include "platform/Pc.h"
#include "platform/Types.h"

namespace rootfind::input {

enum class KeyKind : std::uint8_t {
    Char,     // a byte to be stored in the line
    Edit,     // an editing code, dispatched through the edit table
    Special,  // a function-key or Alt code: 20h..2Bh do nothing, 2Ch..31h and 41h..5Ah beep
    Refused,  // the key only beeps
};

struct KeyEvent {
    KeyKind kind = KeyKind::Char;
    std::uint8_t code = 0;
    friend constexpr bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Editing codes of the edit table (the code of the key that usually gives them).
namespace edit {
inline constexpr std::uint8_t kWordLeft = 0x02;
inline constexpr std::uint8_t kBreak = 0x03;
inline constexpr std::uint8_t kEraseToEnd = 0x05;
inline constexpr std::uint8_t kWordRight = 0x06;
inline constexpr std::uint8_t kBell = 0x07;
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kHome = 0x0B;
inline constexpr std::uint8_t kCtrlHome = 0x0C;
inline constexpr std::uint8_t kEnter = 0x0D;
inline constexpr std::uint8_t kEnd = 0x0E;
inline constexpr std::uint8_t kInsert = 0x12;
inline constexpr std::uint8_t kKeyLine = 0x14;
inline constexpr std::uint8_t kEraseLine = 0x15;
inline constexpr std::uint8_t kCtrlPgDn = 0x1A;
inline constexpr std::uint8_t kRight = 0x1C;
inline constexpr std::uint8_t kLeft = 0x1D;
inline constexpr std::uint8_t kUp = 0x1E;
inline constexpr std::uint8_t kDown = 0x1F;
inline constexpr std::uint8_t kDelete = 0x7F;
}  // namespace edit

// The enhanced keyboard calls are used on machines with model byte FCh or below, or FEh,
// whose firmware data area reports an enhanced keyboard (keyboard flags bit 4).
bool usesEnhancedKeyboard(const platform::MachineInfo& machine);

// The event of one key; nullopt for a key that is ignored (no effect, no sound).
std::optional<KeyEvent> translateKey(platform::KeyCode key, bool enhancedKeyboard);

// The event of one byte of redirected standard input: codes 01h..1Fh as typed, 0 stored as
// FEh, the byte FEh refused (it beeps and is dropped), every other byte stored.
KeyEvent translateInputByte(std::uint8_t byte);

// Waits for a key that is not ignored and returns its event.
KeyEvent readKey(platform::Pc& pc);

}  // namespace rootfind::input
