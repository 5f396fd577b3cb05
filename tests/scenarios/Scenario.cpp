/*
 * Turns scenario scripts into steps and judges recorded screens by them. Each line is split into
 * words; the first picks a step or a check, and checks on neighbouring lines gather into one
 * Expect step, a moment that a single screen must meet as a whole. A recorded run is walked with
 * an index that never goes back over its frames, until an Ends step turns later checks to the
 * screen the run left. Malformed scripts throw, while a failed scenario comes back as text, empty
 * when nothing fails. Rows and columns count from 1 in checks, from 0 in a snapshot's vectors.
 */
#include "Scenario.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace rootfind::test::scenario {
namespace {

// Names match whole and by case. A bare word that is not in this table is an error in keyOf.
constexpr std::array<std::pair<std::string_view, Key::Name>, 14> kKeyNames = {{
    {"Enter", Key::Name::Enter},
    {"Esc", Key::Name::Esc},
    {"Tab", Key::Name::Tab},
    {"Backspace", Key::Name::Backspace},
    {"Left", Key::Name::Left},
    {"Right", Key::Name::Right},
    {"Home", Key::Name::Home},
    {"End", Key::Name::End},
    {"Ins", Key::Name::Ins},
    {"Del", Key::Name::Del},
    {"Ctrl-Left", Key::Name::CtrlLeft},
    {"Ctrl-Right", Key::Name::CtrlRight},
    {"Ctrl-C", Key::Name::CtrlC},
    {"Ctrl-T", Key::Name::CtrlT},
}};

// The position in this list is the colour's number, so the order must stay: colourOf adds the
// index to 0 or 8, and "bright red" becomes 8 + 4 = 12.
constexpr std::array<std::string_view, 8> kColourNames = {"black", "blue", "green", "cyan",
                                                          "red",   "magenta", "brown", "white"};

// The words of a line: bare words, and quoted texts (kept with their quotes, blanks inside).
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        if (line[at] == '"') {
            // There is no escape, so a text cannot hold a double quote itself. The closing quote
            // ends the word even with no blank behind it.
            end = line.find('"', at + 1);
            if (end == std::string::npos) throw std::invalid_argument("a text without its closing quote");
            ++end;
        } else {
            while (end < line.size() && line[end] != ' ') ++end;
        }
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// wordsOf has already made sure of the closing quote, so only the opening one is tested here. Two
// quotes with nothing between them give an empty text.
std::string textOf(const std::string& word) {
    if (word.size() < 2 || word.front() != '"') throw std::invalid_argument("expected a quoted text, got " + word);
    return word.substr(1, word.size() - 2);
}

// stoul throws on a word that starts with no number. For "12x" it stops after two characters,
// which the length comparison rejects, and it wraps "-1" to a huge value, which the limit rejects.
unsigned numberOf(const std::string& word, unsigned limit) {
    std::size_t used = 0;
    const unsigned long n = std::stoul(word, &used);
    if (used != word.size() || n < 1 || n > limit) throw std::invalid_argument("not a row or column: " + word);
    return static_cast<unsigned>(n);
}

// Needs a word of at least one character, which wordsOf guarantees.
Key keyOf(const std::string& word) {
    if (word.front() == '"') return Key{Key::Name::Text, textOf(word)};
    for (const auto& [name, key] : kKeyNames) {
        if (word == name) return Key{key, {}};
    }
    throw std::invalid_argument("no such key: " + word);
}

// A colour by name, "bright" before it for the upper eight.
std::uint8_t colourOf(const std::vector<std::string>& words, std::size_t& at) {
    // The index moves past each word used, so that a second call goes on with the next colour and
    // the caller can tell whether words are left over.
    std::uint8_t bright = 0;
    if (at < words.size() && words[at] == "bright") {
        bright = 8;
        ++at;
    }
    if (at >= words.size()) throw std::invalid_argument("a colour is missing");
    const auto* found = std::find(kColourNames.begin(), kColourNames.end(), words[at]);
    if (found == kColourNames.end()) throw std::invalid_argument("no such colour: " + words[at]);
    ++at;
    return static_cast<std::uint8_t>(bright + (found - kColourNames.begin()));
}

// The count includes the verb, so the message names one fewer.
void expectCount(const std::vector<std::string>& words, std::size_t count) {
    if (words.size() != count) throw std::invalid_argument(words[0] + " takes " + std::to_string(count - 1) + " words");
}

// Builds the check of one line and throws on a wrong word count, an unknown word or a position off
// the page. The ranges enforced here are what lets holds turn rows and columns into indexes.
Check checkOf(const std::vector<std::string>& words) {
    const std::string& verb = words[0];
    Check check;
    if (verb == "see") {
        expectCount(words, 4);
        check = {Check::Kind::See, numberOf(words[1], 25), numberOf(words[2], 80), textOf(words[3])};
        // Three characters from column 78 end at 77 + 3 = 80 and pass; a fourth would throw.
        if (check.column - 1 + check.text.size() > 80) throw std::invalid_argument("the text runs past column 80");
    } else if (verb == "row") {
        expectCount(words, 3);
        check = {Check::Kind::Row, numberOf(words[1], 25), 1, textOf(words[2])};
        // holds brings the expected row to exactly 80 characters, so a longer text would be cut
        // there without notice.
        if (check.text.size() > 80) throw std::invalid_argument("the text runs past column 80");
    } else if (verb == "blank") {
        expectCount(words, 2);
        check.kind = Check::Kind::Blank;
        check.row = numberOf(words[1], 25);
    } else if (verb == "cursor") {
        expectCount(words, 3);
        check.kind = Check::Kind::Cursor;
        check.row = numberOf(words[1], 25);
        check.column = numberOf(words[2], 80);
    } else if (verb == "shape") {
        expectCount(words, 2);
        if (words[1] != "line" && words[1] != "insert") throw std::invalid_argument("shape is line or insert");
        check.kind = Check::Kind::Shape;
        check.insertShape = words[1] == "insert";
    } else if (verb == "colour") {
        if (words.size() < 5) throw std::invalid_argument("colour takes a cell and two colours");
        check.kind = Check::Kind::Colour;
        check.row = numberOf(words[1], 25);
        check.column = numberOf(words[2], 80);
        std::size_t at = 3;
        check.foreground = colourOf(words, at);
        check.background = colourOf(words, at);
        // An index short of the end means extra words. The background stops at 7, so "bright" is
        // refused for the second colour.
        if (at != words.size() || check.background > 7) throw std::invalid_argument("colour takes two colours, the second dark");
    } else if (verb == "page") {
        // No word count is needed first: colourOf itself throws when either colour is absent.
        check.kind = Check::Kind::Page;
        std::size_t at = 1;
        check.foreground = colourOf(words, at);
        check.background = colourOf(words, at);
        if (at != words.size() || check.background > 7) throw std::invalid_argument("page takes two colours, the second dark");
    } else {
        throw std::invalid_argument("no such step: " + verb);
    }
    return check;
}

}  // namespace

// Reads the lines in order into steps. The first malformed line ends the whole parse with an
// exception; no partial scenario is returned.
Scenario parse(const std::string& name, const std::string& text) {
    Scenario scenario{name, {}};
    std::istringstream lines(text);
    std::string line;
    for (unsigned number = 1; std::getline(lines, line); ++number) {
        try {
            // A comment needs its # in the first column. Skipped lines still raise the line
            // number, so the number in an error matches the file, and they do not split a moment
            // in two.
            if (line.empty() || line[0] == '#') continue;
            const std::vector<std::string> words = wordsOf(line);
            if (words.empty()) continue;
            const std::string& verb = words[0];
            if (verb == "type") {
                Step step{Step::Kind::Type, {}, {}};
                for (std::size_t i = 1; i < words.size(); ++i) step.keys.push_back(keyOf(words[i]));
                if (step.keys.empty()) throw std::invalid_argument("type without keys");
                scenario.steps.push_back(std::move(step));
            } else if (verb == "pause" || verb == "ends") {
                expectCount(words, 1);
                scenario.steps.push_back(Step{verb == "pause" ? Step::Kind::Pause : Step::Kind::Ends, {}, {}});
            } else {
                // A check joins the Expect step before it, if that is the last step. Two checks
                // with only a comment between them must hold on the same screen, while a type,
                // pause or ends line between them makes two separate moments.
                if (scenario.steps.empty() || scenario.steps.back().kind != Step::Kind::Expect) {
                    scenario.steps.push_back(Step{Step::Kind::Expect, {}, {}});
                }
                scenario.steps.back().checks.push_back(checkOf(words));
            }
        } catch (const std::exception& e) {
            // Catches what the helpers and stoul throw and puts the place in front, as in
            // "name.scenario:3: no such key: Foo".
            throw std::invalid_argument(name + ".scenario:" + std::to_string(number) + ": " + e.what());
        }
    }
    return scenario;
}

std::vector<Scenario> loadAll(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".scenario") files.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting gives the same order on each run.
    std::sort(files.begin(), files.end());
    std::vector<Scenario> scenarios;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        scenarios.push_back(parse(file.stem().string(), text.str()));
    }
    // Without this, a wrong or empty folder would give a test suite with nothing to run and no
    // failure.
    if (scenarios.empty()) throw std::runtime_error("no scenario in " + folder.string());
    return scenarios;
}

// Takes for each moment the earliest frame, from the current one on, that meets all its checks.
// Type and Pause steps change nothing here, since the run is already recorded. Step numbers in
// messages count parsed steps from 1, not lines.
std::string whatFails(const Scenario& scenario, const RecordedRun& run) {
    std::size_t at = 0;
    bool afterEnd = false;
    for (std::size_t s = 0; s < scenario.steps.size(); ++s) {
        const Step& step = scenario.steps[s];
        const std::string where = scenario.name + ".scenario, step " + std::to_string(s + 1) + ": ";
        if (step.kind == Step::Kind::Ends) {
            if (!run.ended) return where + "the run did not end";
            if (run.exitCode != 0) return where + "the run ended with exit code " + std::to_string(run.exitCode);
            afterEnd = true;
        }
        if (step.kind != Step::Kind::Expect) continue;
        // Once an Ends step has passed, the frames no longer count: each later moment is held
        // against the final screen alone.
        if (afterEnd) {
            if (!meets(step, run.last)) return where + "the screen the run left fails\n" + whatFails(step, run.last);
            continue;
        }
        // The search starts on the frame that met the moment before, so one frame may meet two
        // moments in a row. If the first is met by frame 2, the next tries frames 2, 3 and on.
        std::size_t found = at;
        while (found < run.frames.size() && !meets(step, run.frames[found])) ++found;
        if (found == run.frames.size()) {
            // The last frame stands for the failure, as the screen where the program waited last;
            // a run that recorded no frame shows its final screen instead.
            return where + "no screen after the last moment meets\n" +
                   whatFails(step, run.frames.empty() ? run.last : run.frames.back());
        }
        at = found;
    }
    return {};
}

std::string describe(const Check& check) {
    const std::string at = std::to_string(check.row) + " " + std::to_string(check.column);
    switch (check.kind) {
        case Check::Kind::See:
            return "see " + at + " \"" + check.text + "\"";
        case Check::Kind::Row:
            return "row " + std::to_string(check.row) + " \"" + check.text + "\"";
        case Check::Kind::Blank:
            return "blank " + std::to_string(check.row);
        case Check::Kind::Cursor:
            return "cursor " + at;
        case Check::Kind::Shape:
            return check.insertShape ? "shape insert" : "shape line";
        case Check::Kind::Colour:
            return "colour " + at + " " + std::to_string(check.foreground) + " on " + std::to_string(check.background);
        case Check::Kind::Page:
            return "page " + std::to_string(check.foreground) + " on " + std::to_string(check.background);
    }
    return {};
}

namespace {

// A cell with its colours unknown, or a blank cell, whose foreground does not show: the
// colours a check can hold it to.
bool colourHolds(const Snapshot& screen, std::size_t cell, const Check& check, bool unknownBlankHolds) {
    const bool blank = screen.rows[cell / 80][cell % 80] == ' ';
    // Only a blank gets this leniency. A visible character of unknown background has -1 there,
    // which equals no colour, and fails in the next comparison.
    if (blank && screen.background[cell] == -1) return unknownBlankHolds;
    if (screen.background[cell] != check.background) return false;
    return blank || screen.foreground[cell] == check.foreground;
}

}  // namespace

// Rows outside the screen give a null pointer, and the checks that need a row then fail. Page,
// Cursor and Shape do not use it, so the default row 0 does them no harm.
bool holds(const Check& check, const Snapshot& screen) {
    const std::string* row = check.row >= 1 && check.row <= screen.rows.size() ? &screen.rows[check.row - 1] : nullptr;
    switch (check.kind) {
        case Check::Kind::See:
            return row != nullptr && row->compare(check.column - 1, check.text.size(), check.text) == 0;
        case Check::Kind::Row:
        case Check::Kind::Blank: {
            // The expected row is padded with blanks to the full width, so a Row check also
            // demands that nothing follows its text. Blank is the same comparison with an empty
            // text.
            std::string expected = check.kind == Check::Kind::Row ? check.text : std::string();
            expected.resize(80, ' ');
            return row != nullptr && *row == expected;
        }
        case Check::Kind::Cursor:
            return screen.cursorRow == check.row && screen.cursorColumn == check.column;
        case Check::Kind::Shape:
            // A rig that cannot see the shape passes this check instead of failing it.
            return !screen.shapeSeen || screen.insertShape == check.insertShape;
        case Check::Kind::Colour:
            // Cells lie row by row: row 2, column 3 is cell 1 * 80 + 2 = 82. A blank of unknown
            // colour fails here, because the check names that very cell.
            return row != nullptr && colourHolds(screen, (check.row - 1) * 80U + check.column - 1, check, false);
        case Check::Kind::Page:
            for (std::size_t cell = 0; cell < 80U * 25U; ++cell) {
                // Over the whole page, blanks of unknown colour are let through; otherwise a rig
                // that cannot tell their colours could never pass.
                if (!colourHolds(screen, cell, check, true)) return false;
            }
            return true;
    }
    return false;
}

bool meets(const Step& moment, const Snapshot& screen) {
    return std::all_of(moment.checks.begin(), moment.checks.end(), [&](const Check& c) { return holds(c, screen); });
}

// Returns text even when every check holds, because the screen is always added. Callers ask meets
// first.
std::string whatFails(const Step& moment, const Snapshot& screen) {
    std::string text;
    for (const Check& c : moment.checks) {
        if (!holds(c, screen)) text += "  " + describe(c) + "\n";
    }
    text += "on the screen (the cursor at " + std::to_string(screen.cursorRow) + " " + std::to_string(screen.cursorColumn) + "):\n";
    for (const std::string& row : screen.rows) text += "  |" + row + "|\n";
    return text;
}

}  // namespace rootfind::test::scenario
