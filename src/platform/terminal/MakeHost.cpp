#include "platform/MakeHost.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/LineModeHost.h"
#include "platform/StreamHost.h"
#include "platform/terminal/LineModeTerminal.h"
#include "platform/terminal/PosixStream.h"
#include "platform/terminal/PosixTty.h"
#include "platform/terminal/TerminalHost.h"

namespace rootfind::platform::terminal {
namespace {

std::vector<std::string> processEnvironment() {
    std::vector<std::string> entries;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries.emplace_back(*e);
    return entries;
}

std::optional<std::string> variable(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace
}  // namespace rootfind::platform::terminal

namespace rootfind::platform {

// A terminal host when standard input or standard output is a terminal (the page on standard
// output, or on the controlling terminal when standard output is redirected), a stream host
// otherwise (a batch run with the page kept in memory). A terminal that cannot address the
// cursor (TERM=dumb) gets a line-mode host: the dialogue as in batch.
std::unique_ptr<Host> makeHost() {
    using namespace terminal;  // the terminal's hosts and what they are made of
    const bool inputIsTerminal = ::isatty(STDIN_FILENO) == 1;
    const bool outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    if (!inputIsTerminal && !outputIsTerminal) {
        StartState start;
        start.environment = processEnvironment();
        return std::make_unique<StreamHost>(std::move(start), posixStream(STDIN_FILENO), posixStream(STDOUT_FILENO));
    }

    // A terminal that cannot address the cursor gets the dialogue as in batch.
    const TerminalProfile profile = profileOf(variable, readTerminfo(variable("TERM").value_or("")));
    if (profile.lineMode) {
        StartState start;
        start.environment = processEnvironment();
        return std::make_unique<PosixLineModeHost>(std::move(start), STDIN_FILENO, STDOUT_FILENO,
                                                   inputIsTerminal ? STDIN_FILENO : -1,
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
    return std::make_unique<TerminalHost>(std::move(tty), std::move(setup));
}

}  // namespace rootfind::platform
