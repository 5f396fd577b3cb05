#pragma once
// ByteStream: one of the process's standard handles as the operating system gives it, below
// the buffering of StandardStreams. POSIX descriptors implement it in terminal/ (PosixStream),
// Win32 handles in windows/ (HandleStream); a page has no standard handles. Each system's own
// rules (interrupted and non-blocking calls, a closed pipe, where a failure is told) stay
// behind it.

#include <cstddef>
#include <cstdint>
#include <span>

namespace rootfind::platform {

class ByteStream {
public:
    // What one read gave: count bytes (at least one), or none at the end of the input, or a
    // fault of the device.
    struct Read {
        std::size_t count = 0;
        bool fault = false;
    };

    virtual ~ByteStream() = default;

    // Waits until bytes come or the input ends. A handle that does not exist has ended.
    virtual Read read(std::span<std::uint8_t> buffer) = 0;
    // All of bytes, however long the reader takes; false when the rest cannot be written (the
    // failure is told where the system can tell it). A handle whose reader has gone may end
    // the process here, quietly, as a filter ends at a closed pipe.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // The last count bytes read were not used: an input that can seek moves back over them, so
    // that whoever reads it next starts where the program stopped. Others keep them.
    virtual void giveBack(std::size_t count) { static_cast<void>(count); }
    // The end of the run: what an earlier write kept (a wait that Break cut short) goes out,
    // however long the reader takes.
    virtual void drain() {}
};

}  // namespace rootfind::platform
