#pragma once
// Host: the narrow boundary between the PC services (Pc) and the system the program runs on,
// as two things: the device (Device.h: keys, page, scroll hint, bell, pause, break checking)
// and the standard handles (StandardHandles.h: standard input and output, with the one record
// of redirection). Each host folder's makeHost builds both once; Pc owns them and ends them.
//
// The hosts: the terminal (terminal/), the Windows console (windows/) and the page (web/) for
// people; the batch device with the process's handles, or LineModeStreams on a terminal that
// cannot address the cursor, for runs without a screen; the headless host in memory, for tests.

#include <memory>

#include "platform/Device.h"
#include "platform/StandardHandles.h"

namespace rootfind::platform {

// The handles are declared after the device, so that they go first: a redirected handle's
// stream may wait through the device (the terminal's), and must never outlive it.
struct Host {
    std::unique_ptr<Device> device;
    std::unique_ptr<StandardHandles> handles;
};

}  // namespace rootfind::platform
