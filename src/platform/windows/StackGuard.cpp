// Built without the stack protector: the set-up below runs while the guard changes, and what
// ends the process must not check a guard itself.
#include "platform/windows/StackGuard.h"

#include <windows.h>

#include <cpuid.h>

static_assert(sizeof(void*) == sizeof(std::uint64_t), "the guard is one pointer-sized word");

namespace {

// What the guard holds until it is set: any value works for the run time's own start-up code,
// which returns before the set-up. Its lowest byte is not zero, so that a guard left unset shows.
constexpr std::uint64_t kUnsetGuard = 0x2B992DDFA23249D6ULL;

// The system's code for "the stack was overrun": the process's exit code and the reason given
// to the system's error reporting.
constexpr UINT kStackBufferOverrun = 0xC0000409U;
constexpr unsigned kFastFailStackCookie = 2;  // FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
constexpr unsigned kFastFailRangeCheck = 8;   // FAST_FAIL_RANGE_CHECK_FAILURE

// One round of a 64-bit finaliser: every input bit reaches every output bit.
constexpr std::uint64_t mixed(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

// What differs from process to process and from moment to moment even without a random
// source: the clocks, the process and thread, and where the system put the stack and the image.
std::uint64_t clocksAndAddresses() {
    std::uint64_t state = 0;
    const auto add = [&state](std::uint64_t value) { state = mixed(state ^ value) + 0x9E3779B97F4A7C15ULL; };
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    add(static_cast<std::uint64_t>(counter.QuadPart));
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    add((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    add((static_cast<std::uint64_t>(GetCurrentProcessId()) << 32) | GetCurrentThreadId());
    add(GetTickCount64());
    const volatile int local = 0;
    add(reinterpret_cast<std::uintptr_t>(&local));
    add(reinterpret_cast<std::uintptr_t>(&clocksAndAddresses));
    return state;
}

bool processorHasRandomNumbers() {
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) != 0 && (c & bit_RDRND) != 0;
}

__attribute__((target("rdrnd"))) std::optional<std::uint64_t> readProcessorRandom() {
    // The instruction may find its generator drained for a moment: the manufacturer's advice is
    // ten tries. All zeros and all ones are what some processors give when it is broken.
    for (int attempt = 0; attempt < 10; ++attempt) {
        unsigned long long value = 0;
        if (__builtin_ia32_rdrand64_step(&value) != 0 && value != 0 && value != ~0ULL) return value;
    }
    return std::nullopt;
}

// The system's fast fail: no exception handler or clean-up runs. Where the system does not
// know it, the interrupt faults, and the process is ended all the same.
[[noreturn]] void endOverrunProcess(unsigned reason) {
    asm volatile("int $0x29" : : "c"(reason) : "memory");
    TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
    __builtin_unreachable();
}

std::uint64_t newGuard() {
    using namespace rootfind::platform::windows;
    std::optional<std::uint64_t> random = processorRandom();
    if (!random) random = systemRandom();
    std::uint64_t guard = mixed(random.value_or(0) ^ clocksAndAddresses());
    guard &= ~std::uint64_t{0xFF};
    if ((guard >> 8) == 0) guard = kUnsetGuard & ~std::uint64_t{0xFF};
    return guard;
}

}  // namespace

// The names the compiler's checks use.
extern "C" {
std::uint64_t __stack_chk_guard = kUnsetGuard;  // NOLINT(bugprone-reserved-identifier)

[[noreturn]] void __stack_chk_fail() {  // NOLINT(bugprone-reserved-identifier)
    endOverrunProcess(kFastFailStackCookie);
}

// A fortified copy or format found its buffer too small.
[[noreturn]] void __chk_fail() {  // NOLINT(bugprone-reserved-identifier)
    endOverrunProcess(kFastFailRangeCheck);
}
}

namespace {

// Before the program's own constructors, none of which is running yet.
__attribute__((constructor(101))) void setStackGuard() { __stack_chk_guard = newGuard(); }

}  // namespace

namespace rootfind::platform::windows {

std::uint64_t stackGuard() { return __stack_chk_guard; }

std::uint64_t freshStackGuard() { return newGuard(); }

std::optional<std::uint64_t> processorRandom() {
    if (!processorHasRandomNumbers()) return std::nullopt;
    return readProcessorRandom();
}

std::optional<std::uint64_t> systemRandom() {
    // Only from the system folder, never from the program's or the current one.
    const HMODULE library = LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return std::nullopt;
    using GenRandom = LONG(WINAPI*)(void*, unsigned char*, ULONG, ULONG);
    constexpr ULONG kSystemPreferredGenerator = 0x00000002;  // BCRYPT_USE_SYSTEM_PREFERRED_RNG
    const auto generate =
        reinterpret_cast<GenRandom>(reinterpret_cast<void (*)()>(GetProcAddress(library, "BCryptGenRandom")));
    std::optional<std::uint64_t> result;
    unsigned char bytes[8]{};
    if (generate != nullptr && generate(nullptr, bytes, sizeof bytes, kSystemPreferredGenerator) >= 0) {
        std::uint64_t value = 0;
        for (const unsigned char byte : bytes) value = (value << 8) | byte;
        result = value;
    }
    FreeLibrary(library);
    return result;
}

}  // namespace rootfind::platform::windows
