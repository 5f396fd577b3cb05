/*
 * Checks the services of a Pc on an in-memory host: character output to the page or to redirected
 * standard output, scrolling, the key read after a flush, and the end of a run. The service tests
 * build a HeadlessHost first and a Pc over it, call the service, then inspect the Display or the
 * host's records. The end tests hand the Pc a device and handles to own, whose finish calls write
 * to one shared log. That log is declared outside the Pc's scope, because the Pc's destructor can
 * still reach it.
 */
#include "platform/Pc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/PageText.h"
#include "platform/HeadlessHost.h"
#include "platform/StandardHandles.h"

namespace rootfind::platform {
namespace {

// Rows here count from 0, as the firmware counts them.
std::string rowText(const Display& d, unsigned row) { return test::rowText(d, row + 1); }

// Passes control characters on byte by byte without treating them, so acting on them is left to
// the Pc.
void consoleOut(Pc& pc, std::string_view text) {
    for (char ch : text) pc.directConsoleOutput(static_cast<std::uint8_t>(ch));
}

TEST(DirectConsoleOutput, TeletypeWritesAtTheCursorInTheCellsOwnColours) {
    HeadlessHost host;
    Pc pc(host, host.handles());
    Display& d = pc.display();
    // Two different attributes, so that output in one fixed colour, or in the colour of the cell
    // before, would fail.
    d.at(3, 0).attribute = 0x21;
    d.at(3, 1).attribute = 0x4E;
    pc.setCursorPosition(3, 0);
    // After "ab" the CR goes back to column 0 and the LF down to row 4; "c" then leaves the cursor
    // in column 1, and the bell moves nothing.
    consoleOut(pc, "ab\r\nc\a");
    EXPECT_EQ(d.at(3, 0), (Cell{'a', 0x21}));
    EXPECT_EQ(d.at(3, 1), (Cell{'b', 0x4E}));
    EXPECT_EQ(d.at(4, 0).code, 'c');
    EXPECT_EQ(d.cursorRow, 4);
    EXPECT_EQ(d.cursorColumn, 1);
    EXPECT_EQ(host.bells(), 1);
}

TEST(DirectConsoleOutput, LineFeedOnTheLastRowScrollsTheWholeDisplay) {
    HeadlessHost host;
    Pc pc(host, host.handles());
    Display& d = pc.display();
    d.at(0, 0).code = 'T';
    d.at(24, 0).code = 'L';
    pc.setCursorPosition(24, 5);
    consoleOut(pc, "\n");
    EXPECT_EQ(d.cursorRow, 24);
    // A line feed alone keeps the column; it takes a CR to return to column 0.
    EXPECT_EQ(d.cursorColumn, 5);
    EXPECT_EQ(rowText(d, 23)[0], 'L');
    EXPECT_EQ(rowText(d, 24), std::string(80, ' '));
    EXPECT_NE(rowText(d, 0)[0], 'T');

    // Writing past the last column wraps to the next row the same way.
    pc.setCursorPosition(24, 78);
    // "x" and "y" fill columns 78 and 79 of the last row. The wrap scrolls them up to row 23, and
    // "z" starts the new row 24.
    consoleOut(pc, "xyz");
    EXPECT_EQ(rowText(d, 23).substr(78), "xy");
    EXPECT_EQ(d.at(24, 0).code, 'z');
}

TEST(DirectConsoleOutput, GoesToRedirectedStandardOutputUnchanged) {
    HeadlessHost host;
    host.setRedirected(Handle::StandardOutput, true);
    Pc pc(host, host.handles());
    consoleOut(pc, "Overflow\r\n\a");
    // When redirected, the bell byte is plain data: it is written out and nothing rings.
    EXPECT_EQ(host.standardOutputText(), "Overflow\r\n\a");
    EXPECT_EQ(host.bells(), 0);
}

TEST(ScrollUp, MovesOnlyTheRegionAndBlanksTheNewRows) {
    HeadlessHost host;
    Pc pc(host, host.handles());
    Display& d = pc.display();
    // Each row is marked with its own letter, row 0 with A up to row 24 with Y, so a letter tells
    // which row it came from.
    for (unsigned r = 0; r < 25; ++r) d.row(r)[0].code = static_cast<std::uint8_t>('A' + r);
    // The region is rows 1 to 23. Moving up by two brings D from row 3 to row 1 and X from row 23
    // to row 21, and leaves rows 22 and 23 to be blanked in the given attribute; rows 0 and 24 lie
    // outside.
    pc.scrollUp(2, 0x17, Region{1, 0, 23, 79});
    EXPECT_EQ(d.at(0, 0).code, 'A');
    EXPECT_EQ(d.at(1, 0).code, 'D');
    EXPECT_EQ(d.at(21, 0).code, 'X');
    EXPECT_EQ(d.at(22, 0), (Cell{' ', 0x17}));
    EXPECT_EQ(d.at(23, 0), (Cell{' ', 0x17}));
    EXPECT_EQ(d.at(24, 0).code, 'Y');

    pc.scrollUp(0, 0x21, Region{0, 0, 23, 79});  // 0 rows: the region is blanked
    EXPECT_EQ(d.at(0, 0), (Cell{' ', 0x21}));
    EXPECT_EQ(d.at(24, 0).code, 'Y');
}

// Function 07h after the flush: the first key typed after the flush ends the wait, and the
// service gives its character code, 00h for an extended key.
TEST(Keyboard, FlushAndReadEndsOnAnyKeyOfTheBuffer) {
    struct Case {
        const char* key;
        KeyCode code;
        std::uint8_t character;
    };
    // The expected character is the first member of the key code, passed on as it is, so the grey
    // arrow gives E0h and not 00h.
    const Case cases[] = {
        {"k", {'k', 0x25}, 'k'},
        {"Enter", {0x0D, 0x1C}, 0x0D},
        {"F1", {0, 0x3B}, 0},
        {"Up", {0, 0x48}, 0},
        {"Left", {0, 0x4B}, 0},
        {"Home", {0, 0x47}, 0},
        {"End", {0, 0x4F}, 0},
        {"PgUp", {0, 0x49}, 0},
        {"Ins", {0, 0x52}, 0},
        {"Del", {0, 0x53}, 0},
        {"Alt-X", {0, 0x2D}, 0},
        {"grey Up (enhanced keyboard)", {0xE0, 0x48}, 0xE0},
        {"Ctrl-Break", {0, 0}, 0},
    };
    for (const Case& c : cases) {
        HeadlessHost host;
        Pc pc(host, host.handles());
        // These keys are typed ahead of the read and must be dropped; those after the typing pause
        // must survive the flush.
        host.typeText("old");
        host.typingPause();
        host.typeKeys({c.code, KeyCode{'z', 0x2C}});
        EXPECT_EQ(pc.flushAndReadCharacter(), c.character) << c.key;
        // Just the "z" may be left: more would mean a remnant of "old", none that the read took
        // two keys.
        EXPECT_EQ(host.keysLeft(), 1U) << c.key << ": the key after it stays in the buffer";
    }
}

// The end of a run: the device (the page presented, the terminal put back) before the handles
// (the output written out), once, whether the Pc goes or the process exits while it runs (at
// exit the process calls Pc::finishRunning).
class EndLog {
public:
    void add(const std::string& what) { lines.push_back(what); }
    std::vector<std::string> lines;
};

class LoggedDevice : public HeadlessHost {
public:
    LoggedDevice(EndLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void finish() override { log_.add(name_ + " device"); }

private:
    // The Pc owns the device and destroys it, so the record is kept in a log the test holds, which
    // must outlive the Pc.
    EndLog& log_;
    std::string name_;
};

class LoggedHandles : public StandardHandles {
public:
    LoggedHandles(EndLog& log, std::string name) : StandardHandles(true, true), log_(log), name_(std::move(name)) {}
    ReadResult read() override { return {}; }
    std::optional<DeviceFault> write(std::span<const std::uint8_t>) override { return {}; }
    void finish() override { log_.add(name_ + " handles"); }

private:
    EndLog& log_;
    std::string name_;
};

TEST(PcEnd, TheDeviceEndsBeforeTheHandlesOnce) {
    EndLog log;
    {
        // Two explicit calls and the destructor give three chances to end, yet the log may hold
        // just one pair of lines.
        Pc pc(Host{std::make_unique<LoggedDevice>(log, "a"), std::make_unique<LoggedHandles>(log, "a")});
        pc.finish();
        pc.finish();
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a device", "a handles"})) << "the Pc's end repeats nothing";
}

TEST(PcEnd, AtExitEveryRunningPcEndsTheLatestFirst) {
    EndLog log;
    {
        Pc first(Host{std::make_unique<LoggedDevice>(log, "first"), std::make_unique<LoggedHandles>(log, "first")});
        Pc second(Host{std::make_unique<LoggedDevice>(log, "second"), std::make_unique<LoggedHandles>(log, "second")});
        Pc third(Host{std::make_unique<LoggedDevice>(log, "third"), std::make_unique<LoggedHandles>(log, "third")});
        second.finish();  // one that ended is not ended again
        Pc::finishRunning();
        // The second Pc's lines come first because it was finished by hand; of the two still
        // running, the third was built later and so ends before the first.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"second device", "second handles", "third device",
                                                       "third handles", "first device", "first handles"}));
    }
    EXPECT_EQ(log.lines.size(), 6U) << "the Pcs' ends repeat nothing";
    // The three Pcs are destroyed by now, so an entry still kept for one of them would lead to a
    // dead object.
    Pc::finishRunning();  // none left
    EXPECT_EQ(log.lines.size(), 6U);
}

}  // namespace
}  // namespace rootfind::platform
