#pragma once
// The line editor's policy: the LineBuffer, the insert mode and the typeAhead group, and what
// each key does to them. It touches no screen and no keyboard: each step takes the state and
// one event and returns the screen work it leaves (redraws, beeps, the key line switch, the
// end of the entry) for the entry loop to carry out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "input/Keys.h"

namespace rootfind::input {

inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kTypeAheadLength = 16;

// The typed line: lineLength bytes, always followed by a zero byte; caret in 0..lineLength.
struct LineBuffer {
    std::array<std::uint8_t, kMaxLineLength + 1> bytes{};
    std::size_t lineLength = 0;
    std::size_t caret = 0;

    std::span<const std::uint8_t> text() const { return {bytes.data(), lineLength}; }
};

// Characters typed but not yet in the line, inserted as one group.
struct TypeAhead {
    std::array<std::uint8_t, kTypeAheadLength> bytes{};
    std::size_t count = 0;

    bool empty() const { return count == 0; }
    bool full() const { return count == kTypeAheadLength; }
    std::span<const std::uint8_t> group() const { return {bytes.data(), count}; }
};

struct EditorState {
    LineBuffer line;
    bool insertMode = false;
    TypeAhead typeAhead;
    std::size_t groupsInserted = 0;  // groups that went into the line during this entry
};

// One change of the line for the display: the first index whose byte changed (none for a
// caret move alone), and the caret and length before the change. The line as the step leaves
// it gives the rest.
struct Change {
    static constexpr std::size_t kNothingChanged = SIZE_MAX;
    std::size_t firstChanged = kNothingChanged;
    std::size_t oldCaret = 0;
    std::size_t oldLength = 0;
    friend constexpr bool operator==(const Change&, const Change&) = default;
};

struct Effect {
    enum class Kind : std::uint8_t {
        Redraw,          // bring the screen in line with the buffer after `change`
        Beep,
        ToggleKeyLine,
        MarkPosition,    // Enter: the output position the entry leaves is where the cursor is now
        Enter,           // the entry ends with the line
        Break,           // Ctrl-C or Ctrl-Break: the program stops
    };
    Kind kind = Kind::Redraw;
    Change change{};
    friend constexpr bool operator==(const Effect&, const Effect&) = default;
};

// The effects of one step, in the order they are carried out. A step changes the line at most
// once, so a Redraw always describes the line as the step leaves it.
struct Effects {
    std::array<Effect, 3> items{};
    std::size_t count = 0;
    // False when the step only inserted the waiting group that had to go in before the event:
    // the same event is then given to editStep again.
    bool eventTaken = true;

    void add(Effect e) { items[count++] = e; }
    std::span<const Effect> all() const& { return {items.data(), count}; }
    std::span<const Effect> all() const&& = delete;  // the span would outlive the effects
    bool contains(Effect::Kind kind) const;
};

// Digits and the letters A to Z and a to z: what word left and word right move over.
constexpr bool isWordChar(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Empties the line and the group and switches insert mode off, as at the start of an entry.
void beginEntry(EditorState& state);

// One event. A Char joins the group; any other event, and a Char that finds the group full,
// needs the waiting group inserted first: then the step inserts only the group and leaves the
// event untaken. Otherwise the event does what the edit table says.
Effects editStep(EditorState& state, KeyEvent event);

// Inserts the waiting group, if any: the entry loop calls it when no key is waiting.
Effects insertTypeAhead(EditorState& state);

// Redirected standard input has ended: the waiting group goes in (a step of its own, the end
// left untaken), then the caret moves to the end.
Effects endOfInput(EditorState& state);

}  // namespace rootfind::input
