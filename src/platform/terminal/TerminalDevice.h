#pragma once
// TerminalDevice: the PC's screen and keyboard in a real terminal, for people; terminalHost
// builds it with the standard handles beside it.
//
// The page is drawn by the Renderer in the terminal's top-left cells; keys are read in raw
// mode (Ctrl-C, Ctrl-Z and Ctrl-\ are keys) and decoded by the KeyDecoder. The break-checking
// state is the terminal's mode: on is the mode as found, off is raw mode.
//
// The page is presented when the program waits (a key, standard input, a pause) and at the
// end (the frame, the key queue and the pause are InteractiveDevice's). Keys are read from the
// terminal only while the queue has room; the rest waits in the terminal's input buffer.
//
// The standard handles are the process's own (StandardStreams over PosixStreams); a redirected
// one never blocks the program apart from the terminal: this device is its StreamWatch, which
// waits on the descriptor, the terminal and the signals at once, so that keys are decoded,
// resizes and stops redrawn meanwhile. A Break (a Ctrl-C key or a Ctrl-Break, from SIGINT,
// that the program has not read yet) cuts such a wait short: a read of redirected input gives
// the byte 03h, line entry's Ctrl-C, so the run ends with "*Break*" as Break during line entry
// does; a write keeps its rest for later, and the program goes on to its key wait, where it
// reads the Break. Ctrl-\ is a key here, as everywhere in raw mode.
//
// Every end puts the terminal back as found: finish (the Pc's end, and the destructor), the
// handled signals, and a terminal that disappears (the standard handles are finished then, and
// the process ends as on a hang-up).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/InteractiveDevice.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/PosixStream.h"
#include "platform/vt/Renderer.h"
#include "platform/terminal/StartQuery.h"
#include "platform/terminal/TerminalProfile.h"
#include "platform/terminal/Tty.h"

namespace rootfind::platform::terminal {

struct TerminalSetup {
    TerminalProfile profile;
    // The standard handles (terminalHost): whether each is the terminal, and their descriptors.
    bool inputIsConsole = true;
    bool outputIsConsole = true;
    int standardInput = 0;
    int standardOutput = 1;
    std::vector<std::string> environment;
    std::chrono::milliseconds answerWait{250};  // for a terminal that answers nothing at all
    std::chrono::milliseconds escapeWait{30};   // a lone ESC is the Esc key after this
    std::chrono::milliseconds pasteWait{200};   // a paste without its end marker ends after this
    bool handleSignals = true;
    // Called when the terminal is gone, after it is put back as far as that still works; the
    // process then ends as on a hang-up unless this throws.
    std::function<void()> onTerminalGone;
};

class TerminalDevice : public InteractiveDevice, private StreamWatch {
public:
    TerminalDevice(std::unique_ptr<Tty> tty, TerminalSetup setup);
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Presents the last page recorded and puts the terminal back as found; idempotent.
    void finish() override;


    const StartState& startState() const override { return start_; }
    KeyCode readKey() override;
    void scrolled(const Display& display, Region region, std::uint8_t lines) override;
    void bell() override;
    void setBreakChecking(bool on) override;
    bool breakChecking() const override { return breakChecking_; }

    // The bytes read from the terminal at a time.
    static constexpr std::size_t kReadBlock = 4096;

private:
    void presentFrame(const Display* frame) override;
    void takeEvents() override;
    void waitForEvents(std::optional<std::chrono::milliseconds> upTo) override;
    void dropTypedInput() override;

    // The standard handles of the setup, a redirected one watched by this device: made once,
    // by terminalHost.
    friend Host terminalHost(std::unique_ptr<Tty> tty, TerminalSetup setup);
    std::unique_ptr<StandardHandles> standardHandles();
    std::unique_ptr<ByteStream> standardStream(int descriptor, bool redirected);
    Wait awaitReady(int descriptor, short events) override;
    void askStartQuestions();
    void send(const std::string& bytes);
    void feed(std::span<const std::uint8_t> bytes);
    void expire();
    void queueKey(KeyCode key);
    void readAvailable();
    std::optional<std::chrono::milliseconds> keyTimer() const;
    std::optional<std::chrono::milliseconds> keyTimerLeft() const;
    void expireIfIdle();
    void handleSignals();
    void updateRestoreRecord();
    [[noreturn]] void terminalGone();

    std::unique_ptr<Tty> tty_;
    TerminalSetup setup_;
    StartState start_;
    termios found_{};
    termios raw_{};
    bool haveMode_ = false;
    bool breakChecking_ = false;
    bool inFoundMode_ = false;  // the mode as found set again (break checking on); raw otherwise
    std::string modesOn_;
    std::string modesOff_;
    std::string modesAgain_;  // what a continue without a stop before it sets again

    vt::Renderer renderer_;
    KeyDecoder decoder_;
    std::chrono::steady_clock::time_point lastInput_{};  // when the last byte came
    unsigned breaksUnread_ = 0;  // Ctrl-C keys and Ctrl-Breaks queued and not yet read
    bool finished_ = false;
};

// The terminal's host: the device on tty and the standard handles of setup beside it, a
// redirected one watched by the device.
Host terminalHost(std::unique_ptr<Tty> tty, TerminalSetup setup);

}  // namespace rootfind::platform::terminal
