#include "input/LineEntry.h"

#include <optional>

#include "lifetime/DeviceErrors.h"
#include "lifetime/Termination.h"

namespace rootfind::input {

namespace {

constexpr std::uint8_t kEntryPrefix = 0xFF;  // line-entry output: the next code is an action
constexpr std::uint8_t kCursorLeft = 29;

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

}  // namespace

void beep(platform::Pc& pc) { pc.directConsoleOutput(0x07); }

LineBuffer LineReader::readLine() {
    screen::Console& console = rt_.console;
    const bool fromInput = rt_.errors.inputRedirected;
    // With both standard handles redirected nothing is shown while the line is edited.
    const bool echo = !(fromInput && rt_.errors.outputRedirected);

    counters_ = {};
    EditorState& state = state_;
    beginEntry(state);
    EntryOutput output(console);
    EntryDisplay display(console, counters_);
    std::uint8_t markRow = 0;
    std::uint8_t markColumn = 0;

    if (echo) display.pendingWrap(state.line);
    console.hideCursor();

    auto carryOut = [&](const Effects& effects) {
        for (const Effect& effect : effects.all()) {
            switch (effect.kind) {
                case Effect::Kind::Redraw:
                    if (echo) display.show(state.line, effect.change);
                    break;
                case Effect::Kind::Beep:
                    beep(rt_.pc);
                    break;
                case Effect::Kind::ToggleKeyLine:
                    console.toggleKeyLine();
                    break;
                case Effect::Kind::MarkPosition:
                    markRow = console.cursorRow();
                    markColumn = console.cursorColumn();
                    break;
                case Effect::Kind::Enter:
                    if (echo) console.setCursor(markRow, markColumn);
                    break;
                case Effect::Kind::Break:
                    output.end();
                    lifetime::breakProgram(rt_);
            }
        }
    };

    for (;;) {
        KeyEvent event;
        if (fromInput) {
            const std::optional<std::uint8_t> byte = readInputByte();
            if (byte) {
                event = translateInputByte(*byte);
            } else {
                Effects effects;
                do {
                    effects = endOfInput(state);
                    carryOut(effects);
                } while (!effects.eventTaken);
                output.end();
                raiseError(error::kInputPastEndOfFile);
            }
        } else {
            if (!state.typeAhead.empty() && !rt_.pc.keyWaiting()) carryOut(insertTypeAhead(state));
            console.showCursor(state.insertMode ? console.insertShape() : console.overwriteShape());
            event = readKey(rt_.pc);
            console.hideCursor();
        }

        Effects effects;
        do {
            effects = editStep(state, event);
            carryOut(effects);
        } while (!effects.eventTaken);
        if (effects.contains(Effect::Kind::Enter)) break;
    }

    counters_.groups = state.groupsInserted;
    output.end();
    if (rt_.errors.outputRedirected) console.putText(state.line.text());
    return state.line;
}

// Host adaptation: text lines here end with a line feed alone, so a line feed that does not
// follow a carriage return is taken as one. The line feed of a CR LF pair stays a line feed,
// which does nothing.
std::optional<std::uint8_t> LineReader::readInputByte() {
    const platform::ReadResult read = rt_.pc.readStandardInput();
    if (read.status == platform::ReadResult::Status::Fault) raiseError(lifetime::deviceErrorCode(read.fault));
    if (read.status == platform::ReadResult::Status::End) return std::nullopt;
    std::uint8_t byte = read.byte;
    if (byte == '\n' && !afterCarriageReturn_) byte = '\r';
    afterCarriageReturn_ = read.byte == '\r';
    return byte;
}

}  // namespace rootfind::input
