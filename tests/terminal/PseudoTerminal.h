#pragma once
// For the tests that run the program on a pseudo-terminal of their own: the mode a shell leaves
// for the programs it starts (the starting mode, and what the program must give back), and the
// state of the process the test started.

#include <sys/types.h>
#include <termios.h>

#include <fstream>
#include <string>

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

// The one-letter state of a process (R running, S sleeping, T stopped, Z a zombie), '?' when
// it is gone.
inline char stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

}  // namespace rootfind::platform::terminal::test
