// The terminal host over a scripted terminal: the start questions and their answers, raw mode
// and its restoration, keys, Ctrl-Break from SIGINT, resizes, a terminal that goes away, and the
// waits of redirected standard input and output, which watch the terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "platform/Pc.h"
#include "platform/terminal/TerminalDevice.h"

namespace rootfind::platform::terminal {
namespace {

struct WaitedForever : std::runtime_error {
    WaitedForever() : std::runtime_error("the host waited with nothing to come") {}
};
struct Gone : std::runtime_error {
    Gone() : std::runtime_error("terminal gone") {}
};

// A terminal whose input is a script of chunks, each arriving at the next wait.
class ScriptedTty : public Tty {
public:
    static termios cooked() {
        termios mode{};
        mode.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
        mode.c_iflag = ICRNL | IXON;
        return mode;
    }

    struct State {
        std::string written;
        std::deque<std::string> chunks;
        std::string available;
        std::string answer = "\x1b[10;1R\x1b[?62;22c";  // to the start questions
        std::vector<std::string> answerInParts;          // the answer as separate reads
        termios mode = cooked();
        int modeChanges = 0;
        SignalEvents signals;
        bool signalPending = false;
        TerminalSize size{25, 80};
        bool closed = false;
        std::string waitingAtSwitch;  // typed before raw mode, as the line discipline left it
        bool switchedAtOnce = false;
    };

    explicit ScriptedTty(State& state) : s_(state) {}

    bool getMode(termios& mode) override {
        mode = s_.mode;
        return true;
    }
    bool setMode(const termios& mode) override {
        s_.mode = mode;
        ++s_.modeChanges;
        return true;
    }
    bool switchMode(const termios& mode, std::string& waiting) override {
        s_.switchedAtOnce = true;
        waiting += std::exchange(s_.waitingAtSwitch, "");
        return setMode(mode);
    }
    std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override {
        if (s_.closed && s_.available.empty()) return std::nullopt;
        const std::size_t n = std::min(buffer.size(), s_.available.size());
        std::copy_n(s_.available.begin(), n, buffer.begin());
        s_.available.erase(0, n);
        return n;
    }
    bool write(std::string_view bytes) override {
        s_.written += bytes;
        if (bytes.find("\x1b[c") != std::string_view::npos) {
            if (s_.answerInParts.empty()) {
                s_.chunks.push_front(s_.answer);
            } else {
                s_.chunks.insert(s_.chunks.begin(), s_.answerInParts.begin(), s_.answerInParts.end());
            }
        }
        return true;
    }
    Wait wait(std::optional<std::chrono::milliseconds> timeout) override {
        if (s_.signalPending) return Wait::Signal;
        if (!s_.available.empty()) return Wait::Input;
        if (!s_.chunks.empty()) {
            s_.available = s_.chunks.front();
            s_.chunks.pop_front();
            if (!s_.available.empty()) return Wait::Input;
            return Wait::Timeout;  // an empty chunk: a pause in the typing
        }
        if (s_.closed) return Wait::Closed;
        if (!timeout) throw WaitedForever{};
        return Wait::Timeout;
    }
    // The terminal's script first, as far as keys are wanted; then the stream, for real.
    Wait waitBeside(int descriptor, short events, bool keys, std::optional<std::chrono::milliseconds> timeout) override {
        if (s_.signalPending) return Wait::Signal;
        if (keys && (!s_.available.empty() || !s_.chunks.empty())) return wait(timeout);
        pollfd p{descriptor, events, 0};
        if (::poll(&p, 1, 0) > 0) return Wait::Stream;
        if (s_.closed) return Wait::Closed;
        if (!timeout) throw WaitedForever{};
        return Wait::Timeout;
    }
    std::optional<TerminalSize> size() override { return s_.size; }
    SignalEvents takeSignalEvents() override {
        s_.signalPending = false;
        return std::exchange(s_.signals, SignalEvents{});
    }

private:
    State& s_;
};

class TerminalDeviceTest : public ::testing::Test {
protected:
    // The terminal's host as makeHost builds it: the device, and the handles beside it.
    struct Started {
        Host made;
        TerminalDevice* operator->() const { return static_cast<TerminalDevice*>(made.device.get()); }
        TerminalDevice& operator*() const { return *operator->(); }
        StandardHandles& handles() const { return *made.handles; }
    };
    Started start(TerminalSetup setup = {}) {
        setup.handleSignals = false;
        setup.onTerminalGone = [] { throw Gone{}; };
        Started host{terminalHost(std::make_unique<ScriptedTty>(tty), setup)};
        tty.written.clear();
        return host;
    }
    void type(std::string bytes) { tty.chunks.push_back(std::move(bytes)); }

    ScriptedTty::State tty;
};

TEST_F(TerminalDeviceTest, StartStateComesFromTheCursorAnswer) {
    tty.answer = "\x1b[12;5R\x1b[?1u\x1b[?2026;2$y\x1b[?62;22c";
    auto host = start();
    EXPECT_EQ(host->startState().video.cursorRow, 11);
    EXPECT_EQ(host->startState().video.cursorColumn, 4);
    EXPECT_TRUE(host->startState().breakChecking) << "the terminal's mode had signals on";
    EXPECT_FALSE(host->keyWaiting()) << "answers are never keys";
}

TEST_F(TerminalDeviceTest, AnswersSplitAcrossReads) {
    tty.answerInParts = {"\x1b[12;", "5R\x1b[?6", "2c", "q"};
    auto host = start();
    EXPECT_EQ(host->startState().video.cursorRow, 11);
    EXPECT_EQ(host->startState().video.cursorColumn, 4);
    EXPECT_EQ(host->readKey(), (KeyCode{'q', 0x10})) << "after the answers, keys";
}

TEST_F(TerminalDeviceTest, KeysTypedBeforeTheAnswersAreKept) {
    tty.answer = "ab\x1b[3;1R\x1b[?62c";
    auto host = start();
    EXPECT_EQ(host->readKey(), (KeyCode{'a', 0x1E}));
    EXPECT_EQ(host->readKey(), (KeyCode{'b', 0x30}));
}

// Keys typed before the switch to raw mode, taken by the terminal's line discipline under the
// mode as found, are the keys a raw terminal would have sent for them.
TEST(TypedBeforeRawMode, AreTheKeysTheyWere) {
    struct Case {
        const char* what;
        tcflag_t iflag;
        tcflag_t lflag;
        std::string waiting;  // as the line discipline left it
        std::string typed;    // the bytes of the same keys in raw mode
    };
    const Case cases[] = {
        {"Enter made a line feed", ICRNL, ICANON | ECHO, "1\n-3\n2\n", "1\r-3\r2\r"},
        {"no translation: Ctrl-J", 0, ICANON | ECHO, "1\n", "1\n"},
        {"both ways", ICRNL | INLCR, ICANON, "\r\n", "\n\r"},
        {"end of file kept as zero", ICRNL, ICANON, std::string("4\0\n", 3), "4\x04\r"},
        {"a zero outside canonical mode", ICRNL, 0, std::string("\0", 1), std::string("\0", 1)},
        {"a key's sequence", ICRNL, ICANON, "\x1b[D\x1b[1;5C", "\x1b[D\x1b[1;5C"},
    };
    const auto keysOf = [](const ScriptedTty::State& tty, bool before, const std::string& bytes) {
        ScriptedTty::State t = tty;
        if (before) {
            t.waitingAtSwitch = bytes;
        } else {
            t.chunks.push_back(bytes);
        }
        TerminalSetup setup;
        setup.handleSignals = false;
        TerminalDevice host(std::make_unique<ScriptedTty>(t), setup);
        std::vector<KeyCode> keys;
        try {
            for (;;) keys.push_back(host.readKey());
        } catch (const WaitedForever&) {
        }
        EXPECT_TRUE(t.switchedAtOnce) << "raw mode without waiting for output to drain";
        return keys;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTty::State tty;
        tty.mode.c_iflag = c.iflag;
        tty.mode.c_lflag = c.lflag;
        tty.mode.c_cc[VEOF] = 4;
        const std::vector<KeyCode> expected = keysOf(tty, false, c.typed);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(keysOf(tty, true, c.waiting), expected);
    }
}

TEST_F(TerminalDeviceTest, KeysTypedBeforeRawModeComeBeforeThoseTypedDuringTheQuestions) {
    tty.waitingAtSwitch = "1\n";
    tty.answer = "ab\x1b[3;1R\x1b[?62c";
    auto host = start();
    EXPECT_EQ(host->readKey(), (KeyCode{'1', 0x02}));
    EXPECT_EQ(host->readKey(), (KeyCode{0x0D, 0x1C})) << "Enter";
    EXPECT_EQ(host->readKey(), (KeyCode{'a', 0x1E}));
    EXPECT_EQ(host->readKey(), (KeyCode{'b', 0x30}));
    EXPECT_EQ(host->startState().video.cursorRow, 2) << "the answer still read";
}

TEST_F(TerminalDeviceTest, ATerminalThatNeverAnswersStartsAtTheBottomRow) {
    tty.answer = "";
    auto host = start();
    EXPECT_EQ(host->startState().video.cursorRow, 24);
    EXPECT_EQ(host->startState().video.cursorColumn, 0);
}

TEST_F(TerminalDeviceTest, RawModeForTheRunTheModeAsFoundAtTheEnd) {
    const termios found = tty.mode;
    auto host = start();
    EXPECT_EQ(tty.mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0U);
    EXPECT_EQ(tty.mode.c_iflag & (ICRNL | IXON), 0U);
    host->finish();
    EXPECT_EQ(tty.mode.c_lflag, found.c_lflag);
    EXPECT_EQ(tty.mode.c_iflag, found.c_iflag);
}

TEST_F(TerminalDeviceTest, BreakCheckingIsTheTerminalsMode) {
    auto host = start();
    host->setBreakChecking(true);
    EXPECT_NE(tty.mode.c_lflag & ISIG, 0U);
    host->setBreakChecking(false);
    EXPECT_EQ(tty.mode.c_lflag & ISIG, 0U);
    EXPECT_FALSE(host->breakChecking());
}

TEST_F(TerminalDeviceTest, LinuxConsoleIsAskedOnlyWhatItUnderstands) {
    TerminalSetup setup;
    setup.handleSignals = false;
    setup.profile.extendedQuestions = false;
    TerminalDevice host(std::make_unique<ScriptedTty>(tty), setup);
    EXPECT_EQ(tty.written.substr(0, 7), "\x1b[6n\x1b[c");
    EXPECT_EQ(tty.written.find("$p"), std::string::npos);
}

TEST_F(TerminalDeviceTest, KittyProtocolSwitchedOnWhenAnsweredAndOffAtTheEnd) {
    tty.answer = "\x1b[1;1R\x1b[?0u\x1b[?62c";
    TerminalSetup setup;
    setup.handleSignals = false;
    TerminalDevice host(std::make_unique<ScriptedTty>(tty), setup);
    EXPECT_NE(tty.written.find("\x1b[>1u"), std::string::npos);
    EXPECT_NE(tty.written.find("\x1b[?2004h"), std::string::npos) << "bracketed paste";
    host.finish();
    EXPECT_NE(tty.written.find("\x1b[<u"), std::string::npos);
    EXPECT_NE(tty.written.find("\x1b[?2004l"), std::string::npos);
}

TEST_F(TerminalDeviceTest, PageIsShownWhenTheProgramWaitsAndNotBefore) {
    auto host = start();
    Pc pc(*host, host.handles());
    pc.display().at(0, 0) = Cell{'Q', 0x21};
    pc.record();
    EXPECT_EQ(tty.written, "") << "recording only takes note";
    type("x");
    (void)pc.readKey();
    EXPECT_NE(tty.written.find('Q'), std::string::npos);
}

TEST_F(TerminalDeviceTest, CursorHiddenWhileAKeyIsProcessedNeverReachesTheTerminal) {
    auto host = start();
    Pc pc(*host, host.handles());
    pc.setCursorShape(CursorShape{7, 7});
    type("a");
    (void)pc.readKey();
    tty.written.clear();
    pc.setCursorShape(CursorShape{0x20, 0});
    (void)pc.keyWaiting();
    pc.display().at(9, 0) = Cell{'a', 0x07};
    pc.setCursorPosition(9, 1);
    pc.setCursorShape(CursorShape{7, 7});
    type("b");
    (void)pc.readKey();
    EXPECT_EQ(tty.written.find("\x1b[?25"), std::string::npos) << tty.written;
}

TEST_F(TerminalDeviceTest, LoneEscapeIsTheEscKeyWhenNothingFollows) {
    auto host = start();
    type("\x1b");
    EXPECT_EQ(host->readKey(), (KeyCode{0x1B, 0x01}));
    type("\x1b[D");
    EXPECT_EQ(host->readKey(), (KeyCode{0x00, 0x4B}));
}

// A cursor-position report that comes after the start wait, however the start questions were
// answered, is no key.
TEST_F(TerminalDeviceTest, ALateCursorReportIsNoKey) {
    const std::string answers[] = {
        "\x1b[3;1R\x1b[?62c",  // answered in time
        "",                    // not answered at all
        "\x1b[?1u",            // only the keyboard flags
        "\x1b[?62c",           // only the attributes
    };
    for (const std::string& answer : answers) {
        tty = ScriptedTty::State{};
        tty.answer = answer;
        auto host = start();
        type("\x1b[1;5R");
        type("x");
        EXPECT_EQ(host->readKey(), (KeyCode{'x', 0x2D})) << "answer " << answer.size() << " bytes";
    }
}

TEST_F(TerminalDeviceTest, APasteWithoutItsEndEndsWhenTheBytesPause) {
    auto host = start();
    type("\x1b[200~ab");
    type("");  // a pause: the paste wait runs out
    type("\x1b[D");
    const std::vector<KeyCode> expected = {{'a', 0x1E}, {'b', 0x30}, {0, 0x4B}};
    for (KeyCode k : expected) EXPECT_EQ(host->readKey(), k);

    type("\x1b[200~a");
    type("\x1b[D");  // no pause: still pasted text
    const std::vector<KeyCode> pasted = {{'a', 0x1E}, {'[', 0x1A}, {'D', 0x20}};
    for (KeyCode k : pasted) EXPECT_EQ(host->readKey(), k);
}

// A pause that the host sees while the program only asks whether a key is waiting ends what
// is unfinished as a wait for a key does.
TEST_F(TerminalDeviceTest, APauseSeenWhilePollingEndsWhatIsUnfinished) {
    TerminalSetup setup;
    setup.escapeWait = std::chrono::milliseconds(10);
    setup.pasteWait = std::chrono::milliseconds(20);
    auto host = start(setup);
    tty.available = "\x1b[200~a";
    EXPECT_TRUE(host->keyWaiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(host->keyWaiting());
    tty.available = "\x1b[D";
    EXPECT_EQ(host->readKey(), (KeyCode{'a', 0x1E}));
    EXPECT_EQ(host->readKey(), (KeyCode{0, 0x4B})) << "Left, not pasted text";

    tty.available = "\x1b[" + std::string(100, '1');
    EXPECT_FALSE(host->keyWaiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_FALSE(host->keyWaiting());
    tty.available = "12";
    EXPECT_EQ(host->readKey(), (KeyCode{'1', 0x02}));
    EXPECT_EQ(host->readKey(), (KeyCode{'2', 0x03}));

    tty.available = "\x1b";
    EXPECT_FALSE(host->keyWaiting());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(host->keyWaiting()) << "the lone ESC is the Esc key once its wait is over";
    EXPECT_EQ(host->readKey(), (KeyCode{0x1B, 0x01}));
}

// Bytes that waited unread while the program was busy make no pause: a paste read in parts
// stays one paste however long the program took between the parts.
TEST_F(TerminalDeviceTest, BytesLeftUnreadWhileBusyMakeNoPause) {
    TerminalSetup setup;
    setup.pasteWait = std::chrono::milliseconds(20);
    auto host = start(setup);
    tty.available = "\x1b[200~a";
    EXPECT_EQ(host->readKey(), (KeyCode{'a', 0x1E}));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    tty.available = "\r\nb\x1b[201~";  // there all along: nothing looked in the meantime
    EXPECT_EQ(host->readKey(), (KeyCode{0x0D, 0x1C}));
    EXPECT_EQ(host->readKey(), (KeyCode{'b', 0x30})) << "CR LF in a paste is one Enter";
}

// The key prompt's wait (flush, then the operating system's character input): any key with
// an entry in the keyboard buffer ends it; a key the firmware has no entry for does not.
TEST_F(TerminalDeviceTest, KeyPromptEndsOnAnyKeyThatPutsAnEntryInTheBuffer) {
    struct Case {
        const char* key;
        std::string bytes;
        std::uint8_t character;
    };
    const Case cases[] = {
        {"k", "k", 'k'},
        {"F1", "\x1bOP", 0},
        {"F10", "\x1b[21~", 0},
        {"Up", "\x1b[A", 0},
        {"Left", "\x1b[D", 0},
        {"Home", "\x1b[H", 0},
        {"End", "\x1b[F", 0},
        {"PgUp", "\x1b[5~", 0},
        {"Ins", "\x1b[2~", 0},
        {"Del", "\x1b[3~", 0},
        {"Esc", "\x1b", 0x1B},
        {"Shift alone (kitty), then k", "\x1b[57441;2u", 'k'},
        {"key release (kitty), then k", "\x1b[97;1:3u", 'k'},
    };
    for (const Case& c : cases) {
        tty = ScriptedTty::State{};
        auto host = start();
        Pc pc(*host, host.handles());
        type(c.bytes);
        type("");  // a pause
        type("k");
        EXPECT_EQ(pc.flushAndReadCharacter(), c.character) << c.key;
    }
}

TEST_F(TerminalDeviceTest, TheKeyPromptsFlushEndsAPaste) {
    auto host = start();
    Pc pc(*host, host.handles());
    tty.available = "\x1b[200~abc";  // a paste start left in the buffer, its end never sent
    type("\x1b[A");
    EXPECT_EQ(pc.flushAndReadCharacter(), 0) << "Up, not the text [A";
}

TEST_F(TerminalDeviceTest, InterruptFromOutsideIsCtrlBreak) {
    auto host = start();
    tty.signals.interrupts = 1;
    tty.signalPending = true;
    EXPECT_EQ(host->readKey(), (KeyCode{0, 0}));
}

TEST_F(TerminalDeviceTest, FlushDropsTypedKeysAndPendingBreaks) {
    auto host = start();
    tty.available = "abc";
    tty.signals.interrupts = 1;
    tty.signalPending = true;
    EXPECT_TRUE(host->keyWaiting());
    host->flushKeys();
    EXPECT_FALSE(host->keyWaiting());
}

// A flood of keys or a huge paste is not read into memory: once the key queue is full the
// rest waits in the terminal, and every key still arrives, in order, as the program reads.
TEST_F(TerminalDeviceTest, AFloodWaitsInTheTerminalAndNoKeyIsLost) {
    struct Case {
        const char* what;
        std::string unit;  // the bytes of one key
        KeyCode key;
        std::string before, after;
    };
    const Case cases[] = {
        {"typed letters", "q", KeyCode{'q', 0x10}, "", ""},
        {"a pasted text", "q", KeyCode{'q', 0x10}, "\x1b[200~", "\x1b[201~"},
        {"arrow sequences split across blocks", "\x1b[D", KeyCode{0, 0x4B}, "", ""},
        {"modifyOtherKeys sequences", "\x1b[27;5;13~", KeyCode{0x0A, 0x1C}, "", ""},
    };
    constexpr std::size_t kKeys = 100000;
    for (const Case& c : cases) {
        ScriptedTty::State fresh;
        tty = fresh;
        auto host = start();
        std::string flood = c.before;
        for (std::size_t i = 0; i < kKeys; ++i) flood += c.unit;
        flood += c.after;
        tty.available = flood;
        ASSERT_TRUE(host->keyWaiting()) << c.what;
        const auto keysRead = [&] {
            const std::size_t consumed = flood.size() - tty.available.size();
            return consumed < c.before.size() ? 0 : (consumed - c.before.size()) / c.unit.size();
        };
        EXPECT_LE(keysRead(), TerminalDevice::kKeyBufferSize + TerminalDevice::kReadBlock) << c.what;

        std::size_t taken = 0;
        std::size_t mostQueued = 0;
        for (; taken < kKeys; ++taken) {
            if (taken % 7 == 0) (void)host->keyWaiting();  // the line reader looks ahead
            const KeyCode key = host->readKey();
            if (key != c.key) break;
            mostQueued = std::max(mostQueued, keysRead() - taken - 1);
        }
        EXPECT_EQ(taken, kKeys) << c.what << ": every key arrives";
        EXPECT_LE(mostQueued, TerminalDevice::kKeyBufferSize + TerminalDevice::kReadBlock) << c.what;
        EXPECT_TRUE(tty.available.empty()) << c.what;
    }
}

TEST_F(TerminalDeviceTest, APauseWithAFullQueueReadsNothingMoreAndEndsOnTime) {
    auto host = start();
    const std::string flood(3 * TerminalDevice::kReadBlock, 'q');
    tty.available = flood;
    ASSERT_TRUE(host->keyWaiting());
    const std::size_t left = tty.available.size();
    ASSERT_GT(left, 0U);
    const auto begin = std::chrono::steady_clock::now();
    host->pause(std::chrono::milliseconds(20));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(20));
    EXPECT_EQ(tty.available.size(), left) << "the rest stays in the terminal";
    host->flushKeys();
    EXPECT_TRUE(tty.available.empty()) << "the flush drops all that was typed";
    EXPECT_FALSE(host->keyWaiting());
}

TEST_F(TerminalDeviceTest, ResizeRedrawsAtOnce) {
    auto host = start();
    Pc pc(*host, host.handles());
    pc.scrollUp(0, 0x21, Region{0, 0, 23, 79});
    pc.display().at(4, 9) = Cell{'W', 0x21};
    pc.pause(std::chrono::milliseconds(0));
    tty.written.clear();
    tty.size = TerminalSize{24, 80};
    tty.signals.resized = true;
    tty.signalPending = true;
    type("x");
    (void)host->readKey();
    EXPECT_NE(tty.written.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(tty.written.find('W'), std::string::npos);
}

TEST_F(TerminalDeviceTest, FinishShowsTheLastPageAndLeavesTheCursorAtThePagesCursor) {
    auto host = start();
    Pc pc(*host, host.handles());
    pc.display().at(23, 0) = Cell{'N', 0x21};
    pc.setCursorPosition(23, 0);
    pc.setCursorShape(CursorShape{0x20, 0});
    pc.record();
    host->finish();
    EXPECT_NE(tty.written.find('N'), std::string::npos);
    const std::string tail = tty.written.substr(tty.written.size() - 7);
    EXPECT_EQ(tail, "\x1b[24;1H") << "cursor where the page's cursor is, last";
    EXPECT_NE(tty.written.find("\x1b[?25h"), std::string::npos) << "cursor visible again";
    const auto writtenBefore = tty.written.size();
    host->finish();
    EXPECT_EQ(tty.written.size(), writtenBefore) << "finish is idempotent";
}

TEST_F(TerminalDeviceTest, BellIsTheTerminalsBell) {
    auto host = start();
    host->bell();
    type("x");
    (void)host->readKey();
    EXPECT_NE(tty.written.find('\a'), std::string::npos);
}

TEST_F(TerminalDeviceTest, TerminalThatGoesAwayPutsTheModeBack) {
    const termios found = tty.mode;
    auto host = start();
    tty.closed = true;
    EXPECT_THROW((void)host->readKey(), Gone);
    EXPECT_EQ(tty.mode.c_lflag, found.c_lflag);
}

// --- Redirected standard input and output ------------------------------------------------

struct TestPipe {
    int fds[2] = {-1, -1};
    TestPipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~TestPipe() {
        for (int fd : fds) {
            if (fd >= 0) ::close(fd);
        }
    }
    TestPipe(const TestPipe&) = delete;
    TestPipe& operator=(const TestPipe&) = delete;
    int readEnd() const { return fds[0]; }
    int writeEnd() const { return fds[1]; }
    // Filled, so that a write waits for a reader; what went in.
    std::size_t fill() const {
        ::fcntl(writeEnd(), F_SETPIPE_SZ, 4096);
        ::fcntl(writeEnd(), F_SETFL, O_NONBLOCK);
        const std::string block(512, 'f');
        std::size_t filled = 0;
        for (ssize_t n; (n = ::write(writeEnd(), block.data(), block.size())) > 0;) filled += static_cast<std::size_t>(n);
        ::fcntl(writeEnd(), F_SETFL, 0);
        return filled;
    }
    // What waits in the pipe now.
    std::string take() const {
        std::string all;
        char buf[4096];
        pollfd p{readEnd(), POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t n = ::read(readEnd(), buf, sizeof buf);
            if (n <= 0) break;
            all.append(buf, static_cast<std::size_t>(n));
        }
        return all;
    }
};

// While redirected input has nothing, the host reads the keyboard and takes the signals. Break
// (a Ctrl-C typed, SIGINT from outside) gives line entry its Ctrl-C, the byte 03h, and stays in
// the keyboard for the break's flush; any other key waits in the queue, and what the stream then
// brings is read.
TEST_F(TerminalDeviceTest, AWaitForRedirectedInputWatchesTheTerminal) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;
        bool interrupt = false;
        bool resize = false;
        std::string streamed;  // in the pipe from the start
        std::uint8_t expected = kBreakByte;
        KeyCode next = kCtrlBreakKey;  // the key read next
    };
    constexpr KeyCode kCtrlC{0x03, 0x2E};
    const Case cases[] = {
        {"Ctrl-C typed", {"\x03"}, false, false, "", kBreakByte, kCtrlC},
        {"Ctrl-C after other keys", {"ab", "\x1b[A", "\x03"}, false, false, "", kBreakByte, KeyCode{'a', 0x1E}},
        {"Ctrl-C, kitty", {"\x1b[99;5u"}, false, false, "", kBreakByte, kCtrlC},
        {"SIGINT from outside", {}, true, false, "", kBreakByte, kCtrlBreakKey},
        {"a resize, then Ctrl-C", {"\x03"}, false, true, "", kBreakByte, kCtrlC},
        {"Ctrl-\\ is a key, the stream's byte follows", {"\x1c"}, false, false, "7", '7', KeyCode{0x1C, 0x2B}},
        {"bytes waiting in the stream", {"q"}, false, false, "5", '5', KeyCode{'q', 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tty = ScriptedTty::State{};
        TestPipe pipe;
        if (!c.streamed.empty()) {
            ASSERT_EQ(::write(pipe.writeEnd(), c.streamed.data(), c.streamed.size()), 1);
        }
        TerminalSetup setup;
        setup.inputIsConsole = false;
        setup.standardInput = pipe.readEnd();
        auto host = start(setup);
        Pc pc(*host, host.handles());
        pc.scrollUp(0, 0x21, Region{0, 0, 23, 79});
        pc.display().at(4, 9) = Cell{'W', 0x21};
        for (const std::string& keys : c.typed) type(keys);
        if (c.interrupt) {
            tty.signals.interrupts = 1;
            tty.signalPending = true;
        }
        if (c.resize) {
            tty.size = TerminalSize{24, 80};
            tty.signals.resized = true;
            tty.signalPending = true;
        }
        const ReadResult read = pc.readStandardInput();
        EXPECT_EQ(read.status, ReadResult::Status::Byte);
        EXPECT_EQ(read.byte, c.expected);
        const auto drawn = std::count(tty.written.begin(), tty.written.end(), 'W');
        EXPECT_EQ(drawn, c.resize ? 2 : 1) << "drawn before the wait, and again after a resize in it";
        EXPECT_EQ(host->readKey(), c.next);
    }
}

// While redirected output waits for its reader, the host reads the keyboard. Break cuts the wait
// short with the rest of the output kept: the program reads the Break at its key wait, and the
// rest goes out, in order and whole, at the end; other keys leave the wait on.
TEST_F(TerminalDeviceTest, AWaitForRedirectedOutputWatchesTheTerminalAndLosesNothing) {
    TestPipe pipe;
    const std::size_t filled = pipe.fill();
    ASSERT_GT(filled, 0U);
    TerminalSetup setup;
    setup.outputIsConsole = false;
    setup.standardOutput = pipe.writeEnd();
    auto host = start(setup);
    Pc pc(*host, host.handles());
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    ASSERT_FALSE(pc.writeStandardOutput(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    type("x");
    type("\x03");
    EXPECT_EQ(host->readKey(), (KeyCode{'x', 0x2D}));
    EXPECT_EQ(host->readKey(), (KeyCode{0x03, 0x2E}));
    std::string written = pipe.take();
    EXPECT_EQ(written.size(), filled) << "nothing of the output went out: the reader took nothing";
    // The pipe, emptied, holds the rest whole: the end writes it without a reader beside it.
    ASSERT_LT(text.size(), filled);
    pc.finish();
    written += pipe.take();
    EXPECT_EQ(written.substr(filled), text) << "the rest written at the end, in order";
}

}  // namespace
}  // namespace rootfind::platform::terminal
