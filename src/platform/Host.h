#pragma once
// Host: the narrow boundary between the PC services and whatever really shows the page and
// delivers keys. The headless host keeps everything in memory for tests; the stream and
// line-mode hosts serve batch runs; the terminal host (terminal/), the Windows console host
// (windows/) and the web host (web/) show the page to people.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/Display.h"
#include "platform/Types.h"

namespace rootfind::platform {

class Host {
public:
    virtual ~Host() = default;

    // The machine as found when the run starts; read once.
    virtual const StartState& startState() const = 0;

    // The keyboard, as the firmware reports keys. keyWaiting never waits.
    virtual bool keyWaiting() = 0;
    virtual KeyCode readKey() = 0;  // waits for a key
    virtual void flushKeys() = 0;

    // Standard input and output: the process's own handles. Whether each is the console is the
    // one record of redirection, fixed when the host is made: a handle that is not the console
    // is redirected for the whole run.
    bool isConsole(Handle handle) const {
        return handle == Handle::StandardInput ? inputIsConsole_ : outputIsConsole_;
    }
    virtual ReadResult readStandardInput() = 0;
    virtual std::optional<DeviceFault> writeStandardOutput(std::span<const std::uint8_t> bytes) = 0;

    // The display. present is called before every wait (a key, standard input, a pause) and
    // before the end, so that what the user sees is never stale. scrolled tells, before the
    // page memory moves, that a region scrolls up by lines rows (0: blanked), so that a
    // renderer can send it as a scroll.
    virtual void present(const Display& display) = 0;
    virtual void scrolled(const Display& /*display*/, Region /*region*/, std::uint8_t /*lines*/) {}
    virtual void bell() = 0;

    // The operating system's extended break checking.
    virtual void setBreakChecking(bool on) = 0;
    virtual bool breakChecking() const = 0;

    virtual void pause(std::chrono::milliseconds duration) = 0;

protected:
    void setConsoleHandles(bool inputIsConsole, bool outputIsConsole) {
        inputIsConsole_ = inputIsConsole;
        outputIsConsole_ = outputIsConsole;
    }

private:
    bool inputIsConsole_ = true;
    bool outputIsConsole_ = true;
};

}  // namespace rootfind::platform
