#pragma once
// StandardHandles: the half of the host boundary that is the process's standard input and
// output as the DOS read and write functions reach them (the other half is the Device).
// Whether each is the console is the one record of redirection, fixed when the handles are
// made (only the headless host's tests set it later): a handle that is not the console is
// redirected for the whole run, and what the
// program writes to a console handle goes to the page, never here.
//
// Every host has them: the terminal's and the Windows console's are the process's own
// (StandardStreams over POSIX descriptors or Win32 handles), a batch run's too (with
// LineModeStreams on a terminal that cannot address the cursor); a page has none
// (NoStandardHandles); the headless ones keep the bytes in memory for tests.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/Types.h"

namespace rootfind::platform {

class StandardHandles {
public:
    virtual ~StandardHandles() = default;
    StandardHandles(const StandardHandles&) = delete;
    StandardHandles& operator=(const StandardHandles&) = delete;

    bool isConsole(Handle handle) const {
        return handle == Handle::StandardInput ? inputIsConsole_ : outputIsConsole_;
    }

    // One byte of standard input: a byte, the end, or a fault of the device.
    virtual ReadResult read() = 0;
    virtual std::optional<DeviceFault> write(std::span<const std::uint8_t> bytes) = 0;
    // What is held for the output goes out (before the device waits for the person).
    virtual std::optional<DeviceFault> flush() { return std::nullopt; }
    // The end of the run: the output written out, the unread input given back; idempotent.
    virtual void finish() {}

protected:
    StandardHandles(bool inputIsConsole, bool outputIsConsole)
        : inputIsConsole_(inputIsConsole), outputIsConsole_(outputIsConsole) {}
    void setConsole(Handle handle, bool console) {
        (handle == Handle::StandardInput ? inputIsConsole_ : outputIsConsole_) = console;
    }

private:
    bool inputIsConsole_;
    bool outputIsConsole_;
};

// The standard handles of a machine that has none (a page): both are the console, so the
// program writes to the page and reads the keyboard. Were a read or a write to come, the input
// has ended and the output goes nowhere.
class NoStandardHandles final : public StandardHandles {
public:
    NoStandardHandles() : StandardHandles(true, true) {}
    ReadResult read() override { return ReadResult{ReadResult::Status::End, 0, {}}; }
    std::optional<DeviceFault> write(std::span<const std::uint8_t> /*bytes*/) override { return std::nullopt; }
};

}  // namespace rootfind::platform
