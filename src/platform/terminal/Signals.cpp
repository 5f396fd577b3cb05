#include "platform/terminal/Signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>  // clock_gettime and CLOCK_MONOTONIC (POSIX, declared through <time.h>)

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
    std::array<char, 128> reassert{};
    std::size_t reassertLength = 0;
};

// Two records, so that normal code fills one while a handler may read the other.
Record gRecords[2];
std::atomic<int> gCurrent{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// The terminal was given back for a stop and not yet taken over again: only then does a
// continue send the resume bytes, so that a mode pushed by them is pushed once per pop.
std::atomic<bool> gLeft{false};

int gWake[2] = {-1, -1};
std::atomic<unsigned> gInterrupts{0};
std::atomic<bool> gResized{false};
std::atomic<bool> gContinued{false};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The signals whose default action ends the process, apart from the faults.
constexpr int kTerminating[] = {
    SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults: raised by the instruction that failed, so handled on the alternate stack, and once.
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kFatalFlags = static_cast<int>(SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
constexpr int kOwn[] = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

constexpr int kSlots = NSIG;

struct Saved {
    struct sigaction action;
    bool replaced = false;
};
std::array<Saved, kSlots> gSaved{};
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

long long nowMilliseconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Async-signal-safe: write and tcsetattr only, the write given up after kRestoreLimit.
void leaveTerminal() {
    const int current = gCurrent.load();
    if (current < 0) return;
    const Record& r = gRecords[current];
    const int savedErrno = errno;
    writeWithin(r.descriptor, {r.leave.data(), r.leaveLength}, kRestoreLimit);
    ::tcsetattr(r.descriptor, TCSANOW, &r.found);
    errno = savedErrno;
}

// After a stop: raw mode again, and the modes on. A continue that follows no leave (the
// process was stopped by a signal that cannot be caught) sets only what may be set twice.
void resumeTerminal() {
    const int current = gCurrent.load();
    if (current < 0) return;
    const Record& r = gRecords[current];
    const int savedErrno = errno;
    ::tcsetattr(r.descriptor, TCSANOW, &r.raw);
    if (gLeft.exchange(false)) {
        writeWithin(r.descriptor, {r.resume.data(), r.resumeLength}, kRestoreLimit);
    } else {
        writeWithin(r.descriptor, {r.reassert.data(), r.reassertLength}, kRestoreLimit);
    }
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

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Ctrl-Z never reaches here (it is a key); a SIGTSTP from outside stops the program with the
// terminal as found, and the program takes it over again when continued. The continue's own
// handler runs first, inside the stop; the resume bytes go out once, whichever sends them.
void onStop(int sig) {
    if (gCurrent.load() >= 0 && !gLeft.load()) {
        leaveTerminal();
        gLeft.store(true);
    }
    installOne(sig, SIG_DFL, 0);
    unblock(sig);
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
    if (!gLeft.load()) leaveTerminal();
    gCurrent.store(-1);
    struct sigaction before {};
    before.sa_handler = SIG_DFL;
    sigemptyset(&before.sa_mask);
    if (sig > 0 && sig < kSlots && gSaved[static_cast<std::size_t>(sig)].replaced) {
        before = gSaved[static_cast<std::size_t>(sig)].action;
    }
    ::sigaction(sig, &before, nullptr);
    unblock(sig);
    ::raise(sig);
}

void installOne(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(sig, &action, nullptr);
}

// Takes sig over unless it was ignored when the program started (nohup, a job without job
// control): what was ignored stays ignored.
void takeOver(int sig, void (*handler)(int), int flags) {
    if (sig <= 0 || sig >= kSlots) return;
    Saved& saved = gSaved[static_cast<std::size_t>(sig)];
    if (::sigaction(sig, nullptr, &saved.action) != 0) return;
    saved.replaced = saved.action.sa_handler != SIG_IGN ||
                     (saved.action.sa_flags & static_cast<int>(SA_SIGINFO)) != 0;
    if (saved.replaced) installOne(sig, handler, flags);
}

// The signals that Hold keeps waiting: all handled here but the faults, which cannot wait.
sigset_t heldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kOwn) sigaddset(&set, sig);
    for (int sig : kTerminating) sigaddset(&set, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
    return set;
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

    gLeft.store(false);
    takeOver(SIGINT, onInterrupt, SA_RESTART);
    takeOver(SIGWINCH, onResize, SA_RESTART);
    takeOver(SIGTSTP, onStop, SA_RESTART);
    takeOver(SIGCONT, onContinue, SA_RESTART);
    for (int sig : kTerminating) takeOver(sig, onTerminate, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) takeOver(sig, onTerminate, 0);
    for (int sig : kFatal) takeOver(sig, onTerminate, kFatalFlags);
    gInstalled = true;
}

void uninstall() {
    if (!gInstalled) return;
    clearRestore();
    for (int sig = 1; sig < kSlots; ++sig) {
        Saved& saved = gSaved[static_cast<std::size_t>(sig)];
        if (saved.replaced) ::sigaction(sig, &saved.action, nullptr);
        saved.replaced = false;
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

namespace {

class BreakWatch : public StreamWatch {
public:
    Wait awaitReady(int descriptor, short events) override {
        if (!gInstalled) pending_ = 0;  // Break is only while the handlers are in place
        for (;;) {
            if (pending_ > 0) {
                if ((events & POLLIN) != 0) --pending_;
                return Wait::Break;
            }
            pollfd fds[2] = {{gWake[0], POLLIN, 0}, {descriptor, events, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno != EINTR) return Wait::Ready;  // for the call to find out
            if (ready < 0 || (fds[0].revents & POLLIN) != 0) {
                pending_ += takeEvents().interrupts;
                continue;
            }
            if (fds[1].revents != 0) return Wait::Ready;
        }
    }

private:
    unsigned pending_ = 0;
};

}  // namespace

StreamWatch& breakWatch() {
    static BreakWatch watch;
    return watch;
}

void setRestore(int descriptor, const termios& found, const termios& raw, std::string_view leave,
                std::string_view resume, std::string_view reassert) {
    const int next = gCurrent.load() == 0 ? 1 : 0;
    Record& r = gRecords[next];
    r.descriptor = descriptor;
    r.found = found;
    r.raw = raw;
    r.leaveLength = std::min(leave.size(), r.leave.size());
    std::copy_n(leave.begin(), r.leaveLength, r.leave.begin());
    r.resumeLength = std::min(resume.size(), r.resume.size());
    std::copy_n(resume.begin(), r.resumeLength, r.resume.begin());
    r.reassertLength = std::min(reassert.size(), r.reassert.size());
    std::copy_n(reassert.begin(), r.reassertLength, r.reassert.begin());
    gCurrent.store(next);
}

void clearRestore() { gCurrent.store(-1); }

Hold::Hold() {
    const sigset_t held = heldSignals();
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

Hold::~Hold() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

// The descriptor is made non-blocking for the write (a terminal that does not read would
// otherwise keep it forever) and its flags are put back after; EAGAIN waits for room.
bool writeWithin(int descriptor, std::string_view bytes, std::chrono::milliseconds limit) {
    if (descriptor < 0) return bytes.empty();
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    const long long deadline = nowMilliseconds() + limit.count();
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(descriptor, next, left);
        if (n > 0) {
            next += n;
            left -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const long long wait = deadline - nowMilliseconds();
            if (wait <= 0) break;
            pollfd p{descriptor, POLLOUT, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(wait));
            if (ready == 0) break;
            if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
            continue;
        }
        break;  // gone: nothing more can be sent
    }
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(descriptor, F_SETFL, flags);
    return left == 0;
}

void endForClosedOutput() {
    {
        const Hold hold;
        leaveTerminal();
        clearRestore();
    }
    installOne(SIGPIPE, SIG_DFL, 0);
    unblock(SIGPIPE);
    ::raise(SIGPIPE);
    std::_Exit(128 + SIGPIPE);
}

}  // namespace rootfind::platform::terminal::signals
