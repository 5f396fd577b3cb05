// The whole-program scenarios on the in-memory host: each type step's keys come after a pause
// in the typing (the program has asked for them), and each moment of checks is found among the
// pages the program showed as it waited, in order; the checks after the end are on the page
// the run left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/PageText.h"
#include "Scenario.h"
#include "lifetime/StartUp.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "platform/PcKeys.h"
#include "solver/RootfindModule.h"

namespace rootfind {
namespace {

using platform::Display;
using platform::KeyCode;
using test::scenario::Check;
using test::scenario::Key;
using test::scenario::Scenario;
using test::scenario::Step;

KeyCode named(platform::NamedKey key, unsigned mods = 0) { return *platform::namedKeyCode(key, {mods}); }

// The keys as the PC's keyboard gives them.
std::vector<KeyCode> codesOf(const Key& key) {
    using platform::Modifiers;
    using platform::NamedKey;
    switch (key.name) {
        case Key::Name::Text: {
            std::vector<KeyCode> codes;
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

bool holds(const Check& check, const Display& d) {
    const std::string row = check.row > 0 ? test::rowText(d, check.row) : std::string();
    switch (check.kind) {
        case Check::Kind::See:
            return row.compare(check.column - 1, check.text.size(), check.text) == 0;
        case Check::Kind::Row:
        case Check::Kind::Blank:
            return row == test::scenario::expectedRow(check);
        case Check::Kind::Cursor:
            return d.cursorRow + 1U == check.row && d.cursorColumn + 1U == check.column;
        case Check::Kind::Shape:
            return check.insertShape ? d.cursorShape.start < d.cursorShape.stop : d.cursorShape.start == d.cursorShape.stop;
        case Check::Kind::Colour: {
            const platform::Cell cell = d.row(check.row - 1)[check.column - 1];
            return cell.foreground() == check.foreground && cell.background() == check.background;
        }
        case Check::Kind::Page:
            return std::all_of(d.cells.begin(), d.cells.end(), [&](const platform::Cell& cell) {
                return cell.foreground() == check.foreground && cell.background() == check.background;
            });
    }
    return false;
}

std::string failedChecks(const Step& moment, const Display& d) {
    std::string text;
    for (const Check& c : moment.checks) {
        if (!holds(c, d)) text += "  " + test::scenario::describe(c) + "\n";
    }
    text += "on the page:\n";
    for (unsigned r = 1; r <= 25; ++r) text += "  |" + test::rowText(d, r) + "|\n";
    return text;
}

class Scenarios : public ::testing::TestWithParam<Scenario> {};

TEST_P(Scenarios, RunAsWrittenOnTheInMemoryHost) {
    const Scenario& scenario = GetParam();
    platform::HeadlessHost host;
    platform::Pc pc{host};
    solver::RootfindModule module;
    std::vector<Display> shown;
    host.onPresent([&](const Display& d) { shown.push_back(d); });
    for (const Step& step : scenario.steps) {
        if (step.kind != Step::Kind::Type) continue;
        host.typingPause();
        for (const Key& key : step.keys) {
            for (KeyCode code : codesOf(key)) host.typeKey(code);
        }
    }

    int exitCode = -1;
    bool ended = false;
    try {
        exitCode = lifetime::startUp(pc, module);
        ended = true;
    } catch (const platform::KeyboardScriptEnded&) {
        // The scenario stops before the run ends: the program waits for more keys.
    }

    std::size_t at = 0;
    bool afterEnd = false;
    for (const Step& step : scenario.steps) {
        if (step.kind == Step::Kind::Ends) {
            ASSERT_TRUE(ended) << "the run did not end";
            EXPECT_EQ(exitCode, 0);
            EXPECT_EQ(host.keysLeft(), 0U) << "keys typed and never read";
            afterEnd = true;
        }
        if (step.kind != Step::Kind::Expect) continue;
        if (afterEnd) {
            ASSERT_TRUE(std::all_of(step.checks.begin(), step.checks.end(), [&](const Check& c) { return holds(c, pc.display()); }))
                << "the final page fails:\n" << failedChecks(step, pc.display());
            continue;
        }
        const auto meets = [&](const Display& d) {
            return std::all_of(step.checks.begin(), step.checks.end(), [&](const Check& c) { return holds(c, d); });
        };
        std::size_t found = at;
        while (found < shown.size() && !meets(shown[found])) ++found;
        ASSERT_LT(found, shown.size()) << "no page after the last moment meets\n"
                                       << failedChecks(step, shown.empty() ? pc.display() : shown.back());
        at = found;
    }
}

INSTANTIATE_TEST_SUITE_P(Every, Scenarios, ::testing::ValuesIn(test::scenario::loadAll()),
                         [](const auto& param) { return test::scenario::nameOf(param.param); });

}  // namespace
}  // namespace rootfind
