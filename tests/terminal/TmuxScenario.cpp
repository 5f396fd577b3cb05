#include "TmuxScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

namespace rootfind::platform::terminal::testing {
namespace {

using test::scenario::Check;
using test::scenario::Key;
using test::scenario::Scenario;
using test::scenario::Step;

// tmux's names for the scenario's keys.
std::string tmuxName(Key::Name name) {
    switch (name) {
        case Key::Name::Text: break;
        case Key::Name::Enter: return "Enter";
        case Key::Name::Esc: return "Escape";
        case Key::Name::Tab: return "Tab";
        case Key::Name::Backspace: return "BSpace";
        case Key::Name::Left: return "Left";
        case Key::Name::Right: return "Right";
        case Key::Name::Home: return "Home";
        case Key::Name::End: return "End";
        case Key::Name::Ins: return "IC";
        case Key::Name::Del: return "DC";
        case Key::Name::CtrlLeft: return "C-Left";
        case Key::Name::CtrlRight: return "C-Right";
        case Key::Name::CtrlC: return "C-c";
        case Key::Name::CtrlT: return "C-t";
    }
    return {};
}

// The ANSI index a terminal shows for a PC colour: the PC counts blue, green, red as bits 0-2,
// ANSI red, green, blue.
int ansiOf(std::uint8_t pc) {
    constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[pc & 7U] + ((pc & 8U) != 0 ? 8 : 0);
}

// A pane row as the page's 80 columns: one character a cell (a glyph of code page 437 is one
// cell however many UTF-8 bytes it takes).
std::string pageRow(const std::vector<PaneCell>& cells) {
    std::string row;
    for (std::size_t c = 0; c < 80; ++c) {
        const std::string& ch = c < cells.size() ? cells[c].character : std::string(" ");
        row += ch.size() == 1 ? ch[0] : (ch.empty() ? ' ' : '?');
    }
    return row;
}

struct Pane {
    std::vector<std::vector<PaneCell>> cells;
    unsigned cursorRow = 0;
    unsigned cursorColumn = 0;
};

Pane read(const TmuxSession& session) {
    return {session.cells(), session.cursorRow(), session.cursorColumn()};
}

bool isBlank(const PaneCell& cell) { return cell.character == " " || cell.character.empty(); }

// A blank cell shows only its background; capture-pane gives the colours of a row's trailing
// blanks as the terminal's own.
bool colourMatches(const PaneCell& cell, const Check& check, bool blankMayBeDefault) {
    if (isBlank(cell)) {
        return cell.background == ansiOf(check.background) || (blankMayBeDefault && cell.background == -1);
    }
    return cell.foreground == ansiOf(check.foreground) && cell.background == ansiOf(check.background);
}

bool holds(const Check& check, const Pane& pane) {
    if (check.row > pane.cells.size() && check.kind != Check::Kind::Shape && check.kind != Check::Kind::Page) return false;
    const std::string row = check.row > 0 ? pageRow(pane.cells[check.row - 1]) : std::string();
    switch (check.kind) {
        case Check::Kind::See:
            return row.compare(check.column - 1, check.text.size(), check.text) == 0;
        case Check::Kind::Row:
        case Check::Kind::Blank:
            return row == test::scenario::expectedRow(check);
        case Check::Kind::Cursor:
            return pane.cursorRow == check.row && pane.cursorColumn == check.column;
        case Check::Kind::Shape:
            return true;  // a pane does not tell the cursor's shape
        case Check::Kind::Colour: {
            const auto& cells = pane.cells[check.row - 1];
            return check.column <= cells.size() && colourMatches(cells[check.column - 1], check, false);
        }
        case Check::Kind::Page:
            // capture-pane leaves the colours of a row's trailing blanks out.
            return std::all_of(pane.cells.begin(), pane.cells.end(), [&](const std::vector<PaneCell>& cells) {
                return std::all_of(cells.begin(), cells.end(), [&](const PaneCell& cell) { return colourMatches(cell, check, true); });
            });
    }
    return false;
}

bool meets(const Step& moment, const Pane& pane) {
    return std::all_of(moment.checks.begin(), moment.checks.end(), [&](const Check& c) { return holds(c, pane); });
}

std::string failedChecks(const Step& moment, const Pane& pane) {
    std::string text;
    for (const Check& c : moment.checks) {
        if (!holds(c, pane)) text += "  " + test::scenario::describe(c) + "\n";
    }
    text += "on the pane (cursor at " + std::to_string(pane.cursorRow) + ", " + std::to_string(pane.cursorColumn) + "):\n";
    for (const auto& cells : pane.cells) {
        text += "  |" + pageRow(cells) + "|";
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (!isBlank(cells[c]) && (cells[c].foreground < 0 || cells[c].background < 0)) text += " " + std::to_string(c + 1) + ":default";
        }
        text += "\n";
    }
    return text;
}

}  // namespace

void runScenario(TmuxSession& session, const Scenario& scenario, const PaneRig& rig) {
    bool ended = false;
    for (std::size_t s = 0; s < scenario.steps.size(); ++s) {
        const Step& step = scenario.steps[s];
        SCOPED_TRACE(scenario.name + ".scenario, step " + std::to_string(s + 1));
        switch (step.kind) {
            case Step::Kind::Type:
                for (const Key& key : step.keys) {
                    const std::optional<std::string> bytes =
                        rig.bytesOf && key.name != Key::Name::Text ? rig.bytesOf(key.name) : std::nullopt;
                    if (key.name == Key::Name::Text) {
                        session.type(key.text);
                    } else if (bytes) {
                        session.bytes(*bytes);
                    } else {
                        session.keys({tmuxName(key.name)});
                    }
                    // A lone Esc is the key only after a pause in the bytes.
                    if (key.name == Key::Name::Esc) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                break;
            case Step::Kind::Pause:
                // The key prompt's pause passes; the program goes on waiting for a key.
                ASSERT_FALSE(session.exitStatus(std::chrono::milliseconds(400)).has_value()) << "the run ended without a key";
                break;
            case Step::Kind::Ends: {
                const auto status = session.exitStatus(rig.endWait);
                ASSERT_TRUE(status.has_value()) << "the program did not end";
                EXPECT_EQ(*status, 0);
                ended = true;
                if (rig.atEnd) rig.atEnd(session);
                break;
            }
            case Step::Kind::Expect: {
                const auto deadline = std::chrono::steady_clock::now() + (ended ? std::chrono::milliseconds(0) : rig.momentWait);
                Pane pane = read(session);
                while (!meets(step, pane) && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    pane = read(session);
                }
                ASSERT_TRUE(meets(step, pane)) << "the pane never met\n" << failedChecks(step, pane);
                break;
            }
        }
    }
}

}  // namespace rootfind::platform::terminal::testing
