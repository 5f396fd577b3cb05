// The whole-program scenarios of tests/scenarios in a real terminal (tmux at 80 x 25): each
// starts at the entry screen, and every run that ends leaves the terminal as it was found.

#include <gtest/gtest.h>

#include "Scenario.h"
#include "TmuxScenario.h"
#include "TmuxSession.h"

namespace rootfind::platform::terminal {
namespace {

using testing::TmuxSession;

class ScenariosInATerminal : public ::testing::TestWithParam<test::scenario::Scenario> {};

TEST_P(ScenariosInATerminal, RunAsWritten) {
    TmuxSession session(80, 25);
    if (!session.available()) GTEST_SKIP() << "tmux is not installed";
    session.run(testing::programUnderTest());
    ASSERT_TRUE(session.waitForRow(10, "                   Enter a value for a = ", std::chrono::seconds(3)))
        << "the program did not show its first question within 3 s";

    testing::PaneRig rig;
    rig.atEnd = [](TmuxSession& s) {
        EXPECT_EQ(s.settingsAfter(), s.settingsBefore()) << "stty -g";
        EXPECT_TRUE(s.cursorVisible());
        EXPECT_EQ(s.format("#{scroll_region_upper} #{scroll_region_lower} #{alternate_on}"), "0 24 0");
    };
    testing::runScenario(session, GetParam(), rig);
}

INSTANTIATE_TEST_SUITE_P(Every, ScenariosInATerminal, ::testing::ValuesIn(test::scenario::loadAll()),
                         [](const auto& param) { return test::scenario::nameOf(param.param); });

}  // namespace
}  // namespace rootfind::platform::terminal
