#pragma once
// PosixStream: a standard handle as a POSIX descriptor. Interrupted calls are made again, a
// descriptor left non-blocking by whoever started the program is waited for, a descriptor that
// does not exist is an input that has ended. When the reader of the output has gone (a closed
// pipe) the process ends at once and quietly, as SIGPIPE does; any other failing write is told
// on standard error, once, since the output cannot carry it.
//
// A watched stream (the terminal host's and the line-mode host's redirected handles) never
// blocks in a call: it waits for its descriptor through the watch, which takes the terminal's
// keys and the signals meanwhile, and which cuts the wait short when Break comes. A read cut
// short gives the one byte 03h, which line entry reading redirected input takes as Ctrl-C, its
// break; a write cut short keeps the rest, which goes out first with the next write,
// or with drain at the end: nothing is lost, and the program goes on to read the Break.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ByteStream.h"

namespace rootfind::platform::terminal {

// What a read gives when Break cuts its wait short: Ctrl-C.
inline constexpr std::uint8_t kBreakByte = 0x03;

class StreamWatch {
public:
    enum class Wait : std::uint8_t { Ready, Break };
    virtual ~StreamWatch() = default;
    // Until descriptor is ready for events (POLLIN or POLLOUT; a hang-up or an error counts as
    // ready, for the call to find out), or Break.
    virtual Wait awaitReady(int descriptor, short events) = 0;
};

class PosixStream : public ByteStream {
public:
    explicit PosixStream(int descriptor, StreamWatch* watch = nullptr) : descriptor_(descriptor), watch_(watch) {}
    // What is still held goes out (drain).
    ~PosixStream() override { drain(); }
    PosixStream(const PosixStream&) = delete;
    PosixStream& operator=(const PosixStream&) = delete;

    Read read(std::span<std::uint8_t> buffer) override;
    bool write(std::span<const std::uint8_t> bytes) override;
    // Moves a seekable input back; fails harmlessly on pipes and terminals.
    void giveBack(std::size_t count) override;
    // Writes what a write cut short kept, however long the reader takes, without the watch.
    void drain() override;
    // Bytes kept by a write cut short.
    std::size_t held() const { return held_.size(); }

private:
    bool writeHeld(bool watched);
    void tellFailure(int error);

    int descriptor_;
    StreamWatch* watch_;
    bool failureTold_ = false;
    std::vector<std::uint8_t> held_;
};

inline std::unique_ptr<ByteStream> posixStream(int descriptor) {
    return std::make_unique<PosixStream>(descriptor);
}

}  // namespace rootfind::platform::terminal
