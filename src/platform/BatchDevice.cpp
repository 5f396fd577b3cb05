/*
 * Blocks the calling thread for a batch run's pauses.
 */
#include "platform/BatchDevice.h"

#include <thread>

namespace rootfind::platform {

void BatchDevice::pause(std::chrono::milliseconds duration) {
    // Goes first, so output isn't held back during the sleep.
    writeOutHandles();
    std::this_thread::sleep_for(duration);
}

}  // namespace rootfind::platform
