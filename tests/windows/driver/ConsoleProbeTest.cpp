// The rig itself, proven with the console probe (tests/windows/ConsoleProbe.cpp): Wine in a
// tmux pane gives the program an 80 x 25 console, its cells appear where and in the colours it
// wrote them, key events carry the PC scan codes, the exit code comes through and the pane's
// terminal settings are as they were. A program that shows nothing fails every test; a build
// without the runner or the probe, or a machine without tmux, fails too: these tests are only
// run by the Windows build, which has them all.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WineConsole.h"

namespace rootfind::windows::testing {
namespace {

constexpr int kBlue = 4;  // ANSI numbers
constexpr int kGreen = 2;

class ConsoleProbe : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string probe = pathFromEnvironment("ROOTFIND_WINDOWS_PROBE");
        const std::string command = wineCommand(probe);
        ASSERT_FALSE(probe.empty() || command.empty()) << "ROOTFIND_WINDOWS_PROBE and ROOTFIND_WINE must be set";
        session_ = std::make_unique<TmuxSession>(80, 25);
        ASSERT_TRUE(session_->available()) << "tmux is not installed";
        session_->run(command);
        // The first run in a new prefix waits for Wine to make it.
        ASSERT_TRUE(session_->waitForRow(10, "    cells at row 10", std::chrono::seconds(60)))
            << "the probe did not show its cells";
        ASSERT_TRUE(session_->waitForKeysOneByOne()) << "Wine's console left the terminal in canonical mode";
    }
    void TearDown() override {
        if (session_ && !session_->exitStatus(std::chrono::milliseconds(0))) session_->keys({"Escape"});
    }

    // The probe's count of key events and the scan codes of the last ones it shows.
    struct KeyLine {
        int count = 0;
        std::vector<std::string> codes;
    };
    KeyLine keysShown() const {
        KeyLine line;
        std::istringstream row(session_->rows().at(11));
        std::string word;
        if (!(row >> word) || word != "keys" || !(row >> line.count)) return {};
        row.ignore(1);  // the colon
        while (row >> word) line.codes.push_back(word);
        return line;
    }
    // Sends one key and returns the scan codes of the events it made ("" if none within 2 s).
    std::string afterKey(const std::string& name, bool raw = false) {
        const int before = keysShown().count;
        if (raw) {
            session_->bytes(name);
        } else {
            session_->keys({name});
        }
        // A key with a modifier makes two events: wait for the line to settle.
        KeyLine after = keysShown();
        for (int i = 0; i < 100 && after.count == before; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            after = keysShown();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        after = keysShown();
        const auto added = static_cast<std::size_t>(after.count - before);
        if (added == 0 || added > after.codes.size()) return "";
        std::string codes;
        for (std::size_t i = after.codes.size() - added; i < after.codes.size(); ++i) {
            codes += (codes.empty() ? "" : " ") + after.codes[i];
        }
        return codes;
    }

    std::unique_ptr<TmuxSession> session_;
};

TEST_F(ConsoleProbe, PaneIsAnEightyByTwentyFiveConsole) {
    EXPECT_EQ(session_->rows().at(0).substr(0, 12), "window 80x25");
    EXPECT_EQ(session_->rows().size(), 25U);
}

TEST_F(ConsoleProbe, CellsAppearAtTheirRowsInTheirColours) {
    const auto cells = session_->cells();
    const std::string text = "cells at row 10";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const PaneCell& cell = cells.at(9).at(4 + i);
        EXPECT_EQ(cell.character, std::string(1, text[i])) << "column " << 5 + i;
        EXPECT_EQ(cell.foreground, kBlue) << "column " << 5 + i;
        EXPECT_EQ(cell.background, kGreen) << "column " << 5 + i;
    }
    // The cells before it were never written: the terminal's own colours.
    EXPECT_EQ(cells.at(9).at(3).background, -1);
    // Box drawing, as code page 437 has it, arrives as its Unicode character.
    EXPECT_EQ(cells.at(9).at(20).character, "\u2554");
    EXPECT_EQ(cells.at(9).at(21).character, "\u2550");
}

// What the pane's keys become in ReadConsoleInputW: the virtual scan code of each key-down
// event, a modifier's own event first. Home, End and Ctrl-Left go as the bytes xterm sends:
// tmux sends its own forms of them, which Wine's console does not read.
TEST_F(ConsoleProbe, KeyEventsCarryThePcScanCodes) {
    struct Case {
        const char* key;
        bool raw;
        const char* scanCodes;
    };
    const std::vector<Case> cases = {
        {"a", false, "1E"},          {"1", false, "02"},          {"Space", false, "39"},
        {"Enter", false, "1C"},      {"BSpace", false, "0E"},     {"Tab", false, "0F"},
        {"Up", false, "48"},         {"Down", false, "50"},       {"Left", false, "4B"},
        {"Right", false, "4D"},      {"IC", false, "52"},         {"DC", false, "53"},
        {"PPage", false, "49"},      {"NPage", false, "51"},      {"F1", false, "3B"},
        {"F10", false, "44"},        {"F12", false, "58"},        {"\x1b[H", true, "47"},
        {"\x1b[F", true, "4F"},      {"A", false, "2A 1E"},       {"M-a", false, "38 1E"},
        {"C-a", false, "1D 1E"},     {"\x1b[1;5D", true, "1D 4B"},
    };
    for (const Case& c : cases) EXPECT_EQ(afterKey(c.key, c.raw), c.scanCodes) << "key " << c.key;
}

// Wine's console in a terminal turns Ctrl-C into a control event even with processed input
// switched off (on Windows it is then a key): a host that wants it as a key takes the event.
TEST_F(ConsoleProbe, CtrlCArrivesAsAControlEvent) {
    session_->keys({"C-c"});
    EXPECT_TRUE(session_->waitForRow(13, "control event 0"));
    EXPECT_EQ(afterKey("a"), "1E") << "the probe still reads keys";
}

// Wine's console itself leaves the pane as it found it: the terminal settings, the cursor
// shown, the whole pane scrolling, the main screen.
TEST_F(ConsoleProbe, ExitCodeComesThroughAndThePaneIsAsFound) {
    afterKey("a");
    afterKey("b");
    session_->keys({"Escape"});
    const auto status = session_->exitStatus(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value()) << "the probe did not end";
    EXPECT_EQ(*status, 2) << "the number of keys before Escape";
    EXPECT_EQ(session_->settingsAfter(), session_->settingsBefore()) << "stty -g";
    EXPECT_TRUE(session_->cursorVisible());
    EXPECT_EQ(session_->format("#{scroll_region_upper} #{scroll_region_lower} #{alternate_on}"), "0 24 0");
}

}  // namespace
}  // namespace rootfind::windows::testing
