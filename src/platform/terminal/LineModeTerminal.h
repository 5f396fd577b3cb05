#pragma once
// The line-mode host on a POSIX terminal that cannot address the cursor (TERM=dumb): the batch
// device (LineModeTerminal, which owns the terminal's mode for the run) beside LineModeStreams
// over the standard descriptors. The terminal keeps its own line editing, echo and signals,
// with the Break of the other modes: Ctrl-C at the terminal, and SIGINT from outside, cut the
// wait for either standard handle short, and a read gives the byte 03h, which line entry takes
// as Ctrl-C: "*Break*", exit code 0. Where the keyboard is read (standard input
// is the terminal), Ctrl-\ is a key, as in raw mode: its terminal character is switched off for
// the run (no SIGQUIT), so its byte reaches line entry inside the line. Ctrl-Z stays the
// shell's stop.
//
// Every end puts the terminal's mode back as found: finish (the Pc's end, and the destructor),
// and the signals of Signals.h (the ending ones, a stop and continue). The output held by a
// write that Break cut short is written out after that, as at every end.

#include <termios.h>

#include "platform/BatchDevice.h"
#include "platform/Host.h"

namespace rootfind::platform::terminal {

class LineModeTerminal : public BatchDevice {
public:
    // keyboard: the terminal's descriptor when standard input is the terminal, -1 otherwise.
    LineModeTerminal(StartState start, int keyboard);
    ~LineModeTerminal() override { LineModeTerminal::finish(); }
    LineModeTerminal(const LineModeTerminal&) = delete;
    LineModeTerminal& operator=(const LineModeTerminal&) = delete;

    // Puts the terminal's mode back as found; idempotent.
    void finish() override;

private:
    int keyboard_;
    termios found_{};
    bool modeSet_ = false;
    bool finished_ = false;
};

// The line-mode host: the device, and the standard handles over input and output, both
// watched for Break. typedLinesShown: standard input and output are the terminal.
Host lineModeHost(StartState start, int input, int output, int keyboard, bool typedLinesShown);

}  // namespace rootfind::platform::terminal
