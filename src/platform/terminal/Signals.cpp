#include "platform/terminal/Signals.h"

#include <fcntl.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace rootfind::platform::terminal::signals {
namespace {

struct Record {
    int descriptor = -1;
    termios found{};
    termios raw{};
    std::array<char, 512> leave{};
    std::size_t leaveLength = 0;
    std::array<char, 128> resume{};
    std::size_t resumeLength = 0;
};

// Two records, so that normal code fills one while a handler may read the other.
Record gRecords[2];
std::atomic<int> gCurrent{-1};
static_assert(std::atomic<int>::is_always_lock_free);

int gWake[2] = {-1, -1};
std::atomic<unsigned> gInterrupts{0};
std::atomic<bool> gResized{false};
std::atomic<bool> gContinued{false};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int kTerminating[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Fatal signals run on the alternate stack, and only once.
constexpr int kFatalFlags = static_cast<int>(SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
constexpr int kHandled[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGPIPE, SIGTERM, SIGHUP,
                            SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct Saved {
    int signal;
    struct sigaction action;
    bool replaced;
};
std::array<Saved, std::size(kHandled)> gSaved{};
bool gInstalled = false;
stack_t gPreviousStack{};

// A stack for the handlers, so that a stack overflow can still restore the terminal.
alignas(16) std::array<char, 64 * 1024> gAlternateStack{};

void wake() {
    if (gWake[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto n = ::write(gWake[1], &byte, 1);
    }
}

void writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: write and tcsetattr only.
void leaveTerminal() {
    const int current = gCurrent.load();
    if (current < 0) return;
    const Record& r = gRecords[current];
    const int savedErrno = errno;
    writeAll(r.descriptor, r.leave.data(), r.leaveLength);
    ::tcsetattr(r.descriptor, TCSANOW, &r.found);
    errno = savedErrno;
}

void resumeTerminal() {
    const int current = gCurrent.load();
    if (current < 0) return;
    const Record& r = gRecords[current];
    const int savedErrno = errno;
    ::tcsetattr(r.descriptor, TCSANOW, &r.raw);
    writeAll(r.descriptor, r.resume.data(), r.resumeLength);
    errno = savedErrno;
}

void onInterrupt(int /*signal*/) {
    gInterrupts.fetch_add(1);
    wake();
}

void onResize(int /*signal*/) {
    gResized.store(true);
    wake();
}

void onContinue(int /*signal*/) {
    resumeTerminal();
    gContinued.store(true);
    wake();
}

void installOne(int sig, void (*handler)(int), int flags);

// Ctrl-Z never reaches here (it is a key); a SIGTSTP from outside stops the program with the
// terminal as found, and the program takes it over again when continued.
void onStop(int sig) {
    leaveTerminal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);  // stops here until SIGCONT
    installOne(sig, onStop, SA_RESTART);
    resumeTerminal();
    gContinued.store(true);
    wake();
}

// The terminal as found, then the signal goes on to what it did before the program took it:
// the default action (the end of the process) or a handler installed earlier, such as a
// sanitizer's report.
void onTerminate(int sig) {
    leaveTerminal();
    gCurrent.store(-1);
    struct sigaction before {};
    before.sa_handler = SIG_DFL;
    sigemptyset(&before.sa_mask);
    for (const Saved& saved : gSaved) {
        if (saved.signal == sig) before = saved.action;
    }
    ::sigaction(sig, &before, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
}

void installOne(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(sig, &action, nullptr);
}

bool isOneOf(int sig, std::span<const int> set) {
    return std::find(set.begin(), set.end(), sig) != set.end();
}

}  // namespace

void install() {
    if (gInstalled) return;
    if (::pipe(gWake) == 0) {
        for (int fd : gWake) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    stack_t stack{};
    stack.ss_sp = gAlternateStack.data();
    stack.ss_size = gAlternateStack.size();
    ::sigaltstack(&stack, &gPreviousStack);

    for (std::size_t i = 0; i < std::size(kHandled); ++i) {
        const int sig = kHandled[i];
        Saved& saved = gSaved[i];
        saved.signal = sig;
        ::sigaction(sig, nullptr, &saved.action);
        // What was ignored when the program started (nohup, a job without job control) stays
        // ignored.
        saved.replaced = saved.action.sa_handler != SIG_IGN || (saved.action.sa_flags & static_cast<int>(SA_SIGINFO)) != 0;
        if (!saved.replaced) continue;
        if (sig == SIGINT) installOne(sig, onInterrupt, SA_RESTART);
        if (sig == SIGWINCH) installOne(sig, onResize, SA_RESTART);
        if (sig == SIGTSTP) installOne(sig, onStop, SA_RESTART);
        if (sig == SIGCONT) installOne(sig, onContinue, SA_RESTART);
        if (sig == SIGPIPE) installOne(sig, SIG_IGN, 0);
        if (isOneOf(sig, kTerminating)) installOne(sig, onTerminate, 0);
        if (isOneOf(sig, kFatal)) installOne(sig, onTerminate, kFatalFlags);
    }
    gInstalled = true;
}

void uninstall() {
    if (!gInstalled) return;
    clearRestore();
    for (const Saved& saved : gSaved) {
        if (saved.replaced) ::sigaction(saved.signal, &saved.action, nullptr);
    }
    ::sigaltstack(&gPreviousStack, nullptr);
    for (int& fd : gWake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    gInstalled = false;
}

int wakeDescriptor() { return gWake[0]; }

SignalEvents takeEvents() {
    if (gWake[0] >= 0) {
        char drain[64];
        while (::read(gWake[0], drain, sizeof drain) > 0) {
        }
    }
    SignalEvents events;
    events.interrupts = gInterrupts.exchange(0);
    events.resized = gResized.exchange(false);
    events.continued = gContinued.exchange(false);
    return events;
}

void setRestore(int descriptor, const termios& found, const termios& raw, std::string_view leave,
                std::string_view resume) {
    const int next = gCurrent.load() == 0 ? 1 : 0;
    Record& r = gRecords[next];
    r.descriptor = descriptor;
    r.found = found;
    r.raw = raw;
    r.leaveLength = std::min(leave.size(), r.leave.size());
    std::memcpy(r.leave.data(), leave.data(), r.leaveLength);
    r.resumeLength = std::min(resume.size(), r.resume.size());
    std::memcpy(r.resume.data(), resume.data(), r.resumeLength);
    gCurrent.store(next);
}

void clearRestore() { gCurrent.store(-1); }

}  // namespace rootfind::platform::terminal::signals
