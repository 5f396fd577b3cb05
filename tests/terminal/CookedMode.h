#pragma once
// The terminal mode a shell leaves for the programs it starts: the starting mode of every test
// that runs the program on a pseudo-terminal of its own, and what the program must give back.

#include <termios.h>

namespace rootfind::platform::terminal::test {

inline termios cookedMode() {
    termios t{};
    t.c_iflag = ICRNL | IXON | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD;
    t.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VINTR] = 3;      // Ctrl-C
    t.c_cc[VQUIT] = 0x1C;   // Ctrl-backslash
    t.c_cc[VERASE] = 0x7F;  // DEL
    t.c_cc[VKILL] = 0x15;   // Ctrl-U
    t.c_cc[VEOF] = 4;       // Ctrl-D
    t.c_cc[VSUSP] = 26;     // Ctrl-Z
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

}  // namespace rootfind::platform::terminal::test
