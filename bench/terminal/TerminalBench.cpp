// The terminal's costs, measured side by side in one run:
// - bytes sent for one whole interactive pass (entry screen, the three coefficients typed,
//   the result screen, the answer), by the program itself through a pseudo-terminal, by its
//   renderer on the recorded page frames, and by ncurses drawing the same frames;
// - the renderer's own time for a typed key and for a whole new screen;
// - the key decoder's own time for a block of typed keys, sequences and a paste;
// - key-to-screen latency through a pseudo-terminal beside an empty pseudo-terminal echo;
// - the program's largest resident size for one pass in windows of several sizes, beside the
//   same in an 80 x 25 window.

#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "../RatioReport.h"
#include "FrameFile.h"
#include "lifetime/StartUp.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/vt/Renderer.h"
#include "platform/terminal/TerminalDevice.h"
#include "platform/terminal/TerminalProfile.h"
#include "solver/RootfindModule.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const kTerminals[] = {"xterm-256color", "tmux-256color"};

// The keys of n passes: three coefficients, then y to go again, n after the last.
std::vector<std::string> passKeys(int passes) {
    std::vector<std::string> keys;
    for (int p = 0; p < passes; ++p) {
        for (const char* line : {"1", "-3", "2", p + 1 < passes ? "y" : "n"}) {
            for (const char* c = line; *c != '\0'; ++c) keys.emplace_back(1, *c);
            keys.emplace_back("\r");
        }
    }
    return keys;
}

// A child process on a pseudo-terminal (80 x 25 unless told).
class PtyChild {
public:
    template <typename Child>
    PtyChild(const char* term, Child child, unsigned short rows = 25, unsigned short columns = 80) {
        winsize size{rows, columns, 0, 0};
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            ::setenv("TERM", term, 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::unsetenv("COLORTERM");
            ::unsetenv("NO_COLOR");
            ::unsetenv("TMUX");
            child();
            ::_exit(127);
        }
    }
    ~PtyChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    bool ok() const { return pid_ > 0; }
    // A short write shows as a missing echo, which ends the benchmark with an error.
    void send(std::string_view bytes) { static_cast<void>(::write(master_, bytes.data(), bytes.size()) > 0); }

    // Reads until nothing has come for idle (or until the child is gone); the bytes read.
    std::string readUntilIdle(milliseconds idle) {
        std::string got;
        char buf[4096];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(idle.count())) <= 0) return got;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return got;
            got.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Reads until needle has come; false on the deadline.
    bool readUntil(std::string_view needle, milliseconds limit, std::string* got = nullptr) {
        std::string local;
        std::string& s = got != nullptr ? *got : local;
        const auto deadline = Clock::now() + limit;
        char buf[4096];
        while (s.find(needle) == std::string::npos) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            s.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    bool exited() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        return false;
    }
    // Waits for the child's end (reading what it writes meanwhile); its largest resident size
    // in kilobytes, 0 when it did not end within limit.
    long peakResidentKilobytes(milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            int status = 0;
            rusage usage{};
            if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
                pid_ = -1;
                return usage.ru_maxrss;
            }
            (void)readUntilIdle(milliseconds(5));
        }
        return 0;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

void execProgram(const char* path) {
    char* const argv[] = {const_cast<char*>(path), nullptr};
    ::execv(path, argv);
}

// The program through a pseudo-terminal, answering its start questions as xterm does: the
// bytes it sends after the answers, the start questions' own bytes apart.
std::size_t programBytes(const char* term, int passes) {
    PtyChild child(term, [] { execProgram(ROOTFIND_PROGRAM); });
    if (!child.ok() || !child.readUntil("\x1b[c", milliseconds(2000))) return 0;
    child.send("\x1b[1;1R\x1b[?62;22c");
    std::size_t total = child.readUntilIdle(milliseconds(60)).size();
    for (const std::string& key : passKeys(passes)) {
        child.send(key);
        total += child.readUntilIdle(milliseconds(25)).size();
    }
    return total;
}

// The pass run in this process on a host that records the page frames and renders them as
// the terminal host does: the page presented last, when the program waits.
class RecordingHost : public rootfind::platform::HeadlessHost {
public:
    explicit RecordingHost(const char* term)
        : renderer_(optionsFor(term), rootfind::platform::TerminalSize{25, 80}) {}

    void record(const rootfind::platform::Display& d) override {
        pending_ = d;
        havePending_ = true;
    }
    void scrolled(const rootfind::platform::Display& d, rootfind::platform::Region r, std::uint8_t lines) override {
        renderer_.scrolled(d, r, lines);
    }
    rootfind::platform::KeyCode readKey() override {
        show();
        return HeadlessHost::readKey();
    }
    void pause(std::chrono::milliseconds) override { show(); }

    // The page as the program left it, shown.
    void show() {
        if (!havePending_) return;
        const rootfind::platform::Display& d = pending_;
        rootfind::bench::Frame f;
        for (std::size_t i = 0; i < d.cells.size() && i * 2 + 1 < f.cells.size(); ++i) {
            f.cells[i * 2] = d.cells[i].code;
            f.cells[i * 2 + 1] = d.cells[i].attribute;
        }
        f.cursorRow = d.cursorRow;
        f.cursorColumn = d.cursorColumn;
        f.shapeStart = d.cursorShape.start;
        f.shapeStop = d.cursorShape.stop;
        frames.push_back(f);
        renderer_.record(d);
        frameBytes.push_back(renderer_.takeOutput().size());
    }

    std::vector<rootfind::bench::Frame> frames;
    std::vector<std::size_t> frameBytes;

private:
    static rootfind::platform::vt::RenderOptions optionsFor(const char* term) {
        const auto terminfo = rootfind::platform::terminal::readTerminfo(term);
        return rootfind::platform::terminal::profileOf(
                   [term](const char* name) -> std::optional<std::string> {
                       if (std::string_view(name) == "TERM") return term;
                       if (std::string_view(name) == "LANG") return "C.UTF-8";
                       return std::nullopt;
                   },
                   terminfo)
            .render;
    }
    rootfind::platform::vt::Renderer renderer_;
    rootfind::platform::Display pending_;
    bool havePending_ = false;
};

struct Recorded {
    std::vector<rootfind::bench::Frame> frames;
    std::size_t rendererBytes = 0;
    std::size_t typedKeyBytes = 0;  // the frame after the 3 of -3: a key at the end of the line
};

Recorded record(const char* term, int passes) {
    RecordingHost host(term);
    for (const std::string& key : passKeys(passes)) {
        const auto c = static_cast<std::uint8_t>(key[0]);
        host.typeKey(rootfind::platform::KeyCode{c, c == '\r' ? std::uint8_t{0x1C} : std::uint8_t{0}});
        host.typingPause();
    }
    rootfind::platform::Pc pc(host, host.handles());
    rootfind::solver::RootfindModule module;
    (void)rootfind::lifetime::startUp(pc, module);
    host.show();
    Recorded r;
    r.frames = host.frames;
    for (std::size_t b : host.frameBytes) r.rendererBytes += b;
    // Frames: the entry screen, then one after each key: 1, Enter, -, 3.
    if (host.frameBytes.size() > 4) r.typedKeyBytes = host.frameBytes[4];
    return r;
}

// ncurses drawing the frames through a pseudo-terminal, one refresh per frame.
std::size_t ncursesBytes(const char* term, const std::vector<rootfind::bench::Frame>& frames) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rootfind-frames-XXXXXX";
    char* path = name.data();
    const int fd = ::mkstemp(path);
    if (fd < 0) return 0;
    std::FILE* f = ::fdopen(fd, "wb");
    for (const auto& frame : frames) rootfind::bench::writeFrame(f, frame);
    std::fclose(f);
    std::size_t total = 0;
    {
        PtyChild child(term, [&] {
            char* const argv[] = {const_cast<char*>(NCURSES_REPLAY), path, nullptr};
            ::execv(NCURSES_REPLAY, argv);
        });
        total += child.readUntilIdle(milliseconds(100)).size();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            child.send("x");
            total += child.readUntilIdle(milliseconds(25)).size();
        }
    }
    ::unlink(path);
    return total;
}

void BM_BytesPerPass(benchmark::State& state) {
    const char* term = kTerminals[state.range(0)];
    state.SetLabel(term);
    for (auto _ : state) {
        const std::size_t p1 = programBytes(term, 1);
        const std::size_t p2 = programBytes(term, 2);
        const std::size_t p3 = programBytes(term, 3);
        const Recorded r1 = record(term, 1);
        const Recorded r2 = record(term, 2);
        const std::size_t n1 = ncursesBytes(term, r1.frames);
        const std::size_t n2 = ncursesBytes(term, r2.frames);
        state.counters["program_first"] = static_cast<double>(p1);
        state.counters["program_later"] = static_cast<double>(p2 - p1);
        state.counters["program_third"] = static_cast<double>(p3 - p2);
        state.counters["renderer_first"] = static_cast<double>(r1.rendererBytes);
        state.counters["renderer_later"] = static_cast<double>(r2.rendererBytes - r1.rendererBytes);
        state.counters["renderer_typed_key"] = static_cast<double>(r1.typedKeyBytes);
        state.counters["ncurses_first"] = static_cast<double>(n1);
        state.counters["ncurses_later"] = static_cast<double>(n2 - n1);
        state.counters["frames_per_pass"] = static_cast<double>(r1.frames.size());
    }
}
BENCHMARK(BM_BytesPerPass)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The renderer alone: one typed character at the end of a line (the common update), and a
// whole screen drawn anew over the previous one.
void BM_RendererTypedKey(benchmark::State& state) {
    using rootfind::platform::Cell;
    rootfind::platform::vt::Renderer renderer({}, {25, 80});
    rootfind::platform::Display page;
    for (Cell& c : page.cells) c = Cell{0x20, 0x21};
    renderer.scrolled(page, rootfind::platform::Region{0, 0, 23, 79}, 0);
    renderer.record(page);
    (void)renderer.takeOutput();
    unsigned i = 0;
    for (auto _ : state) {
        const auto column = static_cast<std::uint8_t>(41 + i % 30);
        page.at(9, column) = Cell{static_cast<std::uint8_t>('0' + i % 10), 0x21};
        page.cursorRow = 9;
        page.cursorColumn = static_cast<std::uint8_t>(column + 1);
        renderer.record(page);
        benchmark::DoNotOptimize(renderer.takeOutput());
        ++i;
    }
}
BENCHMARK(BM_RendererTypedKey);

void BM_RendererWholeScreen(benchmark::State& state) {
    using rootfind::platform::Cell;
    rootfind::platform::vt::Renderer renderer({}, {25, 80});
    rootfind::platform::Display pages[2];
    for (unsigned k = 0; k < 2; ++k) {
        for (std::size_t c = 0; c < pages[k].cells.size(); ++c) {
            pages[k].cells[c] = Cell{static_cast<std::uint8_t>('A' + (c + k * 7) % 26), static_cast<std::uint8_t>(0x21 + k)};
        }
    }
    renderer.scrolled(pages[0], rootfind::platform::Region{0, 0, 23, 79}, 0);
    unsigned i = 0;
    for (auto _ : state) {
        renderer.record(pages[i++ % 2]);
        benchmark::DoNotOptimize(renderer.takeOutput());
    }
}
BENCHMARK(BM_RendererWholeScreen);

// The decoder alone, fed the terminal's read blocks: typed text, the sequences of the editing
// keys with and without modifiers, an answer to a query, and a pasted text.
void BM_DecodeKeys(benchmark::State& state) {
    constexpr std::size_t kBlock = rootfind::platform::terminal::TerminalDevice::kReadBlock;
    std::string bytes;
    while (bytes.size() < kBlock * 4) {
        bytes += "1-3.5\x1b[D\x1b[3~\x1b[H7\x7f\r\x1b[1;5C\x1bOP\x1b[15;2~\x1b[13;5u\xc3\xa9";
        bytes += "\x1b[12;40R\x1b[200~pasted text\r\nsecond line\x1b[201~";
    }
    std::size_t keys = 0;
    rootfind::platform::terminal::KeyDecoder decoder([&keys](rootfind::platform::KeyCode key) {
        benchmark::DoNotOptimize(key);
        ++keys;
    });
    for (auto _ : state) {
        for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
            const std::size_t n = std::min(bytes.size() - at, kBlock);
            decoder.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), n));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["keys"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeKeys);

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void reportLatency(benchmark::State& state, const std::vector<double>& micros) {
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
}

// A typed "7" until its echo comes back, in seconds (negative: no echo); then it is rubbed out.
double timeEcho(PtyChild& child) {
    const auto start = Clock::now();
    child.send("7");
    if (!child.readUntil("7", milliseconds(1000))) return -1;
    const std::chrono::duration<double> took = Clock::now() - start;
    child.send("\x7f");
    (void)child.readUntilIdle(milliseconds(3));
    return took.count();
}

// Times one echo per iteration.
void measureEchoes(benchmark::State& state, PtyChild& child) {
    std::vector<double> micros;
    for (auto _ : state) {
        const double took = timeEcho(child);
        if (took < 0) {
            state.SkipWithError("no echo");
            return;
        }
        state.SetIterationTime(took);
        micros.push_back(took * 1e6);
    }
    reportLatency(state, micros);
}

// The program at its first prompt, ready for keys; nullptr when it did not get there.
std::unique_ptr<PtyChild> programAtPrompt() {
    auto child = std::make_unique<PtyChild>("xterm-256color", [] { execProgram(ROOTFIND_PROGRAM); });
    if (!child->ok() || !child->readUntil("\x1b[c", milliseconds(2000))) return nullptr;
    child->send("\x1b[1;1R\x1b[?62;22c");
    if (!child->readUntil("Enter a value for a =", milliseconds(2000))) return nullptr;
    (void)child->readUntilIdle(milliseconds(50));
    return child;
}

// The floor: a process that writes back each byte it reads, on a raw pseudo-terminal.
std::unique_ptr<PtyChild> emptyEcho() {
    auto child = std::make_unique<PtyChild>("xterm-256color", [] {
        termios raw{};
        ::tcgetattr(STDIN_FILENO, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        char c;
        while (::read(STDIN_FILENO, &c, 1) == 1 && ::write(STDOUT_FILENO, &c, 1) == 1) {
        }
    });
    (void)child->readUntilIdle(milliseconds(50));
    return child;
}

// A key into the program at its first prompt, until the typed digit comes back; then a
// Backspace, whose redraw is read but not timed, keeps the line short.
void BM_KeyToScreen(benchmark::State& state) {
    const auto child = programAtPrompt();
    if (!child) {
        state.SkipWithError("the program did not reach its prompt");
        return;
    }
    measureEchoes(state, *child);
}
BENCHMARK(BM_KeyToScreen)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_EmptyPtyEcho(benchmark::State& state) {
    const auto child = emptyEcho();
    measureEchoes(state, *child);
}
BENCHMARK(BM_EmptyPtyEcho)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The two side by side, a key to each in turn, so that the machine's load falls on both alike:
// the ratio of the program's median to the empty echo's.
void BM_KeyToScreenBesideEcho(benchmark::State& state) {
    const auto program = programAtPrompt();
    const auto floor = emptyEcho();
    if (!program) {
        state.SkipWithError("the program did not reach its prompt");
        return;
    }
    std::vector<double> programMicros;
    std::vector<double> floorMicros;
    for (auto _ : state) {
        const double p = timeEcho(*program);
        const double f = timeEcho(*floor);
        if (p < 0 || f < 0) {
            state.SkipWithError("no echo");
            return;
        }
        state.SetIterationTime(p);
        programMicros.push_back(p * 1e6);
        floorMicros.push_back(f * 1e6);
    }
    const double programMedian = percentile(programMicros, 0.5);
    const double floorMedian = percentile(floorMicros, 0.5);
    state.counters["program_median_us"] = programMedian;
    state.counters["echo_median_us"] = floorMedian;
    state.counters["median_ratio"] = floorMedian > 0 ? programMedian / floorMedian : 0;
}
BENCHMARK(BM_KeyToScreenBesideEcho)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One pass in a window of rows x columns; the program's largest resident size (KB).
long passPeakResident(unsigned short rows, unsigned short columns) {
    PtyChild child("xterm-256color", [] { execProgram(ROOTFIND_PROGRAM); }, rows, columns);
    if (!child.ok() || !child.readUntil("\x1b[c", milliseconds(2000))) return 0;
    child.send("\x1b[1;1R\x1b[?62;22c");
    if (!child.readUntil("Enter a value for a =", milliseconds(2000))) return 0;
    for (const std::string& key : passKeys(1)) {
        child.send(key);
        (void)child.readUntilIdle(milliseconds(10));
    }
    return child.peakResidentKilobytes(milliseconds(3000));
}

// What the program keeps must not grow with the window: its peak resident size in a window
// of the given size, and the difference and ratio to an 80 x 25 window measured beside it.
void BM_PeakResident(benchmark::State& state) {
    const auto rows = static_cast<unsigned short>(state.range(0));
    const auto columns = static_cast<unsigned short>(state.range(1));
    state.SetLabel(std::to_string(columns) + "x" + std::to_string(rows));
    for (auto _ : state) {
        const long page = passPeakResident(25, 80);
        const long window = passPeakResident(rows, columns);
        if (page == 0 || window == 0) {
            state.SkipWithError("the pass did not end");
            return;
        }
        state.counters["peak_kb"] = static_cast<double>(window);
        state.counters["over_80x25_kb"] = static_cast<double>(window - page);
        state.counters["ratio_to_80x25"] = static_cast<double>(window) / static_cast<double>(page);
    }
}
BENCHMARK(BM_PeakResident)
    ->Args({25, 80})
    ->Args({100, 300})
    ->Args({10000, 10000})
    ->Args({65535, 65535})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return rootfind::bench::runOnMachine(argc, argv); }
