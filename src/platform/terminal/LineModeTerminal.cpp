/*
 * Holds the terminal's mode for a line-mode run: the constructor saves it and switches off one
 * character, and finish writes the saved mode back, once, if the change had succeeded.
 */
#include "platform/terminal/LineModeTerminal.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/LineModeStreams.h"
#include "platform/terminal/PosixStream.h"
#include "platform/terminal/Signals.h"

namespace rootfind::platform::terminal {
namespace {

bool setMode(int descriptor, const termios& mode) {
    // A signal can interrupt the call, so EINTR tries again; other errors give false.
    while (::tcsetattr(descriptor, TCSANOW, &mode) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

LineModeTerminal::LineModeTerminal(StartState start, int keyboard)
    : BatchDevice(std::move(start)), keyboard_(keyboard) {
    signals::install();
    // Only in the terminal's foreground: a job in the background leaves its mode alone (a
    // change would stop it).
    if (keyboard_ < 0 || ::tcgetattr(keyboard_, &found_) != 0 || ::tcgetpgrp(keyboard_) != ::getpgrp()) return;
    termios mode = found_;
    mode.c_cc[VQUIT] = _POSIX_VDISABLE;
    signals::setRestore(keyboard_, found_, mode, {}, {}, {});
    // Follows setRestore, so a signal arriving in between already has found_ to put back.
    modeSet_ = setMode(keyboard_, mode);
}

void LineModeTerminal::finish() {
    if (finished_) return;
    finished_ = true;
    const signals::Hold hold;
    // Still false after the constructor's early return (keyboard -1, a background job); uninstall
    // runs even then, as install did.
    if (modeSet_) setMode(keyboard_, found_);
    signals::uninstall();
}

Host lineModeHost(StartState start, int input, int output, int keyboard, bool typedLinesShown) {
    auto device = std::make_unique<LineModeTerminal>(std::move(start), keyboard);
    // Built after the device, whose constructor runs signals::install before breakWatch is used
    // here.
    auto handles = std::make_unique<LineModeStreams>(std::make_unique<PosixStream>(input, &signals::breakWatch()),
                                                     std::make_unique<PosixStream>(output, &signals::breakWatch()),
                                                     typedLinesShown);
    return Host{std::move(device), std::move(handles)};
}

}  // namespace rootfind::platform::terminal
