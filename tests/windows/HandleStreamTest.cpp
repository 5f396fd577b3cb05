// A standard handle as a byte stream, on handles made here: each way the reader of an output
// can go ends a write quietly with exit code 1; a handle that is missing or cannot serve reads
// as an input that has ended and writes as a failure told once on standard error, as a closed
// descriptor does on Linux. The handles' errors are Wine's; a shell's pipe and a socket whose
// reader has gone give ERROR_PIPE_NOT_CONNECTED there, as a disconnected named pipe does.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/HandleStream.h"

namespace rootfind::platform::windows {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The handles a case opens, closed at the end of a test.
class Handles {
public:
    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() {
        for (const HANDLE handle : opened_) CloseHandle(handle);
    }
    HANDLE keep(HANDLE handle) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) opened_.push_back(handle);
        return handle;
    }

private:
    std::vector<HANDLE> opened_;
};

std::wstring uniquePipeName() {
    static int made = 0;
    return L"\\\\.\\pipe\\rootfind-handle-stream-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++made);
}

// A named pipe's server end and a client connected to it.
struct NamedPipe {
    HANDLE server;
    HANDLE client;
};

NamedPipe connectedNamedPipe(Handles& handles) {
    const std::wstring name = uniquePipeName();
    const HANDLE server = handles.keep(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                                        4096, 4096, 0, nullptr));
    const HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    return NamedPipe{server, client};
}

HANDLE folder(Handles& handles) {
    return handles.keep(CreateFileW(L".", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::wstring scratchFile() {
    wchar_t folderPath[MAX_PATH + 1] = {};
    wchar_t path[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folderPath);
    GetTempFileNameW(folderPath, L"rfh", 0, path);
    return path;
}

HANDLE scratchFileFor(DWORD access, Handles& handles) {
    return handles.keep(CreateFileW(scratchFile().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

HANDLE event(Handles& handles) { return handles.keep(CreateEventW(nullptr, FALSE, FALSE, nullptr)); }

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// --- The reader has gone --------------------------------------------------------------------

struct GoneReader {
    const char* name;
    HANDLE (*make)(Handles& handles);
};

const GoneReader kGoneReaders[] = {
    // ERROR_NO_DATA
    {"AnonymousPipeWhoseReaderClosedIt",
     [](Handles& handles) {
         HANDLE reader = nullptr;
         HANDLE writer = nullptr;
         CreatePipe(&reader, &writer, nullptr, 0);
         CloseHandle(reader);
         return handles.keep(writer);
     }},
    // ERROR_NO_DATA
    {"NamedPipeWhoseClientClosedIt",
     [](Handles& handles) {
         const NamedPipe pipe = connectedNamedPipe(handles);
         CloseHandle(pipe.client);
         return pipe.server;
     }},
    // ERROR_PIPE_NOT_CONNECTED, the error of a shell's pipe under Wine
    {"NamedPipeDisconnectedByItsServer",
     [](Handles& handles) {
         const NamedPipe pipe = connectedNamedPipe(handles);
         DisconnectNamedPipe(pipe.server);
         return handles.keep(pipe.client);
     }},
};

void PrintTo(const GoneReader& c, std::ostream* os) { *os << c.name; }

class ReaderGone : public ::testing::TestWithParam<GoneReader> {};

// Nothing on standard error, and the write does not come back.
TEST_P(ReaderGone, AWriteEndsTheProcessQuietlyWithExitCode1) {
    const auto run = [] {
        Handles handles;
        HandleStream stream(GetParam().make(handles));
        static_cast<void>(stream.write(bytesOf("X = 1\r\n")));
        std::_Exit(2);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "^$");
}

INSTANTIATE_TEST_SUITE_P(Ways, ReaderGone, ::testing::ValuesIn(kGoneReaders), caseName<GoneReader>);

// --- No input to read -----------------------------------------------------------------------

struct EndedInput {
    const char* name;
    HANDLE (*make)(Handles& handles);
};

const EndedInput kEndedInputs[] = {
    {"NoHandle", [](Handles&) { return HANDLE{nullptr}; }},
    {"InvalidHandleValue", [](Handles&) { return INVALID_HANDLE_VALUE; }},
    // Wine's standard input where descriptor 0 was closed: its current folder
    {"Folder", folder},
    {"FileOpenedForWritingOnly", [](Handles& handles) { return scratchFileFor(GENERIC_WRITE, handles); }},
    {"AnEventNotAFile", event},
    {"AnonymousPipeWhoseWriterClosedIt",
     [](Handles& handles) {
         HANDLE reader = nullptr;
         HANDLE writer = nullptr;
         CreatePipe(&reader, &writer, nullptr, 0);
         CloseHandle(writer);
         return handles.keep(reader);
     }},
    {"NamedPipeDisconnectedByItsServer",
     [](Handles& handles) {
         const NamedPipe pipe = connectedNamedPipe(handles);
         DisconnectNamedPipe(pipe.server);
         return handles.keep(pipe.client);
     }},
};

void PrintTo(const EndedInput& c, std::ostream* os) { *os << c.name; }

class InputEnded : public ::testing::TestWithParam<EndedInput> {};

TEST_P(InputEnded, ReadsAsTheEndNotAFault) {
    Handles handles;
    HandleStream stream(GetParam().make(handles));
    std::uint8_t buffer[16];
    const ByteStream::Read read = stream.read(buffer);
    EXPECT_EQ(read.count, 0U);
    EXPECT_FALSE(read.fault);
}

INSTANTIATE_TEST_SUITE_P(Ways, InputEnded, ::testing::ValuesIn(kEndedInputs), caseName<EndedInput>);

// --- An output that cannot be written -------------------------------------------------------

struct FailingOutput {
    const char* name;
    HANDLE (*make)(Handles& handles);
    DWORD told;  // the error that standard error names
};

const FailingOutput kFailingOutputs[] = {
    {"NoHandle", [](Handles&) { return HANDLE{nullptr}; }, ERROR_INVALID_HANDLE},
    {"InvalidHandleValue", [](Handles&) { return INVALID_HANDLE_VALUE; }, ERROR_INVALID_HANDLE},
    // Wine's standard output where descriptor 1 was closed: told as no handle at all
    {"Folder", folder, ERROR_INVALID_HANDLE},
    {"FileOpenedForReadingOnly", [](Handles& handles) { return scratchFileFor(GENERIC_READ, handles); },
     ERROR_ACCESS_DENIED},
    {"AnEventNotAFile", event, ERROR_INVALID_HANDLE},
};

void PrintTo(const FailingOutput& c, std::ostream* os) { *os << c.name; }

// Standard error is a pipe of the test's for the time of a test.
class OutputFails : public ::testing::TestWithParam<FailingOutput> {
protected:
    void SetUp() override {
        foundError_ = GetStdHandle(STD_ERROR_HANDLE);
        ASSERT_NE(CreatePipe(&errorRead_, &errorWrite_, nullptr, 0), 0);
        ASSERT_NE(SetStdHandle(STD_ERROR_HANDLE, errorWrite_), 0);
    }
    void TearDown() override {
        SetStdHandle(STD_ERROR_HANDLE, foundError_);
        CloseHandle(errorRead_);
        CloseHandle(errorWrite_);
    }
    std::string told() const {
        DWORD available = 0;
        if (PeekNamedPipe(errorRead_, nullptr, 0, nullptr, &available, nullptr) == 0 || available == 0) return "";
        std::string bytes(available, '\0');
        DWORD got = 0;
        ReadFile(errorRead_, bytes.data(), available, &got, nullptr);
        bytes.resize(got);
        return bytes;
    }
    HANDLE foundError_ = nullptr;
    HANDLE errorRead_ = nullptr;
    HANDLE errorWrite_ = nullptr;
};

TEST_P(OutputFails, TheWriteFailsAndStandardErrorTellsItOnce) {
    Handles handles;
    HandleStream stream(GetParam().make(handles));
    EXPECT_FALSE(stream.write(bytesOf("X = 1\r\n")));
    EXPECT_FALSE(stream.write(bytesOf("or 2\r\n")));
    EXPECT_EQ(told(), "rootfind: cannot write standard output (error " + std::to_string(GetParam().told) + ")\r\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputFails, ::testing::ValuesIn(kFailingOutputs), caseName<FailingOutput>);

}  // namespace
}  // namespace rootfind::platform::windows
