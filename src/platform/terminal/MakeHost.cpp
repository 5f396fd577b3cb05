#include "platform/MakeHost.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/BatchDevice.h"
#include "platform/StandardStreams.h"
#include "platform/terminal/LineModeTerminal.h"
#include "platform/terminal/PosixStream.h"
#include "platform/terminal/PosixTty.h"
#include "platform/terminal/TerminalDevice.h"

namespace rootfind::platform::terminal {
namespace {

std::vector<std::string> processEnvironment() {
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

// A standard descriptor the process was started without (`<&-`, `>&-`, `2>&-`) is taken
// before the host opens anything, so that none of its own files (the terminal, the signals'
// pipe, the terminfo database) gets that number and is read or written as the missing handle.
// /dev/null stands in, opened the other way round: a read of the missing input and a write to
// a missing output fail with EBADF as on the closed descriptor, so the run goes on as without
// it (the input ended at once; the output a device fault, told on standard error).
void reserveClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is fd, the ones below it being open.
        if (::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC) >= 0) continue;
        // No /dev/null: the read end of a pipe whose write end is closed (an ended input, and
        // no writes).
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) ::close(ends[1]);
    }
}

std::optional<std::string> variable(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace
}  // namespace rootfind::platform::terminal

namespace rootfind::platform {

// The terminal's device when standard input or standard output is a terminal (the page on
// standard output, or on the controlling terminal when standard output is redirected), the
// batch device otherwise (a batch run with the page kept in memory), each beside the standard
// handles. A terminal that cannot address the cursor in the ANSI sequences (TERM=dumb, a VT52)
// gets the line-mode host: the dialogue as in batch.
Host makeHost() {
    using namespace terminal;  // the terminal's hosts and what they are made of
    reserveClosedStandardDescriptors();
    const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    if (!inputIsTerminal && !outputIsTerminal) {
        StartState start;
        start.environment = processEnvironment();
        return Host{std::make_unique<BatchDevice>(std::move(start)),
                    std::make_unique<StandardStreams>(posixStream(STDIN_FILENO), posixStream(STDOUT_FILENO))};
    }

    // A terminal that cannot address the cursor as the renderer does gets the dialogue as in
    // batch.
    const TerminalProfile profile = profileOf(variable, readTerminfo(variable("TERM").value_or("")));
    if (profile.lineMode) {
        StartState start;
        start.environment = processEnvironment();
        return lineModeHost(std::move(start), STDIN_FILENO, STDOUT_FILENO, inputIsTerminal ? STDIN_FILENO : -1,
                            inputIsTerminal && outputIsTerminal);
    }

    // The terminal that one of the standard handles is; the other handle stays as it is.
    int keyboard = STDIN_FILENO;
    int screen = STDOUT_FILENO;
    int owned = -1;
    if (!inputIsTerminal || !outputIsTerminal) {
        owned = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        const int other = owned >= 0 ? owned : (inputIsTerminal ? STDIN_FILENO : STDOUT_FILENO);
        if (!inputIsTerminal) keyboard = other;
        if (!outputIsTerminal) screen = other;
    }

    TerminalSetup setup;
    setup.profile = profile;
    setup.inputIsConsole = inputIsTerminal;
    setup.outputIsConsole = outputIsTerminal;
    setup.environment = processEnvironment();
    auto tty = std::make_unique<PosixTty>(keyboard, screen, owned);
    return terminalHost(std::move(tty), std::move(setup));
}

}  // namespace rootfind::platform
