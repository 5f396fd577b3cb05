#pragma once
// Tty: the terminal device as the terminal host uses it; termios, read, write, poll and the
// window size behind one small interface, so that tests can stand in for the device.

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace rootfind::platform::terminal {

// What the signal handlers recorded since they were last asked.
struct SignalEvents {
    unsigned interrupts = 0;  // SIGINT from outside: Ctrl-Break
    bool resized = false;     // SIGWINCH
    bool continued = false;   // back from a stop: the terminal may show anything now
};

class Tty {
public:
    // Stream: the other descriptor of waitBeside is ready.
    enum class Wait : std::uint8_t { Input, Signal, Timeout, Closed, Stream };

    virtual ~Tty() = default;

    virtual bool getMode(termios& mode) = 0;
    // Applied once pending output has been sent.
    virtual bool setMode(const termios& mode) = 0;
    // Applied at once, pending output or not. The input that was waiting at the switch, as the
    // mode before left it (its line discipline has already translated and edited it), is
    // appended to waiting.
    virtual bool switchMode(const termios& mode, std::string& waiting) {
        static_cast<void>(waiting);
        return setMode(mode);
    }
    // The bytes waiting now; never blocks. 0: none; nullopt: the terminal is gone.
    virtual std::optional<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
    // All of bytes, however long the terminal takes to read them; false when it is gone.
    virtual bool write(std::string_view bytes) = 0;
    // All of bytes, or what the terminal takes within limit: for the last bytes of a run, which
    // must not wait for a terminal that does not read. false when not all went out.
    virtual bool writeWithin(std::string_view bytes, std::chrono::milliseconds limit) {
        static_cast<void>(limit);
        return write(bytes);
    }
    // Until input waits, a signal handler ran, or the timeout (none: no limit) passed.
    virtual Wait wait(std::optional<std::chrono::milliseconds> timeout) = 0;
    // Until a signal handler ran or the timeout passed, whatever input waits: for when no
    // more input is to be read yet. Signal or Timeout.
    virtual Wait waitForSignal(std::optional<std::chrono::milliseconds> timeout) {
        return wait(timeout) == Wait::Signal ? Wait::Signal : Wait::Timeout;
    }
    // The wait of a redirected standard stream: until descriptor is ready for events (POLLIN or
    // POLLOUT; a hang-up or an error counts as ready, for the call to find out), a signal
    // handler ran, input waits (only where keys is set: while the key queue has room), or the
    // timeout passed. What comes first of the terminal's events is told before the stream.
    virtual Wait waitBeside(int descriptor, short events, bool keys, std::optional<std::chrono::milliseconds> timeout) {
        static_cast<void>(descriptor);
        static_cast<void>(events);
        return keys ? wait(timeout) : waitForSignal(timeout);
    }
    virtual std::optional<TerminalSize> size() = 0;
    virtual SignalEvents takeSignalEvents() = 0;
    // The descriptor that signal handlers restore the terminal on; -1 for none.
    virtual int descriptor() const { return -1; }
};

}  // namespace rootfind::platform::terminal
