#pragma once
// The whole-program scenarios (tests/scenarios/*.scenario), read for the C++ rigs: each rig
// types the keys its own way and reads its own screen; the steps and the checks are these.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace rootfind::test::scenario {

// A key to type: text (its characters as plain keys) or a named key.
struct Key {
    enum class Name : std::uint8_t {
        Text, Enter, Esc, Tab, Backspace, Left, Right, Home, End, Ins, Del, CtrlLeft, CtrlRight, CtrlC, CtrlT,
    };
    Name name = Name::Text;
    std::string text;  // for Text
};

struct Check {
    enum class Kind : std::uint8_t { See, Row, Blank, Cursor, Shape, Colour, Page };
    Kind kind = Kind::See;
    unsigned row = 0;     // from 1
    unsigned column = 1;  // from 1
    std::string text;     // See and Row
    bool insertShape = false;
    std::uint8_t foreground = 0;  // the PC's colour numbers, 0-15
    std::uint8_t background = 0;
};

struct Step {
    enum class Kind : std::uint8_t { Type, Expect, Pause, Ends };
    Kind kind = Kind::Expect;
    std::vector<Key> keys;      // Type
    std::vector<Check> checks;  // Expect: one moment
};

struct Scenario {
    std::string name;  // the file's name without .scenario
    std::vector<Step> steps;
};

// Every scenario in the folder, in name order; a malformed line throws with its file and line.
std::vector<Scenario> loadAll(const std::filesystem::path& folder = ROOTFIND_SCENARIO_DIR);
Scenario parse(const std::string& name, const std::string& text);

// What a rig read of its screen at one moment: the characters of each row (one byte a cell,
// code page 437), each cell's colours as the PC numbers them (-1 where the rig cannot tell, as
// a pane for the blanks after a row's text), the cursor's cell and, where the rig sees it, its
// shape.
struct Snapshot {
    std::vector<std::string> rows = std::vector<std::string>(25, std::string(80, ' '));
    std::vector<int> foreground = std::vector<int>(80U * 25U, -1);  // row by row
    std::vector<int> background = std::vector<int>(80U * 25U, -1);
    unsigned cursorRow = 1;     // from 1
    unsigned cursorColumn = 1;  // from 1
    bool shapeSeen = false;
    bool insertShape = false;   // the lower half of the cell, not the line under the character
};

bool holds(const Check& check, const Snapshot& screen);
bool meets(const Step& moment, const Snapshot& screen);
// The checks of the moment that fail, and the screen, for a failure message.
std::string whatFails(const Step& moment, const Snapshot& screen);

// For a rig that runs the whole program at once and records the screen at every wait: each
// moment found among the frames in order, each after the one before; the checks after the end
// on the screen the run left. What fails, or nothing.
struct RecordedRun {
    std::vector<Snapshot> frames;  // the screen each time the program waited
    Snapshot last;                 // the screen the run left
    bool ended = false;
    int exitCode = -1;
};
std::string whatFails(const Scenario& scenario, const RecordedRun& run);

// What a check says, for a failure message.
std::string describe(const Check& check);

// gtest prints a scenario by its name.
inline void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

// For gtest's parameter names.
inline std::string nameOf(const Scenario& s) {
    std::string name;
    for (char c : s.name) name += (c == '-') ? '_' : c;
    return name;
}

}  // namespace rootfind::test::scenario
