/*
 * Carries bytes between the program and a Windows handle, in calls of at most 1 MiB. A write that
 * finds its pipe closed does not return: it runs the one process-wide closed-output action and
 * ends the process. The console host sets that action to put the console back, and clears it when
 * it finishes. Other write failures come back as false.
 */
#include "platform/windows/HandleStream.h"

#include <algorithm>
#include <string>

namespace rootfind::platform::windows {
namespace {

void (*gClosedOutputAction)() = nullptr;

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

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
    // These ends of input give the same result as an unusable handle, not the failure below.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF || error == ERROR_INVALID_HANDLE) return Read{};
    return Read{0, true};
}

bool HandleStream::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!usable(handle_)) return false;
        DWORD wrote = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 20));
        if (WriteFile(handle_, bytes.data() + done, chunk, &wrote, nullptr) != 0 && wrote > 0) {
            // WriteFile may take less than the chunk, so the next pass starts after what it took.
            done += wrote;
            continue;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) {
            // This comes first because ExitProcess unwinds no stack, so the host's destructor
            // would not restore the console.
            if (gClosedOutputAction != nullptr) gClosedOutputAction();
            ExitProcess(1);
        }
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
