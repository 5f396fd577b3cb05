#include "platform/MakeHost.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/BatchDevice.h"
#include "platform/StandardStreams.h"
#include "platform/windows/ConsoleDevice.h"
#include "platform/windows/HandleStream.h"

namespace rootfind::platform::windows {
namespace {

bool isConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The console's two kinds of handle: its input buffer (the keys) and a screen buffer.
bool isConsoleInput(HANDLE handle) {
    DWORD events = 0;
    return isConsoleHandle(handle) && GetNumberOfConsoleInputEvents(handle, &events) != 0;
}

bool isConsoleScreen(HANDLE handle) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return isConsoleHandle(handle) && GetConsoleScreenBufferInfo(handle, &info) != 0;
}

// The process's environment as the program reads it: "NAME=value", the characters outside
// ASCII as '?'; the entries of the current directories ("=C:=C:\...") are the system's own.
std::vector<std::string> processEnvironment() {
    std::vector<std::string> entries;
    LPWCH block = GetEnvironmentStringsW();
    if (block == nullptr) return entries;
    for (const wchar_t* e = block; *e != L'\0';) {
        std::wstring entry(e);
        e += entry.size() + 1;
        if (entry.empty() || entry.front() == L'=') continue;
        std::string narrow;
        for (const wchar_t ch : entry) narrow.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
        entries.push_back(std::move(narrow));
    }
    FreeEnvironmentStringsW(block);
    return entries;
}

// Wine's ntdll exports its version; Windows' does not.
bool runsUnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

}  // namespace
}  // namespace rootfind::platform::windows

namespace rootfind::platform {

// The console's device when standard input or standard output is the console (the page on the
// console's own input or screen where the other handle is redirected), the batch device
// otherwise (a batch run with the page kept in memory), each beside the standard handles. A standard handle of the console's other kind
// (`rootfind < CONOUT$` in cmd) is the console still: the keys always come from an input
// buffer and the page always goes to a screen buffer.
Host makeHost() {
    using namespace windows;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const bool inputIsConsole = isConsoleHandle(input);
    const bool outputIsConsole = isConsoleHandle(output);
    const auto batch = [&] {
        StartState start;
        start.environment = processEnvironment();
        return Host{std::make_unique<BatchDevice>(std::move(start)),
                    std::make_unique<StandardStreams>(handleStream(input), handleStream(output),
                                                      ConsoleHandles{inputIsConsole, outputIsConsole})};
    };
    if (!inputIsConsole && !outputIsConsole) return batch();

    ConsoleSetup setup;
    setup.keyboard = isConsoleInput(input) ? input : openConsole(L"CONIN$");
    setup.screen = isConsoleScreen(output) ? output : openConsole(L"CONOUT$");
    if (!isConsoleInput(setup.keyboard) || !isConsoleScreen(setup.screen)) return batch();
    setup.standardInput = input;
    setup.standardOutput = output;
    setup.inputIsConsole = inputIsConsole;
    setup.outputIsConsole = outputIsConsole;
    setup.environment = processEnvironment();
    setup.mayKeepWindow = true;
    setup.wine = runsUnderWine();
    return consoleHost(std::move(setup));
}

}  // namespace rootfind::platform
