/*
 * Builds a host on two descriptors and flushes its streams before each pause.
 */
#include "platform/terminal/StreamHost.h"

#include <thread>
#include <utility>

namespace rootfind::platform::terminal {

StreamHost::StreamHost(StartState start, int input, int output, bool inputIsConsole,
                       bool outputIsConsole)
    : start_(std::move(start)),
      streams_(input, output),
      inputIsConsole_(inputIsConsole),
      outputIsConsole_(outputIsConsole) {}

// A fault that flush returns is dropped, and the pause still runs in full.
void StreamHost::pause(std::chrono::milliseconds duration) {
    (void)streams_.flush();
    std::this_thread::sleep_for(duration);
}

}  // namespace rootfind::platform::terminal
