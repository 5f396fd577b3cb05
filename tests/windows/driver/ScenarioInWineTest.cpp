// The whole-program scenarios of tests/scenarios with rootfind.exe under Wine in a tmux pane at
// 80 x 25: Wine's console reads the terminal, so keys are typed as there, except those whose
// tmux form Wine does not read; every run that ends leaves the pane as it was found.

#include <gtest/gtest.h>

#include <string>

#include "Scenario.h"
#include "TmuxScenario.h"
#include "TmuxSession.h"
#include "WineConsole.h"

namespace rootfind::windows::testing {
namespace {

using platform::terminal::testing::TmuxSession;
using test::scenario::Key;

class ScenariosInWine : public ::testing::TestWithParam<test::scenario::Scenario> {};

TEST_P(ScenariosInWine, RunAsWritten) {
    const std::string program = pathFromEnvironment("ROOTFIND_WINDOWS_PROGRAM");
    const std::string command = wineCommand(program);
    ASSERT_FALSE(program.empty() || command.empty()) << "ROOTFIND_WINDOWS_PROGRAM and ROOTFIND_WINE must be set";
    TmuxSession session(80, 25);
    ASSERT_TRUE(session.available()) << "tmux is not installed";
    session.run(command);
    // The first run in a new prefix waits for Wine to make it.
    ASSERT_TRUE(session.waitForRow(10, "                   Enter a value for a = ", std::chrono::seconds(60)))
        << "no entry screen";
    ASSERT_TRUE(session.waitForKeysOneByOne()) << "Wine's console left the terminal in canonical mode";

    platform::terminal::testing::PaneRig rig;
    rig.momentWait = std::chrono::seconds(10);
    rig.endWait = std::chrono::seconds(10);
    // Home and End as xterm sends them: Wine does not read tmux's own forms.
    rig.bytesOf = [](Key::Name name) -> std::optional<std::string> {
        if (name == Key::Name::Home) return "\x1b[H";
        if (name == Key::Name::End) return "\x1b[F";
        return std::nullopt;
    };
    rig.atEnd = [](TmuxSession& s) {
        EXPECT_EQ(s.settingsAfter(), s.settingsBefore()) << "stty -g";
        EXPECT_TRUE(s.cursorVisible());
        EXPECT_EQ(s.format("#{scroll_region_upper} #{scroll_region_lower} #{alternate_on}"), "0 24 0");
    };
    platform::terminal::testing::runScenario(session, GetParam(), rig);
}

INSTANTIATE_TEST_SUITE_P(Every, ScenariosInWine, ::testing::ValuesIn(test::scenario::loadAll()),
                         [](const auto& param) { return test::scenario::nameOf(param.param); });

}  // namespace
}  // namespace rootfind::windows::testing
