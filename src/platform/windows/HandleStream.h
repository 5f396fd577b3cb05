#pragma once
// HandleStream: a standard handle of a Windows process (a pipe, a file, a device) as a
// ByteStream. Bytes go through unchanged (CR LF is the program's own), never through the C
// run time's text mode, which would double each CR.

#include <windows.h>

#include <memory>

#include "platform/ByteStream.h"

namespace rootfind::platform::windows {

class HandleStream : public ByteStream {
public:
    explicit HandleStream(HANDLE handle) : handle_(handle) {}

    // A pipe whose writer has gone has ended, and so has a handle that is missing or cannot
    // be read (none, a folder, one opened for writing only), as a closed descriptor on Linux.
    Read read(std::span<std::uint8_t> buffer) override;
    // A pipe or socket whose reader has gone ends the process quietly with exit code 1, as a
    // filter ends. Any other failure (a missing handle among them) is told on standard error
    // once, with the system's error number.
    bool write(std::span<const std::uint8_t> bytes) override;
    // A file moves back over the bytes; a pipe keeps them.
    void giveBack(std::size_t count) override;

private:
    HANDLE handle_;
    bool failureTold_ = false;
};

std::unique_ptr<ByteStream> handleStream(HANDLE handle);

// What must happen before the process ends at a closed output pipe (the console host puts the
// console back); none by default.
void setClosedOutputAction(void (*action)());

}  // namespace rootfind::platform::windows
