#include "platform/terminal/TerminalDevice.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "platform/PcKeys.h"
#include "platform/StandardStreams.h"
#include "platform/terminal/Signals.h"

namespace rootfind::platform::terminal {
namespace {

// The keys that line entry takes as its break: Ctrl-Break, and every key that gives Ctrl-C's
// character code.
constexpr bool isBreakKey(KeyCode key) { return key == kCtrlBreakKey || key.character == 0x03; }

// Raw input: no line editing, no echo, no signals or flow control from the keyboard, no
// translation of CR. Output processing stays as found: the renderer never relies on it.
termios rawModeOf(termios mode) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    mode.c_cflag |= CS8;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

// Keys typed before the switch to raw mode, as the keys they were: the terminal's line
// discipline took them under the mode as found. A carriage return became a line feed (ICRNL)
// and a line feed a carriage return (INLCR); an end-of-file character is kept as a zero byte
// in canonical mode. What its line editing erased is gone, as the erase key meant.
std::string asTyped(std::string bytes, const termios& found) {
    const bool canonical = (found.c_lflag & ICANON) != 0;
    const cc_t endOfFile = found.c_cc[VEOF];
    for (char& c : bytes) {
        if (c == '\n' && (found.c_iflag & ICRNL) != 0) {
            c = '\r';
        } else if (c == '\r' && (found.c_iflag & INLCR) != 0) {
            c = '\n';
        } else if (c == '\0' && canonical && endOfFile != _POSIX_VDISABLE) {
            c = static_cast<char>(endOfFile);
        }
    }
    return bytes;
}

}  // namespace

TerminalDevice::TerminalDevice(std::unique_ptr<Tty> tty, TerminalSetup setup)
    : tty_(std::move(tty)),
      setup_(std::move(setup)),
      renderer_(setup_.profile.render, TerminalSize{}),
      decoder_([this](KeyCode key) { queueKey(key); }, setup_.profile.keys) {
    start_.environment = setup_.environment;
    // Raw mode at once (a terminal that does not read what was written to it cannot hold up
    // the start), and the keys typed before it read as typed, as the PC's keyboard buffer
    // keeps them for the program.
    haveMode_ = tty_->getMode(found_);
    std::string typedBefore;
    if (haveMode_) {
        raw_ = rawModeOf(found_);
        breakChecking_ = (found_.c_lflag & ISIG) != 0;
        tty_->switchMode(raw_, typedBefore);
        typedBefore = asTyped(std::move(typedBefore), found_);
    }
    start_.breakChecking = breakChecking_;
    if (setup_.handleSignals) signals::install();
    // From here on an ending signal puts the mode back; the modes follow once they are on.
    if (setup_.handleSignals && haveMode_) signals::setRestore(tty_->descriptor(), found_, raw_, {}, {}, {});
    feed(std::span(reinterpret_cast<const std::uint8_t*>(typedBefore.data()), typedBefore.size()));
    askStartQuestions();
    updateRestoreRecord();
}

TerminalDevice::~TerminalDevice() {
    TerminalDevice::finish();
}

// A redirected handle is watched (its waits are the device's); the terminal's own are never
// used as streams.
std::unique_ptr<ByteStream> TerminalDevice::standardStream(int descriptor, bool redirected) {
    return std::make_unique<PosixStream>(descriptor, redirected ? static_cast<StreamWatch*>(this) : nullptr);
}

std::unique_ptr<StandardHandles> TerminalDevice::standardHandles() {
    return std::make_unique<StandardStreams>(standardStream(setup_.standardInput, !setup_.inputIsConsole),
                                             standardStream(setup_.standardOutput, !setup_.outputIsConsole),
                                             ConsoleHandles{setup_.inputIsConsole, setup_.outputIsConsole});
}

Host terminalHost(std::unique_ptr<Tty> tty, TerminalSetup setup) {
    auto device = std::make_unique<TerminalDevice>(std::move(tty), std::move(setup));
    auto handles = device->standardHandles();
    return Host{std::move(device), std::move(handles)};
}

// The start state: where the cursor stands and what the terminal supports. Modes that change
// nothing on the screen are switched on here; the screen itself is left alone.
void TerminalDevice::askStartQuestions() {
    if (!tty_->write(setup_.profile.extendedQuestions ? kStartQuestions : kPlainStartQuestions)) {
        terminalGone();
    }
    StartAnswerParser parser;
    std::string typed;
    const auto deadline = std::chrono::steady_clock::now() + setup_.answerWait;
    std::array<std::uint8_t, 256> buffer{};
    while (!parser.answers().complete) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const Tty::Wait w = tty_->wait(left);
        if (w == Tty::Wait::Timeout) break;
        if (w == Tty::Wait::Closed) terminalGone();
        if (w == Tty::Wait::Signal) {
            handleSignals();
            continue;
        }
        const auto n = tty_->read(buffer);
        if (!n) terminalGone();
        parser.feed(std::span(buffer.data(), *n), typed);
    }
    parser.finish(typed);
    const StartAnswers& a = parser.answers();

    // Without an answer the cursor is taken to stand at the start of the last row, where a
    // shell's prompt usually leaves it.
    const TerminalSize size = tty_->size().value_or(TerminalSize{});
    const unsigned row = a.cursorRow.value_or(std::min(size.rows, kPageRows)) - 1;
    const unsigned column = a.cursorColumn.value_or(1) - 1;
    start_.video.cursorRow = static_cast<std::uint8_t>(std::min(row, kPageRows - 1));
    start_.video.cursorColumn = static_cast<std::uint8_t>(std::min(column, kPageColumns - 1));
    vt::RenderOptions render = setup_.profile.render;
    render.synchronizedOutput = a.synchronizedOutput && (*a.synchronizedOutput == 1 || *a.synchronizedOutput == 2);
    renderer_ = vt::Renderer(render, size, row, column);

    // Bracketed paste; Esc, Tab against Ctrl-I, Enter against Ctrl-M made unambiguous.
    modesOn_ = "\x1b[?2004h";
    modesOff_ = "\x1b[?2004l";
    if (a.kittyFlags) {
        modesOn_ += "\x1b[>1u";
        modesOff_ += "\x1b[<u";
    } else if (setup_.profile.modifyOtherKeys) {
        modesOn_ += "\x1b[>4;1m";
        modesOff_ += "\x1b[>4m";
    }
    // The kitty flags are a stack: pushed once for each pop, never again on their own.
    modesAgain_ = a.kittyFlags ? std::string("\x1b[?2004h") : modesOn_;
    updateRestoreRecord();
    send(modesOn_);
    feed(std::span(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()));
    lastInput_ = std::chrono::steady_clock::now();
}

// The last page and the restore go out within a bounded time, whether or not the terminal
// reads. Signals wait meanwhile, so that the terminal is given back once; one that came takes
// its action once the handlers are gone.
void TerminalDevice::finish() {
    if (finished_) return;
    finished_ = true;
    if (const Display* frame = lastFrame()) renderer_.record(*frame);
    {
        const signals::Hold hold;
        (void)tty_->writeWithin(renderer_.takeOutput() + modesOff_ + renderer_.restoreSequence(),
                                signals::kRestoreLimit);
        renderer_.restored();
        if (haveMode_) tty_->setMode(found_);
        if (setup_.handleSignals) signals::uninstall();
    }
}

void TerminalDevice::scrolled(const Display& display, Region region, std::uint8_t lines) {
    renderer_.scrolled(display, region, lines);
}

void TerminalDevice::bell() { renderer_.bell(); }

// Before every wait, after a redraw, and while a redirected stream waits.
void TerminalDevice::presentFrame(const Display* frame) {
    if (frame != nullptr) renderer_.record(*frame);
    const std::string bytes = renderer_.takeOutput();
    // The record first: a signal while the bytes go out undoes what they set.
    updateRestoreRecord();
    send(bytes);
}

void TerminalDevice::send(const std::string& bytes) {
    if (!bytes.empty() && !tty_->write(bytes)) terminalGone();
}

void TerminalDevice::updateRestoreRecord() {
    if (!setup_.handleSignals || !haveMode_ || finished_) return;
    signals::setRestore(tty_->descriptor(), found_, inFoundMode_ ? found_ : raw_,
                        modesOff_ + renderer_.restoreSequence(), modesOn_, modesAgain_);
}

// --- Keys ----------------------------------------------------------------------------------

// The decoder hands each key to the queue as it is decoded. The terminal is read a block at a
// time while the queue has room; once it is full, what a flood or a huge paste sends waits in
// the terminal's input buffer, so the queue holds at most one block's keys beyond its size.
void TerminalDevice::feed(std::span<const std::uint8_t> bytes) { decoder_.feed(bytes); }

void TerminalDevice::expire() { decoder_.expire(); }

void TerminalDevice::queueKey(KeyCode key) {
    if (isBreakKey(key)) ++breaksUnread_;
    typeKey(key);
}

KeyCode TerminalDevice::readKey() {
    const KeyCode key = InteractiveDevice::readKey();
    if (isBreakKey(key) && breaksUnread_ > 0) --breaksUnread_;
    return key;
}

void TerminalDevice::readAvailable() {
    std::array<std::uint8_t, kReadBlock> buffer{};
    while (keyRoom() > 0) {
        const auto n = tty_->read(buffer);
        if (!n) terminalGone();
        if (*n == 0) return;
        feed(std::span(buffer.data(), *n));
        lastInput_ = std::chrono::steady_clock::now();
        if (*n < buffer.size()) return;
    }
}

// The decoder's timer: the escape wait while something is unfinished, the longer paste wait
// inside a paste. It counts from the last read that found bytes, and runs out only when a
// later look finds none: bytes that waited unread while the program was busy never make a
// pause.
std::optional<std::chrono::milliseconds> TerminalDevice::keyTimer() const {
    if (decoder_.inPaste()) return setup_.pasteWait;
    if (decoder_.holding()) return setup_.escapeWait;
    return std::nullopt;
}

std::optional<std::chrono::milliseconds> TerminalDevice::keyTimerLeft() const {
    const auto wait = keyTimer();
    if (!wait) return std::nullopt;
    const auto idle = std::chrono::steady_clock::now() - lastInput_;
    if (idle >= *wait) return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(*wait - idle);
}

void TerminalDevice::expireIfIdle() {
    if (keyRoom() == 0) return;  // bytes may wait unread: no pause can be told yet
    if (const auto left = keyTimerLeft(); left && left->count() == 0) expire();
}

void TerminalDevice::takeEvents() {
    readAvailable();
    expireIfIdle();
    handleSignals();
}

// The wait ends at upTo or when the decoder's timer runs out, whichever comes first. While
// the queue is full the terminal's input is left where it is and only a signal ends the wait.
void TerminalDevice::waitForEvents(std::optional<std::chrono::milliseconds> upTo) {
    if (keyRoom() == 0) {
        if (tty_->waitForSignal(upTo) == Tty::Wait::Signal) handleSignals();
        return;
    }
    const auto timer = keyTimerLeft();
    const bool timerFirst = timer && (!upTo || *timer <= *upTo);
    switch (tty_->wait(timerFirst ? timer : upTo)) {
        case Tty::Wait::Input: readAvailable(); break;
        case Tty::Wait::Timeout:
            if (timerFirst) expire();
            break;
        case Tty::Wait::Signal: handleSignals(); break;
        case Tty::Wait::Stream: break;  // not asked for here
        case Tty::Wait::Closed: terminalGone();
    }
}

void TerminalDevice::handleSignals() {
    const SignalEvents events = tty_->takeSignalEvents();
    typeBreak(events.interrupts);
    breaksUnread_ += events.interrupts;
    if (events.continued) {
        renderer_.restored();
        renderer_.repaint();
    }
    if (events.resized) {
        if (const auto size = tty_->size()) renderer_.resize(*size);
    }
    // The page alone: the redirected output goes out when the program waits, and this may be
    // inside a wait for it.
    if (events.continued || events.resized) TerminalDevice::presentFrame(lastFrame());
}

// Everything typed so far is dropped, however much it is, and the decoder starts anew.
void TerminalDevice::dropTypedInput() {
    std::array<std::uint8_t, kReadBlock> buffer{};
    for (;;) {
        const auto n = tty_->read(buffer);
        if (!n) terminalGone();
        if (*n == 0) break;
        lastInput_ = std::chrono::steady_clock::now();
        if (*n < buffer.size()) break;
    }
    decoder_.clear();
    breaksUnread_ = 0;
}

// --- The standard handles' waits, break checking ------------------------------------------

// The wait of a redirected stream, the terminal and the signals watched meanwhile as in
// waitForEvents: keys read while the queue has room, the decoder's timer, a resize or a stop
// redrawn. Once the terminal is given back, a plain wait for the descriptor.
StreamWatch::Wait TerminalDevice::awaitReady(int descriptor, short events) {
    if (finished_) {
        pollfd p{descriptor, events, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        return Wait::Ready;
    }
    for (;;) {
        if (breaksUnread_ > 0) return Wait::Break;
        const bool keys = keyRoom() > 0;
        // The decoder's timer runs out only when a look finds no byte (as in waitForEvents).
        const auto timer = keys ? keyTimerLeft() : std::nullopt;
        switch (tty_->waitBeside(descriptor, events, keys, timer)) {
            case Tty::Wait::Stream: return Wait::Ready;
            case Tty::Wait::Input: readAvailable(); break;
            case Tty::Wait::Signal: handleSignals(); break;
            case Tty::Wait::Timeout:
                if (timer) expire();
                break;
            case Tty::Wait::Closed: terminalGone();
        }
    }
}

void TerminalDevice::setBreakChecking(bool on) {
    breakChecking_ = on;
    if (haveMode_) tty_->setMode(on ? found_ : raw_);
    inFoundMode_ = on;
    updateRestoreRecord();
}

// The terminal is gone (hung up, closed, failing): nothing can be shown any more, and no key
// will come. The mode is put back where that still works, and the process ends as on a hang-up.
void TerminalDevice::terminalGone() {
    finished_ = true;
    {
        const signals::Hold hold;
        if (haveMode_) tty_->setMode(found_);
        if (setup_.handleSignals) signals::uninstall();
    }
    // What the standard handles hold goes out, as at every end (from inside a stream's wait
    // too: the block being written is the stream's already).
    finishHandles();
    if (setup_.onTerminalGone) setup_.onTerminalGone();
    ::signal(SIGHUP, SIG_DFL);
    ::raise(SIGHUP);
    std::_Exit(129);
}

}  // namespace rootfind::platform::terminal
