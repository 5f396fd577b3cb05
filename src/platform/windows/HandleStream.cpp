#include "platform/windows/HandleStream.h"

#include <algorithm>
#include <string>

namespace rootfind::platform::windows {
namespace {

void (*gClosedOutputAction)() = nullptr;

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A folder is no standard handle: Windows never gives one, but Wine gives its current folder
// for a descriptor that was closed when it started (the folder it opens takes the number).
// (GetFileInformationByHandle fails on Wine's handles made from descriptors; this query does not.)
bool isFolder(HANDLE handle) {
    FILE_STANDARD_INFO info{};
    return usable(handle) && GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) != 0 &&
           info.Directory != FALSE;
}

// The errors of a read that mean there is nothing more to read, as Linux reads the end of a
// pipe whose writer has gone and a descriptor that is closed or not open for reading.
bool inputEnded(DWORD error) {
    switch (error) {
    case ERROR_HANDLE_EOF:
    case ERROR_BROKEN_PIPE:         // a pipe whose writer has closed it
    case ERROR_PIPE_NOT_CONNECTED:  // a named pipe disconnected
    case ERROR_INVALID_HANDLE:      // no such handle, or no file behind it
    case ERROR_ACCESS_DENIED:       // a handle opened for writing only
        return true;
    default:
        return false;
    }
}

// The errors of a write whose reader has gone: a pipe's reader closed it (ERROR_NO_DATA;
// ERROR_BROKEN_PIPE on some systems), or its other end is no longer connected
// (ERROR_PIPE_NOT_CONNECTED: a named pipe disconnected, and under Wine a shell's pipe or a
// socket whose reader has gone).
bool readerGone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

void tellOnStandardError(DWORD error) {
    const std::string message = "rootfind: cannot write standard output (error " + std::to_string(error) + ")\r\n";
    DWORD written = 0;
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (usable(err)) WriteFile(err, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
}

}  // namespace

ByteStream::Read HandleStream::read(std::span<std::uint8_t> buffer) {
    if (!usable(handle_)) return Read{};
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 20));
    if (ReadFile(handle_, buffer.data(), want, &got, nullptr) != 0) return Read{got, false};
    const DWORD error = GetLastError();
    if (inputEnded(error) || isFolder(handle_)) return Read{};
    return Read{0, true};
}

bool HandleStream::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD error = ERROR_INVALID_HANDLE;
        if (usable(handle_)) {
            DWORD wrote = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 20));
            if (WriteFile(handle_, bytes.data() + done, chunk, &wrote, nullptr) != 0 && wrote > 0) {
                done += wrote;
                continue;
            }
            error = GetLastError();
            if (isFolder(handle_)) error = ERROR_INVALID_HANDLE;
        }
        if (readerGone(error)) {
            if (gClosedOutputAction != nullptr) gClosedOutputAction();
            ExitProcess(1);
        }
        // No handle, a full disk, a failing device: the rest is lost. Standard output cannot
        // carry the news, so standard error does, once (where there is one).
        if (!failureTold_) {
            failureTold_ = true;
            tellOnStandardError(error);
        }
        return false;
    }
    return true;
}

void HandleStream::giveBack(std::size_t count) {
    if (!usable(handle_) || GetFileType(handle_) != FILE_TYPE_DISK) return;
    LARGE_INTEGER back{};
    // A count of 3 moves the file pointer by -3, so those bytes are read again.
    back.QuadPart = -static_cast<LONGLONG>(count);
    SetFilePointerEx(handle_, back, nullptr, FILE_CURRENT);
}

std::unique_ptr<ByteStream> handleStream(HANDLE handle) { return std::make_unique<HandleStream>(handle); }

void setClosedOutputAction(void (*action)()) { gClosedOutputAction = action; }

}  // namespace rootfind::platform::windows
