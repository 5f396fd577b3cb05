#include "lifetime/ErrorReport.h"

#include <chrono>

#include "lifetime/Messages.h"

namespace rootfind::lifetime {

namespace {

void writeText(RunTime& rt, std::string_view text) {
    for (char ch : text) rt.pc.directConsoleOutput(static_cast<std::uint8_t>(ch));
}

void writeHex4(RunTime& rt, std::uint16_t value) {
    constexpr std::string_view kDigits = "0123456789ABCDEF";
    // Top digit first, with leading zeros kept: 0x01AF is written as 01AF.
    for (int shift = 12; shift >= 0; shift -= 4) {
        rt.pc.directConsoleOutput(static_cast<std::uint8_t>(kDigits[static_cast<std::size_t>((value >> shift) & 0xF)]));
    }
}

// The pause before the key wait, so that a key still held when the error came does not
// answer the prompt.
constexpr std::chrono::milliseconds kKeyPromptPause{100};

}  // namespace

void writeMessage(RunTime& rt, std::uint16_t number) { writeText(rt, messageText(number)); }

void reportLineEnd(RunTime& rt) {
    rt.pc.directConsoleOutput(0x0D);
    rt.pc.directConsoleOutput(0x0A);
    screen::Console& console = rt.console;
    const screen::Geometry& g = console.geometry();
    std::uint8_t row = console.cursorRow();
    // With windowBottom 24 and lastRow 25, row 25 goes to 24, row 24 stays and row 10 becomes 11.
    if (row == g.lastRow) {
        row = g.windowBottom;
    } else if (row != g.windowBottom) {
        ++row;
    }
    console.setCursor(row, 1);
}

void writeReport(RunTime& rt, std::uint16_t code, std::string_view moduleName, CodePosition position) {
    reportLineEnd(rt);
    writeMessage(rt, code);
    // Start-up errors are raised before the module's body runs, so no location is written for
    // them.
    if (!error::isStartUpError(code)) {
        if (error::reportSaysIn(code)) writeMessage(rt, message::kIn);
        writeMessage(rt, message::kModule);
        writeText(rt, moduleName);
        writeMessage(rt, message::kAtAddress);
        writeHex4(rt, position.segment);
        rt.pc.directConsoleOutput(':');
        writeHex4(rt, position.offset);
    }
    reportLineEnd(rt);
}

void keyPrompt(RunTime& rt) {
    if (rt.pc.redirected(platform::Handle::StandardInput) || rt.pc.redirected(platform::Handle::StandardOutput)) return;
    reportLineEnd(rt);
    writeMessage(rt, message::kHitAnyKey);
    rt.pc.pause(kKeyPromptPause);
    (void)rt.pc.flushAndReadCharacter();
    reportLineEnd(rt);
}

}  // namespace rootfind::lifetime
