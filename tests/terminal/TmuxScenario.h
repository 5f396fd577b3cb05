#pragma once
// The whole-program scenarios (tests/scenarios) in a tmux pane: the rig for every host that
// runs in a terminal, the terminal host itself and the Windows console under Wine. Keys are
// sent as tmux names them; each moment is waited for on the pane, its colours read as ANSI
// indexes. The pane cannot show the cursor's shape: shape checks are left to other rigs.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "Scenario.h"
#include "TmuxSession.h"

namespace rootfind::platform::terminal::testing {

struct PaneRig {
    std::chrono::milliseconds momentWait{5000};  // how long a moment may take to show
    std::chrono::milliseconds endWait{5000};     // and the end of the run
    // What the rig checks besides at the end, once the program has ended (the terminal's
    // settings, the cursor).
    std::function<void(TmuxSession&)> atEnd;
    // The bytes to send for a key where the program's terminal reads another form than tmux's
    // own (nullopt: tmux's key name).
    std::function<std::optional<std::string>(test::scenario::Key::Name)> bytesOf;
};

// Runs the scenario in a session whose program has started; gtest failures say which step.
void runScenario(TmuxSession& session, const test::scenario::Scenario& scenario, const PaneRig& rig);

}  // namespace rootfind::platform::terminal::testing
