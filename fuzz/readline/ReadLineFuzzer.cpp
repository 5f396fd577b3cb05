// readLine over arbitrary key streams. Before every key is read the LineBuffer must be sound
// (lineLength <= 255, the zero byte after the text, caret <= lineLength) and the screen must
// show it: from the cell where the entry began, the text, then blanks, with the cursor on the
// caret's cell.
//
// Input: the first byte gives the start column (bits 0-6) and the source (bit 7): the keyboard,
// where each further byte is a key (FFh a pause in the typing, FEh an extended key whose scan
// code is the next byte, any other byte a typed character code, 0 being the Ctrl-Break entry),
// or redirected standard input, which gets the further bytes as they are.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "input/LineReader.h"
#include "lifetime/RunTime.h"
#include "lifetime/Termination.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"

using namespace rootfind;

namespace {

constexpr unsigned kStartRow = 2;  // 255 characters and a wrap stay inside the window from here

void require(bool condition) {
    if (!condition) std::abort();
}

class CheckingHost : public platform::HeadlessHost {
public:
    platform::KeyCode readKey() override {
        if (reader != nullptr) check();
        return HeadlessHost::readKey();
    }
    // Before every read of standard input.
    void present() override {
        if (reader != nullptr) check();
    }

    void check() const {
        const input::LineBuffer& line = reader->state().line;
        require(line.lineLength <= input::kMaxLineLength);
        require(line.caret <= line.lineLength);
        require(line.bytes[line.lineLength] == 0);

        // Nothing is ever written beyond the longest the line has been and the blank after it.
        highWater = std::max(highWater, line.lineLength);
        const platform::Display& display = pc->display();
        const unsigned origin = (kStartRow - 1) * 80U + (startColumn - 1U);
        for (std::size_t i = 0; i < highWater + 2; ++i) {
            const unsigned cell = origin + static_cast<unsigned>(i);
            const std::uint8_t expected = i < line.lineLength ? line.bytes[i] : ' ';
            require(display.cells[cell].code == expected);
        }
        const unsigned caretCell = origin + static_cast<unsigned>(line.caret);
        require(rt->console.cursorRow() == caretCell / 80U + 1U);
        require(rt->console.cursorColumn() == caretCell % 80U + 1U);
    }

    const input::LineReader* reader = nullptr;
    platform::Pc* pc = nullptr;
    lifetime::RunTime* rt = nullptr;
    unsigned startColumn = 1;
    mutable std::size_t highWater = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    CheckingHost host;
    host.startColumn = 1U + (data[0] & 0x7FU) % 80U;
    const bool fromInput = (data[0] & 0x80U) != 0;
    if (fromInput) {
        host.setRedirected(platform::Handle::StandardInput, true);
        host.feedStandardInput({reinterpret_cast<const char*>(data + 1), size - 1});
    }
    for (std::size_t i = 1; i < size && !fromInput; ++i) {
        if (data[i] == 0xFF) {
            host.typingPause();
        } else if (data[i] == 0xFE && i + 1 < size) {
            host.typeKey({0, data[++i]});
        } else {
            host.typeKey({data[i], 0});
        }
    }
    platform::Pc pc(host, host.handles());
    lifetime::RunTime rt(pc, arith::Backend::Software);
    rt.console.readStartState();
    rt.console.setCursor(kStartRow, static_cast<std::uint8_t>(host.startColumn));
    input::LineReader reader(rt);
    host.reader = &reader;
    host.pc = &pc;
    host.rt = &rt;
    try {
        reader.readLine();
    } catch (const platform::KeyboardScriptEnded&) {
    } catch (const RunError& e) {
        // Only the end of redirected input with nothing typed: a last line without its line
        // end is taken as a line.
        require(fromInput && e.code == error::kInputPastEndOfFile);
        require(reader.state().line.lineLength == 0 && reader.state().typeAhead.empty());
        host.check();
    } catch (const lifetime::ProgramExit&) {
        return 0;  // Ctrl-C or Ctrl-Break: the break report has written over the line
    }
    // Enter leaves the output at the caret, which the last check has placed; the line stays.
    host.reader = nullptr;
    return 0;
}
