#pragma once
// A program run in a real terminal: an isolated tmux server (its own socket, no configuration)
// with one pane of a given size, driven with send-keys and read back with capture-pane.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rootfind::platform::terminal::testing {

// One cell of the pane as capture-pane shows it: the character and its colours (ANSI indexes
// 0-15, -1 for the terminal's own).
struct PaneCell {
    std::string character;  // UTF-8
    int foreground = -1;
    int background = -1;
    bool blink = false;
};

class TmuxSession {
public:
    TmuxSession(unsigned columns, unsigned rows);
    ~TmuxSession();  // kills the server
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    bool available() const { return started_; }

    // Runs command (a shell command line) in the pane as the program under test: the pane's
    // terminal settings are recorded before and after, its process id and its exit status.
    void run(const std::string& command);

    // Keys as tmux names them ("Enter", "C-c", "Left") or, literal, as text.
    void keys(const std::vector<std::string>& names);
    void type(const std::string& text);
    // Bytes as the terminal's keyboard sends them, exactly (send-keys -H).
    void bytes(const std::string& raw);
    // Pastes text as the terminal pastes it (bracketed, where the program asked for that).
    void paste(const std::string& text);
    void resize(unsigned columns, unsigned rows);

    std::vector<std::string> rows() const;  // the pane's text, trailing blanks kept
    // The cells; trailing blanks of a row, which capture-pane leaves out, read as default.
    std::vector<std::vector<PaneCell>> cells() const;
    unsigned cursorRow() const;     // 1-based
    unsigned cursorColumn() const;  // 1-based
    bool cursorVisible() const;
    std::string format(const std::string& tmuxFormat) const;

    // Waits until the pane shows text (on any row) or the time runs out.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForRow(unsigned row, const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until the pane's terminal hands each key to the program as it is typed (canonical
    // mode off). A program may leave canonical mode only after its first output (Wine's console
    // does); a key typed before then waits in the terminal's line buffer.
    bool waitForKeysOneByOne(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The exit status once the program has ended (a signal's death as 128 + signal).
    std::optional<int> exitStatus(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::optional<int> programPid(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // A file the program wrote in its working directory (a redirection's target).
    std::string file(const std::string& name) const;
    std::string settingsBefore() const;
    std::string settingsAfter() const;

private:
    std::string tmux(const std::string& arguments) const;
    std::string readFile(const std::string& name, std::chrono::milliseconds timeout) const;

    std::string socket_;
    std::string dir_;
    unsigned columns_;
    unsigned rows_;
    bool started_ = false;
};

// The program under test; from the build, or from ROOTFIND_E2E_PROGRAM when set.
std::string programUnderTest();

}  // namespace rootfind::platform::terminal::testing
