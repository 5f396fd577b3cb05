// The whole-program scenarios of tests/scenarios on the web host, over a page that stands in for
// the browser's, under Node: each type step's keys reach the page when the program waits for a
// key without a limit; each moment is found among the pages shown, in order.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakePage.h"
#include "Scenario.h"
#include "ScenarioPc.h"
#include "lifetime/StartUp.h"
#include "platform/Pc.h"
#include "platform/web/WebDevice.h"
#include "solver/RootfindModule.h"

namespace rootfind::platform::web {
namespace {

using test::scenario::Scenario;
using test::scenario::Step;

// The page shown as the scenario's checks read it.
test::scenario::Snapshot snapshotOf(const PageCells& cells, const PageCursor& cursor) {
    const auto cellAt = [&](unsigned r, unsigned c) {
        const std::size_t at = (std::size_t{r} * kPageColumns + c) * 2;
        return Cell{cells[at], cells[at + 1]};
    };
    return test::scenario::snapshotOfPage(cellAt, cursor.row, cursor.column, CursorShape{cursor.start, cursor.stop});
}

class ScenariosOnThePage : public ::testing::TestWithParam<Scenario> {};

TEST_P(ScenariosOnThePage, RunAsWritten) {
    const Scenario& scenario = GetParam();
    auto owned = std::make_unique<FakePage>();
    FakePage* page = owned.get();
    page->arrivalsOnlyWhenAsked = true;
    for (const Step& step : scenario.steps) {
        if (step.kind != Step::Kind::Type) continue;
        std::vector<std::uint16_t> batch;
        for (const auto& key : step.keys) {
            for (const KeyCode code : test::scenario::codesOf(key)) {
                batch.push_back(static_cast<std::uint16_t>(code.character | code.scan << 8));
            }
        }
        page->arrivals.push_back(batch);
    }
    WebDevice host{std::move(owned)};
    NoStandardHandles handles;
    Pc pc{host, handles};
    solver::RootfindModule module;

    test::scenario::RecordedRun run;
    try {
        run.exitCode = lifetime::startUp(pc, module);
        run.ended = true;
    } catch (const std::runtime_error&) {
        // The scenario stops before the run ends: the program waits for a key that never comes.
    }
    host.finish();
    for (const FakePage::Shown& shown : page->shown) run.frames.push_back(snapshotOf(shown.cells, shown.cursor));
    run.last = snapshotOf(host.shownCells(), host.shownCursor());
    EXPECT_EQ(test::scenario::whatFails(scenario, run), "");
    if (run.ended) {
        EXPECT_TRUE(page->arrivals.empty() && page->keys.empty()) << "keys typed and never read";
    }
}

INSTANTIATE_TEST_SUITE_P(Every, ScenariosOnThePage, ::testing::ValuesIn(test::scenario::loadAll()),
                         [](const auto& param) { return test::scenario::nameOf(param.param); });

}  // namespace
}  // namespace rootfind::platform::web
