#pragma once
// PosixLineModeHost: the line-mode host (platform/LineModeHost) on a POSIX terminal that cannot
// address the cursor (TERM=dumb). The terminal keeps its own line editing, echo and signals,
// with the Break of the other modes: Ctrl-C at the terminal, and SIGINT from outside, cut the
// wait for either standard handle short, and a read gives the byte 03h, which line entry takes
// as Ctrl-C: "*Break*", exit code 0. Where the keyboard is read (standard input
// is the terminal), Ctrl-\ is a key, as in raw mode: its terminal character is switched off for
// the run (no SIGQUIT), so its byte reaches line entry inside the line. Ctrl-Z stays the
// shell's stop.
//
// Every end puts the terminal's mode back as found: the destructor, and the signals of
// Signals.h (the ending ones, a stop and continue). The output held by a write that Break cut
// short is written out after that, as at every end.

#include <termios.h>

#include "platform/LineModeHost.h"

namespace rootfind::platform::terminal {

class PosixLineModeHost : public LineModeHost {
public:
    // keyboard: the terminal's descriptor when standard input is the terminal, -1 otherwise;
    // typedLinesShown: standard output is that terminal too.
    PosixLineModeHost(StartState start, int input, int output, int keyboard, bool typedLinesShown);
    ~PosixLineModeHost() override;
    PosixLineModeHost(const PosixLineModeHost&) = delete;
    PosixLineModeHost& operator=(const PosixLineModeHost&) = delete;

private:
    int keyboard_;
    termios found_{};
    bool modeSet_ = false;
};

}  // namespace rootfind::platform::terminal
