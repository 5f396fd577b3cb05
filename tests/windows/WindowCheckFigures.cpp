// What the console host's checks for the window at the end cost: at the start, whether it runs
// under Wine (one look-up in ntdll, loaded in every process); at the end, where neither Wine nor
// a redirection has settled it, whether the console has a window and how many processes share
// it (GetConsoleWindow, GetConsoleProcessList: a round trip to the console each). Medians of
// many calls in microseconds, to set beside the start-up figure of the same run (make
// windows-bench). The console's calls need a console: run from a terminal.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

template <typename Check>
double medianMicroseconds(Check check) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < 201; ++i) {
        LARGE_INTEGER before{};
        LARGE_INTEGER after{};
        QueryPerformanceCounter(&before);
        check();
        QueryPerformanceCounter(&after);
        times.push_back(static_cast<double>(after.QuadPart - before.QuadPart) * 1e6 /
                        static_cast<double>(frequency.QuadPart));
    }
    std::nth_element(times.begin(), times.begin() + 100, times.end());
    return times[100];
}

}  // namespace

int main() {
    volatile bool wine = false;
    const double start = medianMicroseconds([&] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    });
    std::printf("window check at the start (under Wine: %s): %.2f us\n", wine ? "yes" : "no", start);
    DWORD process = 0;
    if (GetConsoleProcessList(&process, 1) == 0) {
        std::printf("window check at the end: no console here (run make windows-bench in a terminal)\n");
        return 0;
    }
    volatile DWORD count = 0;
    const double end = medianMicroseconds([&] {
        count = GetConsoleWindow() != nullptr ? GetConsoleProcessList(&process, 1) : 0;
    });
    std::printf("window check at the end (%lu process on the console): %.1f us\n", static_cast<unsigned long>(count),
                end);
    return 0;
}
