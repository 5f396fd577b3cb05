// The web host over a page that stands in for the browser's: the page shown as its 4000
// bytes and the cursor before every wait, the page's keys as the firmware gives them, the
// waits as the page's suspensions (a full queue waiting on time alone), the flush, the run
// always the console's; then the whole program on it, key by key.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lifetime/StartUp.h"
#include "platform/Pc.h"
#include "platform/PcKeys.h"
#include "platform/web/WebDevice.h"
#include "FakePage.h"
#include "solver/RootfindModule.h"

namespace rootfind::platform::web {
namespace {

using namespace std::chrono_literals;

// The host owns the page, so the bare pointer lets a test script and inspect it only while the
// host lives.
struct Hosted {
    FakePage* page;
    std::unique_ptr<WebDevice> host;
};

// The address is taken before the move, because afterwards the local pointer is null and the
// device holds the page.
Hosted makeHosted() {
    auto page = std::make_unique<FakePage>();
    FakePage* raw = page.get();
    return {raw, std::make_unique<WebDevice>(std::move(page))};
}

// The character goes in the low byte and the scan code in the high one: 'a' (0x61) with scan 0x1E
// gives 0x1E61.
constexpr std::uint16_t codeOf(KeyCode key) { return static_cast<std::uint16_t>(key.character | key.scan << 8); }
constexpr KeyCode kA{'a', 0x1E};
constexpr KeyCode kB{'b', 0x30};

// Row and column count from 0; `which` is 0 for the character code and 1 for the attribute. The
// page's own width sets the stride, whatever the display's: row 1, column 0, attribute is byte (1
// * 80 + 0) * 2 + 1 = 161.
std::uint8_t cellByte(const PageCells& cells, unsigned row, unsigned column, unsigned which) {
    return cells[(row * kPageColumns + column) * 2 + which];
}

// --- the page shown ---------------------------------------------------------------------

TEST(WebHostPage, TheFramePresentedIsShownAsThePagesCellsAndCursorBeforeAWait) {
    // The last number of `expected` is the cell's height in lines, 14 for the mode 7 case and 8
    // for the others.
    struct Case {
        const char* what;
        std::uint8_t mode, columns, rows;
        std::uint8_t cursorRow, cursorColumn;
        CursorShape shape;
        PageCursor expected;
    };
    // In a start line, 0x20 is the bit that hides the cursor. The last case has its cursor on row
    // 30, which the page cannot show, so its start 7 becomes 0x27 while row and stop line stay as
    // they were.
    const Case cases[] = {
        {"overwrite cursor", 3, 80, 25, 9, 41, {7, 7}, {9, 41, 7, 7, 8}},
        {"insert cursor", 3, 80, 25, 24, 79, {4, 7}, {24, 79, 4, 7, 8}},
        {"hidden cursor", 3, 80, 25, 0, 0, {0x20, 0}, {0, 0, 0x20, 0, 8}},
        {"monochrome cell of 14 lines", 7, 80, 25, 3, 5, {12, 12}, {3, 5, 12, 12, 14}},
        {"a narrower page", 1, 40, 25, 2, 39, {7, 7}, {2, 39, 7, 7, 8}},
        {"a cursor below the page's 25 rows", 3, 80, 43, 30, 0, {7, 7}, {30, 0, 0x27, 7, 8}},
    };
    for (const Case& c : cases) {
        auto [page, host] = makeHosted();
        Display d;
        d.mode = c.mode;
        d.columns = c.columns;
        d.rows = c.rows;
        // The cells must be sized after columns and rows are set and before at() is used. The
        // attribute 0x21 differs from the 0x07 expected beyond the display, so a blank of the
        // display cannot pass for filler.
        d.cells.assign(std::size_t{c.columns} * c.rows, Cell{0x20, 0x21});
        d.at(0, 0) = Cell{'H', 0x21};
        d.at(1, 0) = Cell{'i', 0x1E};
        d.at(24, c.columns - 1U) = Cell{'z', 0xA1};
        d.cursorRow = c.cursorRow;
        d.cursorColumn = c.cursorColumn;
        d.cursorShape = c.shape;
        host->record(d);
        EXPECT_TRUE(page->shown.empty()) << c.what << ": nothing shown until the program waits";

        // With no key held, readKey has to wait, and that wait delivers this batch. Without it the
        // fake page would throw from a wait that has no limit.
        page->arrivals.push_back({codeOf(kA)});
        EXPECT_EQ(host->readKey(), kA);
        ASSERT_EQ(page->shown.size(), 1U) << c.what;
        EXPECT_EQ(page->log.front(), "present") << c.what << ": shown before the wait";
        const PageCells& cells = page->shown[0].cells;
        EXPECT_EQ(page->shown[0].cursor, c.expected) << c.what;
        EXPECT_EQ(cellByte(cells, 0, 0, 0), 'H') << c.what;
        EXPECT_EQ(cellByte(cells, 1, 0, 0), 'i') << c.what << ": rows follow at the display's width";
        EXPECT_EQ(cellByte(cells, 1, 0, 1), 0x1E) << c.what;
        EXPECT_EQ(cellByte(cells, 24, c.columns - 1U, 0), 'z') << c.what;
        EXPECT_EQ(cellByte(cells, 24, c.columns - 1U, 1), 0xA1) << c.what;
        // Only the 40-column case comes here: its column 40 is the first one the display does not
        // cover.
        if (c.columns < kPageColumns) {
            EXPECT_EQ(cellByte(cells, 0, c.columns, 0), 0x20) << c.what << ": blank beyond the display";
            EXPECT_EQ(cellByte(cells, 0, c.columns, 1), 0x07) << c.what;
        }
        EXPECT_EQ(host->shownCells(), cells) << c.what;
    }
}

TEST(WebHostPage, AFrameIsSentOnlyWhenThereIsOneAndItChanged) {
    auto [page, host] = makeHosted();
    // One key a batch, so each of the four reads finds the queue empty and must wait, which gives
    // the host an occasion to present each time.
    page->arrivals = {{codeOf(kA)}, {codeOf(kB)}, {codeOf(kA)}, {codeOf(kB)}};
    (void)host->readKey();
    EXPECT_EQ(page->count("present"), 0U) << "nothing presented yet";

    Display d;
    host->record(d);
    (void)host->readKey();
    host->record(d);
    (void)host->readKey();
    EXPECT_EQ(page->count("present"), 1U) << "the same page again is not sent again";

    // One changed cell is enough to make the page differ from the one last sent.
    d.at(5, 5).code = 'x';
    host->record(d);
    (void)host->readKey();
    ASSERT_EQ(page->count("present"), 2U);
    EXPECT_EQ(cellByte(page->shown.back().cells, 5, 5, 0), 'x');
}

// --- the keyboard -----------------------------------------------------------------------

TEST(WebHostKeys, ThePagesKeysArriveAsTheFirmwareGivesThemWithCtrlBreakAsZero) {
    struct Case {
        std::uint16_t fromPage;
        KeyCode expected;
    };
    const Case cases[] = {
        {0x1E61, kA},           {0x4B00, ext(0x4B)}, {0x1C0D, kEnterKey}, {0x0000, kCtrlBreakKey},
        {0x0E08, {0x08, 0x0E}}, {0x0082, {0x82, 0}}, {0x8600, ext(0x86)}, {0x1414, {0x14, 0x14}},
    };
    auto [page, host] = makeHosted();
    // All the keys are in the page before the first read. The Break is fourth among them yet is
    // read first, and the loop below skips its row because it has already been taken.
    for (const Case& c : cases) page->keys.push_back(c.fromPage);
    // Each Ctrl-Break taken from the page comes ahead of the keys already queued.
    EXPECT_EQ(host->readKey(), kCtrlBreakKey);
    for (const Case& c : cases) {
        if (c.fromPage != 0) EXPECT_EQ(host->readKey(), c.expected) << std::hex << c.fromPage;
    }
    // The count goes by prefix, so "wait" covers waits with a limit ("wait 40") as well as those
    // without.
    EXPECT_EQ(page->count("wait"), 0U) << "every key was there: no wait";
}

TEST(WebHostKeys, IsAKeyWaitingNeverWaits) {
    auto [page, host] = makeHosted();
    page->arrivals.push_back({codeOf(kA)});  // would come at a wait
    EXPECT_FALSE(host->keyWaiting());
    EXPECT_EQ(page->count("wait"), 0U);
    EXPECT_EQ(page->count("sleep"), 0U);
    page->keys.push_back(codeOf(kB));
    EXPECT_TRUE(host->keyWaiting());
    EXPECT_EQ(host->readKey(), kB);
}

TEST(WebHostKeys, AKeyWaitSuspendsOnThePageWithoutALimit) {
    auto [page, host] = makeHosted();
    host->record(Display{});
    // Both keys come in one batch and no other follows, so a second read that had to wait for a
    // new batch would throw.
    page->arrivals = {{codeOf(kA), codeOf(kB)}};
    EXPECT_EQ(host->readKey(), kA);
    EXPECT_EQ(page->log, (std::vector<std::string>{"present", "wait"}));
    EXPECT_EQ(host->readKey(), kB) << "the second key came with the first";
}

TEST(WebHostKeys, APauseIsARealTimerThatKeysDoNotShorten) {
    auto [page, host] = makeHosted();
    // Each batch ends one wait early, so the pause has to wait again for what is left: three waits
    // cut short and at least one that runs out. The 0 is a Ctrl-Break, which is why it is read
    // first although it came second.
    page->arrivals = {{codeOf(kA)}, {0}, {codeOf(kB)}};
    const auto start = std::chrono::steady_clock::now();
    host->pause(40ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    ASSERT_GE(page->count("wait "), 4U) << "three arrivals, then the rest of the time";
    // The trailing space picks out the waits with a limit; the difference of the two counts is the
    // waits without one.
    EXPECT_EQ(page->count("wait") - page->count("wait "), 0U) << "every wait of a pause has its limit";
    EXPECT_EQ(host->readKey(), kCtrlBreakKey) << "what came is kept";
    EXPECT_EQ(host->readKey(), kA);
    EXPECT_EQ(host->readKey(), kB);
}

TEST(WebHostKeys, AFullQueueLeavesTheRestInThePageAndAPauseThenWaitsOnTimeAlone) {
    auto [page, host] = makeHosted();
    constexpr int kTyped = 40;
    for (int i = 0; i < kTyped; ++i) page->keys.push_back(codeOf(i % 2 == 0 ? kA : kB));
    // Asking moves keys from the page into the queue until that is full; the rest stay in the
    // page.
    EXPECT_TRUE(host->keyWaiting());
    EXPECT_EQ(page->keys.size(), kTyped - InteractiveDevice::kKeyBufferSize);

    const auto start = std::chrono::steady_clock::now();
    host->pause(30ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_EQ(page->count("wait"), 0U) << "a key in the page would end each wait at once";
    EXPECT_GE(page->count("sleep"), 1U);
    EXPECT_LE(page->count("sleep"), 3U) << "the time is slept, not spun away";

    // The keys alternate, so one lost, doubled or out of turn where the queue hands over to the
    // page shows as a mismatch.
    for (int i = 0; i < kTyped; ++i) EXPECT_EQ(host->readKey(), i % 2 == 0 ? kA : kB) << i;
}

TEST(WebHostKeys, TheFlushEmptiesThePageAsWellAsTheQueue) {
    auto [page, host] = makeHosted();
    // The first three keys go to the device's queue at keyWaiting, the later one stays in the
    // page, so the flush has something to drop in both places.
    page->keys = {codeOf(kA), 0, codeOf(kB)};
    EXPECT_TRUE(host->keyWaiting());
    page->keys = {codeOf(kA)};  // typed after the queue took the others
    host->flushKeys();
    EXPECT_EQ(page->count("flush"), 1U);
    EXPECT_TRUE(page->keys.empty());
    EXPECT_FALSE(host->keyWaiting());
}

// --- the rest of the machine ------------------------------------------------------------

TEST(WebHostMachine, ThePageIsAlwaysTheConsoleAndStrayOutputGoesNowhere) {
    auto owned = std::make_unique<FakePage>();
    FakePage* page = owned.get();
    // `made` owns the device, and through it the page, as well as the handles; the pointers and
    // the reference taken here hold only while it lives.
    const Host made = webHost(std::move(owned));
    StandardHandles& handles = *made.handles;
    Device* const host = made.device.get();
    EXPECT_TRUE(handles.isConsole(Handle::StandardInput));
    EXPECT_TRUE(handles.isConsole(Handle::StandardOutput));
    EXPECT_EQ(handles.read().status, ReadResult::Status::End);
    const std::uint8_t bytes[] = {'x', '\r', '\n'};
    EXPECT_FALSE(handles.write(bytes).has_value());
    EXPECT_TRUE(page->shown.empty());
    host->bell();
    // The whole log is compared, so this also shows that the write above made no logged call on
    // the page.
    EXPECT_EQ(page->log, (std::vector<std::string>{"bell"}));

    const StartState& start = host->startState();
    EXPECT_EQ(start.video.mode, 3);
    EXPECT_EQ(start.video.columns, 80);
    EXPECT_EQ(start.video.adapter, Adapter::Vga);
    EXPECT_TRUE(start.environment.empty());
    EXPECT_FALSE(host->breakChecking());
    host->setBreakChecking(true);
    EXPECT_TRUE(host->breakChecking());
}

// --- the program on the page ------------------------------------------------------------

// Keys as the page gives them for a typed text: each character with its US scan code,
// a carriage return as Enter.
std::vector<std::uint16_t> typed(std::string_view text) {
    std::vector<std::uint16_t> codes;
    for (char ch : text) {
        codes.push_back(ch == '\r' ? codeOf(kEnterKey)
                                   : codeOf(KeyCode{static_cast<std::uint8_t>(ch), scanOfAscii(ch)}));
    }
    return codes;
}

// Rows count from 1 here, as on the screen, so `row` must not be 0. Trailing blanks are cut; on a
// blank row find_last_not_of gives npos, npos + 1 is 0, and the text comes out empty.
std::string rowText(const PageCells& cells, unsigned row) {
    std::string text;
    for (unsigned c = 0; c < kPageColumns; ++c) text.push_back(static_cast<char>(cellByte(cells, row - 1, c, 0)));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The order of the members matters, as they are initialised in it: `page` must copy the address
// before `host` takes the page over, and `pc` needs `host` and `handles` already made.
struct ProgramOnPage {
    std::unique_ptr<FakePage> ownedPage = std::make_unique<FakePage>();
    FakePage* page = ownedPage.get();
    WebDevice host{std::move(ownedPage)};
    NoStandardHandles handles;
    Pc pc{host, handles};
    solver::RootfindModule module;

    int run() { return lifetime::startUp(pc, module); }
    std::string row(unsigned r) const { return rowText(host.shownCells(), r); }
};

TEST(WebHostProgram, ARunTimeErrorShowsItsReportAndTheKeyPromptWaitsOnATimerThenAKey) {
    ProgramOnPage p;
    // Batches come at any wait here, with a limit or not, so "q" is taken by the pause itself once
    // the three entries are used up. The flush then drops it and puts "x" among the arrivals.
    for (std::string_view line : {"1\r", "0\r", "1\r"}) p.page->arrivals.push_back(typed(line));
    p.page->arrivals.push_back(typed("q"));    // typed during the pause: flushed
    p.page->afterFlush.push_back(typed("x"));  // the key that ends the run
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.row(14).substr(0, 21), "Illegal function call");
    EXPECT_EQ(p.row(16), "Hit any key to return to system");
    EXPECT_GE(p.page->count("wait "), 1U) << "the pause is a wait with a limit";
    EXPECT_EQ(p.page->count("flush"), 1U);
    EXPECT_TRUE(p.page->arrivals.empty() && p.page->afterFlush.empty()) << "the key after the flush ended the run";
    // The end shows the screen as the run left it, the cursor on row 17, and it stays.
    const std::size_t shownBefore = p.page->shown.size();
    // Finishing sends the last screen once; the second call below finds nothing new to send.
    // Cursor rows count from 0, so 16 is row 17.
    p.host.finish();
    ASSERT_EQ(p.page->shown.size(), shownBefore + 1);
    EXPECT_EQ(p.page->shown.back().cursor.row, 16);
    p.host.finish();
    EXPECT_EQ(p.page->shown.size(), shownBefore + 1);
}

TEST(WebHostProgram, CtrlBreakFromThePageStopsTheEntry) {
    ProgramOnPage p;
    // There is no Enter after the digits, so the entry is still open when the next batch brings
    // the Break.
    p.page->arrivals.push_back(typed("12"));
    p.page->arrivals.push_back({0});
    p.page->afterFlush.push_back(typed(" "));
    // Were the space released at the first flush, the pause before the key prompt could take it
    // and the second flush would drop it, leaving the last wait without a key.
    p.page->afterFlushes = 2;  // the Break's flush, then the key prompt's
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.row(10).substr(19), "Enter a value for a = 12*Break*");
    EXPECT_EQ(p.row(11), "Hit any key to return to system");
}

}  // namespace
}  // namespace rootfind::platform::web
