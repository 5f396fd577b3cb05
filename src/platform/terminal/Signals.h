#pragma once
// The process's signals while the terminal is in the program's hands.
//
// SIGINT from outside is recorded as Ctrl-Break and SIGWINCH as a resize; both wake the key
// wait through a self-pipe. SIGTERM, SIGHUP, SIGQUIT and the fatal signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) put the terminal back as found with async-signal-safe calls only,
// then take their default action. SIGTSTP and SIGCONT put the terminal back before the stop
// and take it over again after, and ask for a repaint. SIGPIPE is ignored: a closed output
// is an error of the write, not the end of the process.

#include <termios.h>

#include <string_view>

#include "platform/terminal/Tty.h"

namespace rootfind::platform::terminal::signals {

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

// What a handler sends to the terminal and which modes it sets there. Safe to call at any time
// from normal code: a handler sees either the old or the new record, never half of one.
void setRestore(int descriptor, const termios& found, const termios& raw, std::string_view leave,
                std::string_view resume);
void clearRestore();

}  // namespace rootfind::platform::terminal::signals
