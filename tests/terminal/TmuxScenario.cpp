#include "TmuxScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

namespace rootfind::platform::terminal::testing {
namespace {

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

// The PC's colour that a terminal shows as an ANSI index: the PC counts blue, green, red as
// bits 0-2, ANSI red, green, blue.
int pcColourOf(int ansi) {
    constexpr std::array<int, 8> kPc = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi < 0 ? -1 : kPc[static_cast<unsigned>(ansi) & 7U] + (ansi >= 8 ? 8 : 0);
}

// The pane as the scenario's checks read it: one character a cell (a glyph of code page 437 is
// one cell however many UTF-8 bytes it takes), the colours the pane gives (capture-pane leaves
// those of a row's trailing blanks out), no cursor shape.
test::scenario::Snapshot read(const TmuxSession& session) {
    test::scenario::Snapshot screen;
    const auto cells = session.cells();
    for (std::size_t r = 0; r < 25 && r < cells.size(); ++r) {
        for (std::size_t c = 0; c < 80 && c < cells[r].size(); ++c) {
            const std::string& ch = cells[r][c].character;
            screen.rows[r][c] = ch.size() == 1 ? ch[0] : (ch.empty() ? ' ' : '?');
            screen.foreground[r * 80 + c] = pcColourOf(cells[r][c].foreground);
            screen.background[r * 80 + c] = pcColourOf(cells[r][c].background);
        }
    }
    screen.cursorRow = session.cursorRow();
    screen.cursorColumn = session.cursorColumn();
    return screen;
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
                test::scenario::Snapshot pane = read(session);
                while (!test::scenario::meets(step, pane) && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    pane = read(session);
                }
                ASSERT_TRUE(test::scenario::meets(step, pane)) << "the pane never met\n" << test::scenario::whatFails(step, pane);
                break;
            }
        }
    }
}

}  // namespace rootfind::platform::terminal::testing
