/*
 * Turns key events into changes of the line buffer and a list of effects for the caller to carry
 * out. Typed characters wait in the type-ahead group and enter the line together through
 * insertGroup, while editing codes go through dispatchEdit to the helpers that move, insert or
 * delete. Those helpers record the old caret and length in a Change, so the display can work from
 * the finished line. An entry starts with beginEntry; after that, editStep and endOfInput are
 * called again, with the effects carried out each time, until eventTaken is true.
 */
#include "input/LineEditor.h"

#include <algorithm>

namespace rootfind::input {

namespace {

// The array has one byte more than kMaxLineLength, so the zero fits even behind 255 characters.
void terminate(LineBuffer& line) { line.bytes[line.lineLength] = 0; }

// The caret moves with nothing changed: the display writes or steps over the cells between.
void moveCaret(EditorState& state, std::size_t caret, Effects& effects) {
    LineBuffer& line = state.line;
    if (caret == line.caret) return;
    // Queued before the caret is overwritten, because the Change must hold the old position.
    effects.add({Effect::Kind::Redraw, Change{Change::kNothingChanged, line.caret, line.lineLength}});
    line.caret = caret;
}

// A group goes in at the caret, shifting the rest (insert mode) or over it (overwrite mode);
// a group that would make the line longer than 255 is refused whole with one beep.
void insertGroup(EditorState& state, std::span<const std::uint8_t> group, Effects& effects) {
    if (group.empty()) return;
    LineBuffer& line = state.line;
    const std::size_t caret = line.caret;
    const std::size_t length = line.lineLength;
    // With length 10, caret 8 and a group of 4, insert mode gives 14; overwrite mode gives max(10,
    // 12) = 12, replacing two characters and appending two.
    const std::size_t newLength = state.insertMode ? length + group.size() : std::max(length, caret + group.size());
    if (newLength > kMaxLineLength) {
        effects.add({Effect::Kind::Beep, {}});
        return;
    }
    if (state.insertMode) {
        // The tail moves right onto itself, so it is copied from its end; a forward copy would
        // overwrite bytes not yet moved.
        std::copy_backward(line.bytes.begin() + static_cast<std::ptrdiff_t>(caret),
                           line.bytes.begin() + static_cast<std::ptrdiff_t>(length),
                           line.bytes.begin() + static_cast<std::ptrdiff_t>(newLength));
    }
    std::copy(group.begin(), group.end(), line.bytes.begin() + static_cast<std::ptrdiff_t>(caret));
    line.lineLength = newLength;
    line.caret = caret + group.size();
    terminate(line);
    ++state.groupsInserted;
    effects.add({Effect::Kind::Redraw, Change{caret, caret, length}});
}

// The group is emptied even when insertGroup refuses it. If it stayed, editStep would leave the
// event untaken every time and the caller's loop would not end.
void insertWaitingGroup(EditorState& state, Effects& effects) {
    const TypeAhead waiting = state.typeAhead;
    state.typeAhead.count = 0;
    insertGroup(state, waiting.group(), effects);
}

// Needs index < lineLength. In "ABCD" with the caret at 2, Backspace passes index 1 and the caret
// follows to 1; Del passes index 2 and the caret stays.
void deleteAt(EditorState& state, std::size_t index, Effects& effects) {
    LineBuffer& line = state.line;
    effects.add({Effect::Kind::Redraw, Change{index, line.caret, line.lineLength}});
    std::copy(line.bytes.begin() + static_cast<std::ptrdiff_t>(index + 1),
              line.bytes.begin() + static_cast<std::ptrdiff_t>(line.lineLength),
              line.bytes.begin() + static_cast<std::ptrdiff_t>(index));
    --line.lineLength;
    line.caret = std::min(line.caret, index);
    terminate(line);
}

// The line from `length` on is erased; the caret ends at `caret`.
void truncate(EditorState& state, std::size_t length, std::size_t caret, Effects& effects) {
    LineBuffer& line = state.line;
    effects.add({Effect::Kind::Redraw, Change{length, line.caret, line.lineLength}});
    line.lineLength = length;
    line.caret = caret;
    terminate(line);
}

// Skips separators first, then the word before them: in "AB, CD" caret 4 goes back to 2 and then
// to 0.
std::size_t wordLeft(const LineBuffer& line) {
    std::size_t i = line.caret;
    while (i > 0 && !isWordChar(line.bytes[i - 1])) --i;
    while (i > 0 && isWordChar(line.bytes[i - 1])) --i;
    return i;
}

// Passes the rest of the word, then the separators: in "AB, CD" caret 0 goes to 2 and then to 4.
// In the last word it stops at lineLength.
std::size_t wordRight(const LineBuffer& line) {
    std::size_t i = line.caret;
    while (i < line.lineLength && isWordChar(line.bytes[i])) ++i;
    while (i < line.lineLength && !isWordChar(line.bytes[i])) ++i;
    return i;
}

// The movement and erase codes, Enter, break and Ctrl-J leave overwrite mode on.
constexpr bool endsInsertMode(std::uint8_t code) {
    switch (code) {
        case edit::kWordLeft:
        case edit::kBreak:
        case edit::kEraseToEnd:
        case edit::kWordRight:
        case edit::kLineFeed:
        case edit::kHome:
        case edit::kEnter:
        case edit::kEnd:
        case edit::kEraseLine:
        case edit::kRight:
        case edit::kLeft:
            return true;
        default:
            return false;
    }
}

void dispatchEdit(EditorState& state, std::uint8_t code, Effects& effects) {
    LineBuffer& line = state.line;
    // Insert must stay out of endsInsertMode: with the mode cleared here first, its toggle below
    // could only switch it on.
    if (endsInsertMode(code)) state.insertMode = false;
    switch (code) {
        case edit::kWordLeft:
            moveCaret(state, wordLeft(line), effects);
            break;
        case edit::kBreak:
            moveCaret(state, line.lineLength, effects);
            effects.add({Effect::Kind::Break, {}});
            break;
        case edit::kEraseToEnd:
            truncate(state, line.caret, line.caret, effects);
            break;
        case edit::kWordRight:
            moveCaret(state, wordRight(line), effects);
            break;
        case edit::kLineFeed:
            break;
        case edit::kHome:
            moveCaret(state, 0, effects);
            break;
        case edit::kEnter:
            // The mark comes before the caret move, since the redraw takes the cursor to the end
            // of the line. These three effects fill Effects::items, so a step has no room for a
            // fourth.
            effects.add({Effect::Kind::MarkPosition, {}});
            moveCaret(state, line.lineLength, effects);
            effects.add({Effect::Kind::Enter, {}});
            break;
        case edit::kEnd:
            moveCaret(state, line.lineLength, effects);
            break;
        case edit::kEraseLine:
            truncate(state, 0, 0, effects);
            break;
        case edit::kRight:
            // editStep gets here only with an empty group, so the blank has room.
            if (line.caret < line.lineLength) {
                moveCaret(state, line.caret + 1, effects);
            } else {
                // At the end a blank is typed: it waits in the group like any typed character.
                state.typeAhead.bytes[state.typeAhead.count++] = ' ';
            }
            break;
        case edit::kLeft:
            if (line.caret > 0) moveCaret(state, line.caret - 1, effects);
            break;
        case edit::kBackspace:
            // At index 0 the character under the caret goes instead.
            if (line.lineLength > 0) deleteAt(state, line.caret > 0 ? line.caret - 1 : 0, effects);
            break;
        case edit::kTab: {
            static constexpr std::array<std::uint8_t, 8> kBlanks = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
            // Blanks up to the next multiple of 8: three from caret 5, eight from caret 8. From
            // caret 250 they would reach 256, so the tab is refused with a beep.
            insertGroup(state, std::span(kBlanks).first(8 - line.caret % 8), effects);
            break;
        }
        case edit::kInsert:
            state.insertMode = !state.insertMode;
            break;
        case edit::kKeyLine:
            effects.add({Effect::Kind::ToggleKeyLine, {}});
            break;
        case edit::kDelete:
            if (line.caret < line.lineLength) deleteAt(state, line.caret, effects);
            break;
        default:  // Ctrl-G, Ctrl-L, Ctrl-PgDn, Up, Down
            effects.add({Effect::Kind::Beep, {}});
            break;
    }
}

// Function keys F1 to F12 do nothing; the other Special codes beep.
constexpr bool silentSpecial(std::uint8_t code) { return code >= 0x20 && code <= 0x2B; }

}  // namespace

bool Effects::contains(Effect::Kind kind) const {
    // Only the first count items are searched, because unused slots default to Redraw and would
    // match falsely.
    return std::any_of(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count),
                       [kind](const Effect& e) { return e.kind == kind; });
}

void beginEntry(EditorState& state) { state = EditorState{}; }

Effects editStep(EditorState& state, KeyEvent event) {
    Effects effects;
    // A 17th character finds 16 waiting: this step inserts those, and the repeated call puts the
    // character into the emptied group.
    const bool gathers = event.kind == KeyKind::Char && !state.typeAhead.full();
    if (!gathers && !state.typeAhead.empty()) {
        insertWaitingGroup(state, effects);
        // Handling the event here as well could change the line twice in one step, and the first
        // Redraw would then be drawn from the wrong text.
        effects.eventTaken = false;
        return effects;
    }
    switch (event.kind) {
        case KeyKind::Special:
            if (!silentSpecial(event.code)) effects.add({Effect::Kind::Beep, {}});
            break;
        case KeyKind::Refused:
            effects.add({Effect::Kind::Beep, {}});
            break;
        case KeyKind::Edit:
            dispatchEdit(state, event.code, effects);
            break;
        case KeyKind::Char:
            state.typeAhead.bytes[state.typeAhead.count++] = event.code;
            break;
    }
    return effects;
}

Effects insertTypeAhead(EditorState& state) {
    Effects effects;
    insertWaitingGroup(state, effects);
    return effects;
}

Effects endOfInput(EditorState& state) {
    Effects effects;
    if (!state.typeAhead.empty()) {
        insertWaitingGroup(state, effects);
        // The repeated call finds the group empty and goes on to the caret move.
        effects.eventTaken = false;
        return effects;
    }
    moveCaret(state, state.line.lineLength, effects);
    return effects;
}

}  // namespace rootfind::input
