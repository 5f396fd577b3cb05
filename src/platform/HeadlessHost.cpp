/*
 * Plays a scripted key queue and in-memory handles to the program; pause markers share the queue
 * with the keys, so polling and flushing stop at one and only readKey steps over it.
 */
#include "platform/HeadlessHost.h"

#include <algorithm>

namespace rootfind::platform {

std::size_t HeadlessHost::keysLeft() const {
    return static_cast<std::size_t>(
        std::count_if(keys_.begin(), keys_.end(), [](const Key& k) { return !k.pause; }));
}

bool HeadlessHost::keyWaiting() { return !keys_.empty() && !keys_.front().pause; }

// With A, a pause and B queued, the first call returns A, keyWaiting then says false, and the
// second call drops the marker and returns B.
KeyCode HeadlessHost::readKey() {
    while (!keys_.empty() && keys_.front().pause) keys_.pop_front();
    if (keys_.empty()) throw KeyboardScriptEnded{};
    const KeyCode key = keys_.front().code;
    keys_.pop_front();
    return key;
}

// The firmware buffer holds only what has been typed so far: the keys up to the next pause.
void HeadlessHost::flushKeys() {
    while (!keys_.empty() && !keys_.front().pause) keys_.pop_front();
}

ReadResult HeadlessHost::Handles::read() {
    // A fault fires once and takes no input byte, so the next read goes on from the same place.
    if (readFault) {
        ReadResult r{ReadResult::Status::Fault, 0, *readFault};
        readFault.reset();
        return r;
    }
    if (input.empty()) return ReadResult{ReadResult::Status::End, 0, {}};
    const std::uint8_t byte = input.front();
    input.pop_front();
    return ReadResult{ReadResult::Status::Byte, byte, {}};
}

std::optional<DeviceFault> HeadlessHost::Handles::write(std::span<const std::uint8_t> bytes) {
    // A failed write stores none of its bytes.
    if (writeFault) {
        const DeviceFault fault = *writeFault;
        writeFault.reset();
        return fault;
    }
    output.insert(output.end(), bytes.begin(), bytes.end());
    return std::nullopt;
}

}  // namespace rootfind::platform
