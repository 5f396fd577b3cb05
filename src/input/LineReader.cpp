#include "input/LineReader.h"

#include <optional>

#include "errors/DeviceErrors.h"
#include "lifetime/Termination.h"
#include "screen/ControlCodes.h"

namespace rootfind::input {

namespace {

using screen::kCursorLeft;
using screen::kEntryPrefix;

// Shows the LineBuffer from the cell where the entry began, through putChar in line-entry
// output, so that it wraps and scrolls like any text.
class EntryDisplay {
public:
    EntryDisplay(screen::Console& console, EntryCounters& counters) : console_(console), counters_(counters) {}

    void show(const LineBuffer& line, const Change& change) {
        ++counters_.redraws;
        std::size_t at = change.oldCaret;
        if (change.firstChanged != Change::kNothingChanged) {
            at = moveTo(line, at, change.firstChanged);
            for (; at < line.lineLength; ++at) write(line.bytes[at]);
            if (change.oldLength > line.lineLength) {
                const std::size_t lost = change.oldLength - line.lineLength;
                for (std::size_t i = 0; i < lost; ++i) write(' ');
                for (std::size_t i = 0; i < lost; ++i) stepBack();
            }
        }
        moveTo(line, at, line.caret);
        pendingWrap(line);
    }

    // A cursor in the pending-wrap column is taken onto the next row: the character under the
    // caret is written (wrapping, and scrolling when needed) and stepped back over.
    void pendingWrap(const LineBuffer& line) {
        if (console_.cursorColumn() != console_.geometry().screenColumns + 1) return;
        write(line.caret < line.lineLength ? line.bytes[line.caret] : ' ');
        stepBack();
    }

private:
    // Moving right writes the characters passed over again; moving left steps back.
    std::size_t moveTo(const LineBuffer& line, std::size_t from, std::size_t to) {
        for (; from > to; --from) stepBack();
        for (; from < to; ++from) write(line.bytes[from]);
        return to;
    }

    // A stored 255 is written twice so that its own glyph appears.
    void write(std::uint8_t code) {
        if (code == kEntryPrefix) console_.putChar(kEntryPrefix);
        console_.putChar(code);
        ++counters_.cellWrites;
    }

    // One cell left; from column 1 to the last column of the row above.
    void stepBack() {
        console_.putChar(kEntryPrefix);
        console_.putChar(kCursorLeft);
    }

    screen::Console& console_;
    EntryCounters& counters_;
};

// Line-entry output for the length of one entry; afterwards the cursor follows the
// statement rule again (hidden in this system), also when the entry ends by an error.
class EntryOutput {
public:
    explicit EntryOutput(screen::Console& console) : console_(console) { console_.setLineEntryMode(true); }
    ~EntryOutput() { end(); }
    EntryOutput(const EntryOutput&) = delete;
    EntryOutput& operator=(const EntryOutput&) = delete;

    void end() {
        if (!active_) return;
        active_ = false;
        console_.setLineEntryMode(false);
        console_.useStatementCursor();
    }

private:
    screen::Console& console_;
    bool active_ = true;
};

// One entry: the policy's effects carried out on the screen.
class Entry {
public:
    Entry(lifetime::RunTime& rt, EditorState& state, EntryCounters& counters, bool echo)
        : rt_(rt), state_(state), output_(rt.console), display_(rt.console, counters), echo_(echo) {}

    void begin() {
        beginEntry(state_);
        if (echo_) display_.pendingWrap(state_.line);
        rt_.console.hideCursor();
    }

    // The next key, with the cursor shown in the mode's shape while it is awaited. A group
    // waits in typeAhead only while further keys are already waiting.
    KeyEvent awaitKey() {
        screen::Console& console = rt_.console;
        if (!state_.typeAhead.empty() && !rt_.pc.keyWaiting()) carryOut(insertTypeAhead(state_));
        console.showCursor(state_.insertMode ? console.insertShape() : console.overwriteShape());
        const KeyEvent event = readKey(rt_.pc);
        console.hideCursor();
        return event;
    }

    // Returns true when the event was Enter.
    bool give(KeyEvent event) {
        Effects effects;
        do {
            effects = editStep(state_, event);
            carryOut(effects);
        } while (!effects.eventTaken);
        return effects.contains(Effect::Kind::Enter);
    }

    [[noreturn]] void inputEnded() {
        Effects effects;
        do {
            effects = endOfInput(state_);
            carryOut(effects);
        } while (!effects.eventTaken);
        output_.end();
        raiseError(error::kInputPastEndOfFile);
    }

    // Characters typed into the line, stored or still gathered.
    bool hasText() const { return state_.line.lineLength > 0 || !state_.typeAhead.empty(); }

    void end() { output_.end(); }

private:
    void carryOut(const Effects& effects) {
        screen::Console& console = rt_.console;
        for (const Effect& effect : effects.all()) {
            switch (effect.kind) {
                case Effect::Kind::Redraw:
                    if (echo_) display_.show(state_.line, effect.change);
                    break;
                case Effect::Kind::Beep:
                    beep(rt_.pc);
                    break;
                case Effect::Kind::ToggleKeyLine:
                    console.toggleKeyLine();
                    break;
                case Effect::Kind::MarkPosition:
                    markRow_ = console.cursorRow();
                    markColumn_ = console.cursorColumn();
                    break;
                case Effect::Kind::Enter:
                    if (echo_) console.setCursor(markRow_, markColumn_);
                    break;
                case Effect::Kind::Break:
                    output_.end();
                    lifetime::breakProgram(rt_);
            }
        }
    }

    lifetime::RunTime& rt_;
    EditorState& state_;
    EntryOutput output_;
    EntryDisplay display_;
    bool echo_;
    std::uint8_t markRow_ = 0;
    std::uint8_t markColumn_ = 0;
};

}  // namespace

void beep(platform::Pc& pc) { pc.directConsoleOutput(screen::kBell); }

LineBuffer LineReader::readLine() {
    const bool fromInput = rt_.pc.redirected(platform::Handle::StandardInput);
    const bool toOutput = rt_.pc.redirected(platform::Handle::StandardOutput);
    // With both standard handles redirected nothing is shown while the line is edited.
    const bool echo = !(fromInput && toOutput);

    counters_ = {};
    Entry entry(rt_, state_, counters_, echo);
    entry.begin();
    for (;;) {
        KeyEvent event;
        if (fromInput) {
            const std::optional<std::uint8_t> byte = readInputByte();
            if (byte) {
                event = translateInputByte(*byte);
            } else if (entry.hasText()) {
                // Host adaptation: the last line of a text here may lack its line end; what
                // it holds is still a line. Only an input that ends with nothing typed is
                // past its end.
                event = KeyEvent{KeyKind::Edit, 0x0D};
            } else {
                entry.inputEnded();
            }
        } else {
            event = entry.awaitKey();
        }
        if (entry.give(event)) break;
    }
    entry.end();

    // Redirected output gets the line as a whole once it is entered.
    if (toOutput) rt_.console.putText(state_.line.text());
    return state_.line;
}

// Host adaptation: text lines here may end with a line feed alone (platform/LineEnds.h), so a
// line feed that ends a line is taken as a carriage return. The line feed of a CR LF pair stays
// a line feed, which does nothing.
std::optional<std::uint8_t> LineReader::readInputByte() {
    const platform::ReadResult read = rt_.pc.readStandardInput();
    if (read.status == platform::ReadResult::Status::Fault) raiseError(error::deviceErrorCode(read.fault));
    if (read.status == platform::ReadResult::Status::End) return std::nullopt;
    const bool lineEnd = lineEnds_.feed(read.byte) == platform::LineEnds::Part::LineEnd;
    return lineEnd ? std::uint8_t{'\r'} : read.byte;
}

}  // namespace rootfind::input
