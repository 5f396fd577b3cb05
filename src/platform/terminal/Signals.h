#pragma once
// The process's signals while the terminal is in the program's hands.
//
// SIGINT from outside is recorded as Ctrl-Break and SIGWINCH as a resize; both wake the key
// wait through a self-pipe. Every signal whose default action ends the process (SIGTERM,
// SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
// SIGIO, SIGPWR, SIGSTKFLT, the real-time signals, and the faults SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS) puts the terminal back as found with async-signal-safe
// calls only, then takes its default action. SIGTSTP and SIGCONT put the terminal back before
// the stop and take it over again after, and ask for a repaint.
//
// Standard output whose reader has gone (SIGPIPE, or EPIPE where SIGPIPE was ignored when the
// program started) ends the process at once and quietly, the terminal given back first, as a
// filter in a pipeline ends.
//
// Nothing here waits for a terminal that does not read: what a handler sends is given up after
// a short time.

#include <termios.h>

#include <chrono>
#include <csignal>
#include <string_view>

#include "platform/terminal/PosixStream.h"
#include "platform/terminal/Tty.h"

namespace rootfind::platform::terminal::signals {

// How long the bytes that give the terminal back may take to go out.
inline constexpr std::chrono::milliseconds kRestoreLimit{1000};

// Installs the handlers; the previous ones are put back by uninstall. A signal that was
// ignored stays ignored. A fatal signal goes on, once the terminal is put back, to the handler
// that was there before (a sanitizer's, say): install before any handler that means to
// recover from a fault, since the terminal is given back first.
void install();
void uninstall();

// The descriptor that the handlers write one byte to, to wake a poll; -1 before install.
int wakeDescriptor();
// Reads the wake-up bytes and returns the events recorded since the last call.
SignalEvents takeEvents();

// The watch of the line-mode host's streams, which has no keyboard of its own: a SIGINT (Ctrl-C
// at the cooked terminal, or from outside) is Break. A read takes the Break; a write cut short
// by it leaves it for the next read. Without the handlers installed, a plain wait.
StreamWatch& breakWatch();

// What a handler sends to the terminal and which modes it sets there. Safe to call at any time
// from normal code: a handler sees either the old or the new record, never half of one.
// leave gives the terminal back; resume takes it over again after leave (it may push a mode
// that leave pops); reassert is sent on a continue without a leave before it (a stop that could
// not be caught), and holds only modes that may be set twice.
void setRestore(int descriptor, const termios& found, const termios& raw, std::string_view leave,
                std::string_view resume, std::string_view reassert);
void clearRestore();

// The signals handled here wait while an object of this kind lives: the terminal is given back
// once, by normal code, and a signal that came meanwhile then takes its action.
class Hold {
public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    sigset_t previous_{};
};

// All of bytes to descriptor, waiting for it to take them (also where it is non-blocking) for
// at most limit; false when not all went out. Async-signal-safe.
bool writeWithin(int descriptor, std::string_view bytes, std::chrono::milliseconds limit);

// Standard output's reader has gone: the terminal is given back, and the process ends as by
// SIGPIPE's default action.
[[noreturn]] void endForClosedOutput();

}  // namespace rootfind::platform::terminal::signals
