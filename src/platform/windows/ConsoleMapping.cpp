/*
 * Pure translations between PC conventions and the Windows console's, with no console call made
 * here. Key events pass through a table of named keys first and only then through their character,
 * to become firmware key codes. For output, changedRectangles compares the cells already shown
 * with a new frame to find what to write, while blinkText, pcColourTable and consoleCursor turn
 * attributes, palette and cursor shape into forms the console takes. The functions share no
 * mutable state and can be called in any order.
 */
#include "platform/windows/ConsoleMapping.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CodePage437.h"
#include "platform/Palette.h"
#include "platform/PcKeys.h"

namespace rootfind::platform::windows {
namespace {

struct VirtualKey {
    WORD code;
    NamedKey key;
};

// The keys the console reports by their virtual-key codes, the grey keys and the keypad's
// alike (the enhanced flag tells them apart; the firmware gives both the same codes here).
constexpr std::array<VirtualKey, 26> kVirtualKeys = {{
    {VK_UP, NamedKey::Up},         {VK_DOWN, NamedKey::Down},       {VK_RIGHT, NamedKey::Right},
    {VK_LEFT, NamedKey::Left},     {VK_HOME, NamedKey::Home},       {VK_END, NamedKey::End},
    {VK_PRIOR, NamedKey::PageUp},  {VK_NEXT, NamedKey::PageDown},   {VK_INSERT, NamedKey::Insert},
    {VK_DELETE, NamedKey::Delete}, {VK_F1, NamedKey::F1},           {VK_F2, NamedKey::F2},
    {VK_F3, NamedKey::F3},         {VK_F4, NamedKey::F4},           {VK_F5, NamedKey::F5},
    {VK_F6, NamedKey::F6},         {VK_F7, NamedKey::F7},           {VK_F8, NamedKey::F8},
    {VK_F9, NamedKey::F9},         {VK_F10, NamedKey::F10},         {VK_F11, NamedKey::F11},
    {VK_F12, NamedKey::F12},       {VK_RETURN, NamedKey::Enter},    {VK_TAB, NamedKey::Tab},
    {VK_BACK, NamedKey::Backspace}, {VK_ESCAPE, NamedKey::Escape},
}};

// Left and right Ctrl, and left and right Alt, fold into one bit each; lock keys and the enhanced
// flag are ignored.
Modifiers modifiersOf(DWORD state) {
    Modifiers mods;
    if ((state & SHIFT_PRESSED) != 0) mods.mask |= Modifiers::kShift;
    if ((state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0) mods.mask |= Modifiers::kCtrl;
    if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0) mods.mask |= Modifiers::kAlt;
    return mods;
}

// The console colour order (blue 1, green 2, red 4) to the virtual-terminal order (red 1,
// green 2, blue 4).
constexpr unsigned sgrColour(unsigned colour) {
    // Green keeps its place while red and blue swap: 6 (red and green) becomes 2 | 1 = 3. Bits
    // above the low three are dropped, so brightness has to be handled by the caller.
    return ((colour & 1U) << 2) | (colour & 2U) | ((colour & 4U) >> 2);
}

}  // namespace

std::optional<KeyCode> pcKeyOf(const KEY_EVENT_RECORD& event) {
    if (event.bKeyDown == 0 || event.wVirtualKeyCode == VK_CANCEL) return std::nullopt;
    const Modifiers mods = modifiersOf(event.dwControlKeyState);
    const auto named = std::find_if(kVirtualKeys.begin(), kVirtualKeys.end(),
                                    [&](const VirtualKey& k) { return k.code == event.wVirtualKeyCode; });
    // This must come before the character tests: Enter, Tab, Backspace and Escape also carry
    // control characters, and would otherwise be taken for Ctrl with a letter.
    if (named != kVirtualKeys.end()) return namedKeyCode(named->key, mods);

    const auto character = static_cast<char32_t>(event.uChar.UnicodeChar);
    if (character == 0) return std::nullopt;  // a modifier alone, a dead key
    const auto scan = static_cast<std::uint8_t>(event.wVirtualScanCode);
    // Right Alt on many layouts is Ctrl and Alt together and types a character of its own.
    const bool altGr = mods.ctrl() && mods.alt();
    if (mods.alt() && !altGr) {
        // Only Alt is passed on, so a Shift held with it has no effect beyond the character it
        // already chose.
        if (character < 0x80) return characterKeyCode(character, Modifiers{Modifiers::kAlt});
        return std::nullopt;
    }
    // Ctrl with a letter: the console gives the control code itself.
    if (character < 0x20) return KeyCode{static_cast<std::uint8_t>(character), scan};
    const std::optional<std::uint8_t> code = codeOfTyped(character);
    if (!code) return std::nullopt;
    // A character typed without its key (pasted, or from an input method) has no scan code;
    // the US layout's stands in for ASCII.
    const std::uint8_t keyScan = scan != 0 ? scan : (*code < 0x80 ? scanOfAscii(static_cast<char>(*code)) : 0);
    return KeyCode{*code, keyScan};
}

std::array<COLORREF, 16> pcColourTable() {
    std::array<COLORREF, 16> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t rgb = kPcPalette[i];
        // Swaps the outer bytes and keeps the middle one: 0xAA5500 becomes 0x0055AA.
        table[i] = ((rgb & 0xFFU) << 16) | (rgb & 0xFF00U) | ((rgb >> 16) & 0xFFU);  // red low, blue high
    }
    return table;
}

bool leavesColoursAlone(std::span<const std::string> environment) {
    static constexpr std::string_view kName = "NO_COLOR=";
    return std::any_of(environment.begin(), environment.end(), [](const std::string& entry) {
        // Strictly longer, so "NO_COLOR=" with nothing after it does not count. The test also
        // keeps std::equal, which is given no end for the entry, from reading past it.
        return entry.size() > kName.size() &&
               std::equal(kName.begin(), kName.end(), entry.begin(), [](char a, char b) {
                   // The cast matters because toupper is undefined for negative char values other
                   // than EOF.
                   return a == std::toupper(static_cast<unsigned char>(b));
               });
    });
}

std::wstring blinkText(std::span<const Cell> cells) {
    std::wstring text;
    std::optional<std::uint8_t> colours;
    for (const Cell cell : cells) {
        // An empty optional differs from every attribute, so the first cell always writes its
        // colours.
        if (colours != cell.attribute) {
            const unsigned fg = cell.foreground();
            // The leading 0 clears what the previous run set. Foreground 12 on background 1 gives
            // 90 + 1 and 40 + 4, so "0;91;44;5m".
            const std::string sgr = "\x1b[0;" + std::to_string((fg >= 8 ? 90U : 30U) + sgrColour(fg & 7U)) + ";" +
                                    std::to_string(40U + sgrColour(cell.background())) + ";5m";
            text.append(sgr.begin(), sgr.end());
            colours = cell.attribute;
        }
        text += static_cast<wchar_t>(glyphOf(cell.code));  // every glyph of code page 437 is one UTF-16 unit
    }
    if (!text.empty()) text += L"\x1b[0m";
    return text;
}

CONSOLE_CURSOR_INFO consoleCursor(CursorShape shape, bool monochrome) {
    const unsigned cellLines = cellScanLines(monochrome);
    const unsigned start = shape.start & 0x1FU;
    const unsigned stop = shape.stop & 0x1FU;
    // Lines past the cell's end are clamped to its last line, so the count is at least 1. With 8
    // lines, start 6 and stop 7 give 7 + 1 - 6 = 2.
    const unsigned lines = start <= stop ? std::min(stop, cellLines - 1U) + 1U - std::min(start, cellLines - 1U)
                                         : cellLines;
    CONSOLE_CURSOR_INFO info{};
    // Adding half a cell rounds to the nearest percentage: 2 of 8 lines give (200 + 4) / 8 = 25.
    info.dwSize = std::clamp<DWORD>(static_cast<DWORD>((lines * 100U + cellLines / 2U) / cellLines), 1, 100);
    info.bVisible = shape.hidden() ? FALSE : TRUE;
    return info;
}

std::vector<CellRectangle> changedRectangles(std::span<const Cell> shown, const Display& frame, const Viewport& view) {
    std::vector<CellRectangle> rectangles;
    const unsigned columns = frame.columns;
    const unsigned lastRow = std::min<unsigned>(view.top + view.rows, frame.rows);
    const unsigned stop = std::min<unsigned>(view.left + view.columns, columns);
    // Past this check the view has at least one column, so stop - 1 below cannot wrap.
    if (view.left >= stop || shown.size() < frame.cells.size()) return rectangles;
    const auto same = [&](unsigned r, unsigned c) { return frame.at(r, c) == shown[r * columns + c]; };
    unsigned row = view.top;
    while (row < lastRow) {
        // Left and right start inverted, so the first changed row sets both through min and max.
        CellRectangle run{row, stop, row, view.left};
        unsigned end = row;
        for (; end < lastRow; ++end) {
            unsigned first = view.left;
            while (first < stop && same(end, first)) ++first;
            if (first == stop) break;
            // Needs no lower bound: column first is known to differ, so the scan stops there at
            // the latest.
            unsigned last = stop - 1;
            while (same(end, last)) --last;
            run.left = std::min(run.left, first);
            run.right = std::max(run.right, last);
        }
        if (end == row) {
            ++row;
            continue;
        }
        run.bottom = end - 1;
        // Changes in columns 10-12 of row 3 and 5-6 of row 4 give one rectangle, rows 3-4 and
        // columns 5-12, unchanged cells included.
        rectangles.push_back(run);
        row = end;
    }
    return rectangles;
}

}  // namespace rootfind::platform::windows
