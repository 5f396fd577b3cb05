// The whole-program scenarios on the in-memory host: each type step's keys come after a pause
// in the typing (the program has asked for them), and each moment of checks is found among the
// pages the program showed as it waited, in order; the checks after the end are on the page
// the run left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"
#include "ScenarioPc.h"
#include "lifetime/StartUp.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "solver/RootfindModule.h"

namespace rootfind {
namespace {

using platform::Display;
using platform::KeyCode;
using test::scenario::Key;
using test::scenario::Scenario;
using test::scenario::Step;

// The page as the scenario's checks read it.
test::scenario::Snapshot snapshotOf(const Display& d) {
    return test::scenario::snapshotOfPage([&](unsigned r, unsigned c) { return d.at(r, c); }, d.cursorRow,
                                          d.cursorColumn, d.cursorShape);
}

class Scenarios : public ::testing::TestWithParam<Scenario> {};

TEST_P(Scenarios, RunAsWrittenOnTheInMemoryHost) {
    const Scenario& scenario = GetParam();
    platform::HeadlessHost host;
    platform::Pc pc{host, host.handles()};
    solver::RootfindModule module;
    test::scenario::RecordedRun run;
    host.onRecord([&](const Display& d) { run.frames.push_back(snapshotOf(d)); });
    for (const Step& step : scenario.steps) {
        if (step.kind != Step::Kind::Type) continue;
        host.typingPause();
        for (const Key& key : step.keys) {
            for (KeyCode code : test::scenario::codesOf(key)) host.typeKey(code);
        }
    }
    try {
        run.exitCode = lifetime::startUp(pc, module);
        run.ended = true;
    } catch (const platform::KeyboardScriptEnded&) {
        // The scenario stops before the run ends: the program waits for more keys.
    }
    run.last = snapshotOf(pc.display());
    EXPECT_EQ(test::scenario::whatFails(scenario, run), "");
    if (run.ended) {
        EXPECT_EQ(host.keysLeft(), 0U) << "keys typed and never read";
    }
}

INSTANTIATE_TEST_SUITE_P(Every, Scenarios, ::testing::ValuesIn(test::scenario::loadAll()),
                         [](const auto& param) { return test::scenario::nameOf(param.param); });

}  // namespace
}  // namespace rootfind
