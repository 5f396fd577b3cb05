#pragma once
// Device: the half of the host boundary that is the machine in front of the person: the
// keyboard, the page, the scroll hint, the bell, the pause and the operating system's break
// checking, with the start state they were found in. The other half is the process's standard
// handles (StandardHandles.h); a host folder's makeHost builds one of each (Host.h), and Pc
// owns them.
//
// Every host has a device: the terminal's (terminal/TerminalDevice), the Windows console's
// (windows/ConsoleDevice) and the page's (web/WebDevice) show the page to people, through the half
// they share (InteractiveDevice); the batch device (BatchDevice) shows nothing and answers a key
// wait at once; the headless one (HeadlessHost) keeps everything in memory for tests.
//
// Two verbs for the page: Pc records it (record) before every wait, and the device presents it,
// the page reaching the person, when it waits: present, and on its own in readKey and pause.

#include <chrono>
#include <cstdint>

#include "platform/Display.h"
#include "platform/StandardHandles.h"
#include "platform/Types.h"

namespace rootfind::platform {

class Device {
public:
    virtual ~Device() = default;

    // The machine as found when the run starts; read once.
    virtual const StartState& startState() const = 0;

    // The keyboard, as the firmware reports keys. keyWaiting never waits.
    virtual bool keyWaiting() = 0;
    virtual KeyCode readKey() = 0;  // presents the page recorded, then waits for a key
    virtual void flushKeys() = 0;

    // The page. record keeps the page as it stands: Pc calls it before every wait (a key,
    // standard input, a pause), and the run time through Pc::record before the end, so that
    // what the person sees is never stale. present shows what was recorded now: before standard input is read. scrolled
    // tells, before the page memory moves, that a region scrolls up by lines rows (0:
    // blanked), so that a device that can scroll sends it as a scroll.
    virtual void record(const Display& display) = 0;
    virtual void present() {}
    virtual void scrolled(const Display& /*display*/, Region /*region*/, std::uint8_t /*lines*/) {}
    virtual void bell() = 0;

    // The operating system's extended break checking.
    virtual void setBreakChecking(bool on) = 0;
    virtual bool breakChecking() const = 0;

    virtual void pause(std::chrono::milliseconds duration) = 0;  // presents the page first

    // The end of the run: the page recorded last is presented and the device put back as it
    // was found. Pc calls it once, before it finishes the standard handles; again it changes
    // nothing.
    virtual void finish() {}

    // The run's standard handles, given by Pc for the device's own waits: what the program
    // wrote to them goes out before the device waits for the person (a reader at the other end
    // of a pipe sees the prompt the user answers), and they are finished with the device when
    // it must end the process itself (a terminal that has gone).
    void useHandles(StandardHandles* handles) { handles_ = handles; }

protected:
    // Whether a standard handle is the console, as the handles record it (none given: not
    // known, so not the console).
    bool handleIsConsole(Handle handle) const { return handles_ != nullptr && handles_->isConsole(handle); }
    void writeOutHandles() {
        if (handles_ != nullptr) static_cast<void>(handles_->flush());
    }
    void finishHandles() {
        if (handles_ != nullptr) handles_->finish();
    }

private:
    StandardHandles* handles_ = nullptr;
};

}  // namespace rootfind::platform
