/*
 * Takes over the batch run's two streams and start state, and times its pauses.
 */
#include "platform/StreamHost.h"

#include <thread>
#include <utility>

namespace rootfind::platform {

StreamHost::StreamHost(StartState start, std::unique_ptr<ByteStream> input,
                       std::unique_ptr<ByteStream> output, bool inputIsConsole, bool outputIsConsole)
    : start_(std::move(start)),
      streams_(std::move(input), std::move(output)) {
    setConsoleHandles(inputIsConsole, outputIsConsole);
}

// Gathered output goes out before the sleep, so a reader sees it during the wait.
void StreamHost::pause(std::chrono::milliseconds duration) {
    (void)streams_.flush();
    std::this_thread::sleep_for(duration);
}

}  // namespace rootfind::platform
