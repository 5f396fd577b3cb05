/*
 * Drives a program inside a private tmux server and reads back what it shows and leaves behind.
 * The constructor makes a scratch folder and looks for tmux, run() starts the server with a shell
 * script around the program, and the input and capture methods then talk to that server through
 * tmux(). The script writes the pid, exit status and terminal settings as files in the folder,
 * which readFile() polls. Screen and files change in their own time, so callers use the waiting
 * methods before they look at a result.
 */
#include "TmuxSession.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace rootfind::platform::terminal::testing {
namespace {

// Clean-up commands whose failure changes nothing (the server or folder may be gone already).
void runQuietly(const std::string& command) {
    const int status = std::system(command.c_str());
    static_cast<void>(status);
}

// Wraps s as one shell word. Inside single quotes only the quote itself is special, so it closes
// the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. Calls can be nested,
// one for each shell that will parse the text.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// Returns what the command wrote to standard output. Its exit status is dropped, so a command that
// fails without output looks the same as one with nothing to say: an empty string.
std::string capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and an empty string gives none.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// SGR parameters as capture-pane -e writes them.
void applySgr(const std::string& params, PaneCell& pen) {
    std::vector<int> p;
    std::istringstream in(params);
    std::string item;
    while (std::getline(in, item, ';')) p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
    // ESC[m without parameters means reset, the same as ESC[0m.
    if (p.empty()) p.push_back(0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        if (v == 0) {
            pen = PaneCell{};
        } else if (v == 5) {
            pen.blink = true;
        } else if (v == 25) {
            pen.blink = false;
        } else if (v >= 30 && v <= 37) {
            pen.foreground = v - 30;
        } else if (v >= 90 && v <= 97) {
            // Bright colours follow the eight normal ones, so 94 becomes 94 - 90 + 8 = 12.
            pen.foreground = v - 90 + 8;
        } else if (v == 39) {
            pen.foreground = -1;
        } else if (v >= 40 && v <= 47) {
            pen.background = v - 40;
        } else if (v >= 100 && v <= 107) {
            pen.background = v - 100 + 8;
        } else if (v == 49) {
            pen.background = -1;
        } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? pen.foreground : pen.background) = p[i + 2];
            // Steps over the parameters just used. For "38;5;208" the foreground becomes 208 and
            // the loop ends; without the step, the 5 would be read again as blink.
            i += 2;
        } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            // A 24-bit colour is passed over and the pen keeps its earlier colour. Its five
            // parameters must go together, or a component such as 31 would be taken for a colour
            // code.
            i += 4;
        }
    }
}

}  // namespace

std::string programUnderTest() {
    // A variable that is set but empty counts as unset, and the path compiled in by the build is
    // used.
    if (const char* p = std::getenv("ROOTFIND_E2E_PROGRAM"); p != nullptr && *p != '\0') return p;
    return ROOTFIND_PROGRAM;
}

TmuxSession::TmuxSession(unsigned columns, unsigned rows) : columns_(columns), rows_(rows) {
    static int counter = 0;
    // The pid separates test processes running at the same time, and the counter separates
    // sessions within one process, so no two of them share a server.
    socket_ = "rootfind-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/rootfind-e2e-XXXXXX";
    // mkdtemp writes the final name into dir itself. On failure dir_ stays empty and started_
    // false, which leaves the destructor nothing to clean up.
    if (::mkdtemp(dir.data()) == nullptr) return;
    dir_ = dir;
    started_ = std::system(("command -v tmux >/dev/null 2>&1")) == 0;
}

TmuxSession::~TmuxSession() {
    if (started_) {
        // Must come before kill-server, because only a running server can tell its socket's path.
        // If run() was never called the answer is empty and nothing is unlinked.
        const std::string path = format("#{socket_path}");
        runQuietly("tmux -L " + socket_ + " kill-server >/dev/null 2>&1");
        if (!path.empty()) ::unlink(path.c_str());
    }
    if (!dir_.empty()) runQuietly("rm -rf " + quote(dir_));
}

// Error output is discarded, so a missing server or pane shows up as an empty result. Methods
// built on this have to cope with one.
std::string TmuxSession::tmux(const std::string& arguments) const {
    return capture("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::run(const std::string& command) {
    // started_ first means that tmux and the folder are there; after the launch below it tells
    // whether the session could be created. The status file is written under another name and
    // moved into place last, so once it exists the "after" settings are complete too. The closing
    // sleep keeps the pane open, so the final screen can still be captured.
    if (!started_) return;
    const std::string d = dir_;
    // The inner shell replaces itself with the program, so that the recorded pid is the
    // program's and signals reach it alone. The outer shell outlives an interrupt from the
    // keyboard (a program that leaves the terminal's signals on gets one from Ctrl-C, and so
    // does the shell beside it), so that the status and the settings after are still recorded;
    // a caught signal is the default again in the program.
    const std::string script =
        "trap : INT; ulimit -c 0; export LANG=C.UTF-8 TERM=tmux-256color; cd " + d + "; stty -g > " + d + "/before; "
        "sh -c " + quote("echo $$ > " + d + "/pid; exec " + command) + "; "
        "echo $? > " + d + "/status.tmp; stty -g > " + d + "/after; mv " + d + "/status.tmp " + d +
        "/status; exec sleep 600";
    // Not through a pipe: the server it starts would hold the pipe open.
    const std::string start = "tmux -L " + socket_ + " -f /dev/null new-session -d -x " +
                              std::to_string(columns_) + " -y " + std::to_string(rows_) + " " +
                              quote("sh -c " + quote(script)) + " >/dev/null 2>&1 </dev/null";
    started_ = std::system(start.c_str()) == 0;
}

void TmuxSession::keys(const std::vector<std::string>& names) {
    std::string args;
    for (const std::string& n : names) {
        args += ' ';
        args += quote(n);
    }
    tmux("send-keys -t 0" + args);
}

// With -l the text isn't looked up as key names, so "Enter" types five letters. The -- lets text
// begin with a hyphen.
void TmuxSession::type(const std::string& text) { tmux("send-keys -t 0 -l -- " + quote(text)); }

void TmuxSession::bytes(const std::string& raw) {
    std::string args;
    char hex[4];
    for (const char c : raw) {
        // The cast stops a char above 0x7F from being sign-extended: 0xE2 must print as "e2", not
        // "ffffffe2". Two digits and the terminator fit in hex.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        args += std::string(" ") + hex;
    }
    tmux("send-keys -t 0 -H" + args);
}

void TmuxSession::paste(const std::string& text) {
    tmux("set-buffer -b rootfind -- " + quote(text));
    // -d drops the named buffer after pasting, so nothing is left over for the next paste.
    tmux("paste-buffer -p -d -b rootfind -t 0");
}

void TmuxSession::resize(unsigned columns, unsigned rows) {
    // rows() and cells() pad and cut to these members, so they must follow the window's size.
    columns_ = columns;
    rows_ = rows;
    tmux("resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxSession::rows() const {
    std::vector<std::string> lines = splitLines(tmux("capture-pane -p -N -t 0"));
    // Gives rows_ lines even when the capture came back short or empty, so callers can index any
    // row of the pane.
    lines.resize(rows_);
    for (std::string& l : lines) {
        if (l.size() < columns_) l.append(columns_ - l.size(), ' ');  // ASCII rows
    }
    return lines;
}

std::vector<std::vector<PaneCell>> TmuxSession::cells() const {
    std::vector<std::vector<PaneCell>> grid;
    // Declared outside the line loop so that colours still in force at the end of one line carry
    // on into the next.
    PaneCell pen;
    for (const std::string& line : splitLines(tmux("capture-pane -p -e -N -t 0"))) {
        std::vector<PaneCell> row;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
                const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
                // A sequence without a known final letter has no findable end, so the rest of the
                // line is given up. Complete sequences other than "m" are skipped without effect.
                if (end == std::string::npos) break;
                if (line[end] == 'm') applySgr(line.substr(i + 2, end - i - 2), pen);
                i = end + 1;
                continue;
            }
            // The lead byte tells how many bytes the UTF-8 character takes: 0xE2 falls in the 0xE0
            // range, so three bytes go into one cell.
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(line[i]);
            if (lead >= 0xF0) length = 4;
            else if (lead >= 0xE0) length = 3;
            else if (lead >= 0xC0) length = 2;
            PaneCell cell = pen;
            cell.character = line.substr(i, length);
            row.push_back(cell);
            i += length;
        }
        row.resize(columns_);  // capture-pane leaves trailing blanks out
        grid.push_back(std::move(row));
    }
    grid.resize(rows_, std::vector<PaneCell>(columns_));
    return grid;
}

std::string TmuxSession::format(const std::string& tmuxFormat) const {
    std::string s = tmux("display -p -t 0 " + quote(tmuxFormat));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

namespace {
// A number that tmux shows, 0 when it shows nothing (no session).
unsigned shownNumber(const std::string& shown) {
    // The leading zero makes an empty answer parse as 0 where stoi would throw, and leaves others
    // unchanged: "12" becomes "012", which is 12 in base ten.
    std::string digits = "0";
    digits += shown;
    return static_cast<unsigned>(std::stoi(digits));
}
}  // namespace

unsigned TmuxSession::cursorRow() const { return shownNumber(format("#{cursor_y}")) + 1; }
unsigned TmuxSession::cursorColumn() const { return shownNumber(format("#{cursor_x}")) + 1; }
bool TmuxSession::cursorVisible() const { return format("#{cursor_flag}") == "1"; }

bool TmuxSession::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        // Each row is searched by itself, so text that wraps onto a second row isn't found. The
        // screen is checked once before the clock, even with a zero timeout.
        for (const std::string& r : rows()) {
            if (r.find(text) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool TmuxSession::waitForRow(unsigned row, const std::string& text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        const auto r = rows();
        // row is 1-based; 0 or a row below the pane never matches and waits out the full timeout.
        if (row >= 1 && row <= r.size() && r[row - 1].find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool TmuxSession::waitForKeysOneByOne(std::chrono::milliseconds timeout) const {
    const std::string terminal = format("#{pane_tty}");
    if (terminal.empty()) return false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        // The space in front lets " -icanon" match even as the first word of stty's output. The
        // hyphen matters, since plain "icanon" means that canonical mode is on.
        std::string settings(1, ' ');
        settings += capture("stty -F " + quote(terminal) + " -a 2>/dev/null");
        if (settings.find(" -icanon") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::string TmuxSession::readFile(const std::string& name, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        std::ifstream in(dir_ + "/" + name);
        std::string s;
        // The shell creates a file before the command fills it, so a file that is still empty
        // counts as not ready and is tried again. Only the first line is returned.
        if (in && std::getline(in, s)) return s;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
}

std::optional<int> TmuxSession::exitStatus(std::chrono::milliseconds timeout) const {
    const std::string s = readFile("status", timeout);
    // An empty string means that time ran out; a program that succeeded gives "0", which becomes 0
    // and not nullopt.
    if (s.empty()) return std::nullopt;
    return std::atoi(s.c_str());
}

std::optional<int> TmuxSession::programPid(std::chrono::milliseconds timeout) const {
    const std::string s = readFile("pid", timeout);
    if (s.empty()) return std::nullopt;
    return std::atoi(s.c_str());
}

// Reads the whole file at once without waiting, and a missing file gives an empty string. Call it
// after exitStatus() has returned a value, when the program has finished writing.
std::string TmuxSession::file(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string TmuxSession::settingsBefore() const { return readFile("before", std::chrono::seconds(5)); }
std::string TmuxSession::settingsAfter() const { return readFile("after", std::chrono::seconds(5)); }

}  // namespace rootfind::platform::terminal::testing
