#pragma once
// The scenario's keys as the PC's keyboard firmware gives them, and the PC's text page as the
// checks read it, for the rigs that hand the program its keys as codes and read its page as
// cells (the in-memory host, the web host over a stand-in page).

#include <vector>

#include "Scenario.h"
#include "platform/PcKeys.h"
#include "platform/Types.h"

namespace rootfind::test::scenario {

inline platform::KeyCode named(platform::NamedKey key, unsigned mods = 0) { return *platform::namedKeyCode(key, {mods}); }

// The keys as the PC's keyboard gives them.
inline std::vector<platform::KeyCode> codesOf(const Key& key) {
    using platform::Modifiers;
    using platform::NamedKey;
    switch (key.name) {
        case Key::Name::Text: {
            std::vector<platform::KeyCode> codes;
            for (char c : key.text) codes.push_back(*platform::characterKeyCode(static_cast<unsigned char>(c), {}));
            return codes;
        }
        case Key::Name::Enter: return {named(NamedKey::Enter)};
        case Key::Name::Esc: return {named(NamedKey::Escape)};
        case Key::Name::Tab: return {named(NamedKey::Tab)};
        case Key::Name::Backspace: return {named(NamedKey::Backspace)};
        case Key::Name::Left: return {named(NamedKey::Left)};
        case Key::Name::Right: return {named(NamedKey::Right)};
        case Key::Name::Home: return {named(NamedKey::Home)};
        case Key::Name::End: return {named(NamedKey::End)};
        case Key::Name::Ins: return {named(NamedKey::Insert)};
        case Key::Name::Del: return {named(NamedKey::Delete)};
        case Key::Name::CtrlLeft: return {named(NamedKey::Left, Modifiers::kCtrl)};
        case Key::Name::CtrlRight: return {named(NamedKey::Right, Modifiers::kCtrl)};
        case Key::Name::CtrlC: return {*platform::characterKeyCode(U'c', {Modifiers::kCtrl})};
        case Key::Name::CtrlT: return {*platform::characterKeyCode(U't', {Modifiers::kCtrl})};
    }
    return {};
}

// The page: cellAt(row, column) its cell (from 0), the cursor's cell (from 0) and shape.
template <class CellAt>
Snapshot snapshotOfPage(CellAt cellAt, unsigned cursorRow, unsigned cursorColumn, platform::CursorShape shape) {
    Snapshot screen;
    for (unsigned r = 0; r < platform::kPageRows; ++r) {
        for (unsigned c = 0; c < platform::kPageColumns; ++c) {
            const platform::Cell cell = cellAt(r, c);
            screen.rows[r][c] = static_cast<char>(cell.code);
            screen.foreground[r * platform::kPageColumns + c] = cell.foreground();
            screen.background[r * platform::kPageColumns + c] = cell.background();
        }
    }
    screen.cursorRow = cursorRow + 1U;
    screen.cursorColumn = cursorColumn + 1U;
    screen.shapeSeen = true;
    screen.insertShape = shape.start < shape.stop;
    return screen;
}

}  // namespace rootfind::test::scenario
