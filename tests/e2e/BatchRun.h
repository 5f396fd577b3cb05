#pragma once
// Whole batch runs of the program on the in-memory host, on the arithmetic backend of one's
// choice, and the typed text of a Single: what a user pipes in and reads back.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "arith/Unit.h"
#include "input/NumberScan.h"
#include "errors/RunError.h"
#include "lifetime/StartUp.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"
#include "solver/RootfindModule.h"

namespace rootfind::test {

// Standard input and output redirected; the software arithmetic through an empty NO87 entry,
// the coprocessor by the machine's own (the host reports one). The output, then the exit code
// as "[exit N]" and CR LF.
inline std::string runBatch(std::string_view input, arith::Backend backend) {
    platform::StartState start;
    if (backend == arith::Backend::Software) start.environment = {"NO87="};
    start.machine.coprocessor = true;
    platform::HeadlessHost host(start);
    host.setRedirected(platform::Handle::StandardInput, true);
    host.setRedirected(platform::Handle::StandardOutput, true);
    host.feedStandardInput(input);
    platform::Pc pc(host, host.handles());
    solver::RootfindModule module;
    const int exitCode = lifetime::startUp(pc, module);
    return std::string(host.standardOutputText()) + "[exit " + std::to_string(exitCode) + "]\r\n";
}

// What the input statement makes of a typed number, through the program's own scanner and
// rounding; nothing when it refuses it.
inline bool scannedSingle(std::string_view text, arith::Single& value) {
    const std::span<const std::uint8_t> line{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    const input::NumberScan scan = input::scanNumber(line, 0);
    if (scan.end != line.size()) return false;
    arith::Unit unit(arith::Backend::Software);
    try {
        value = input::toSingle(unit, input::convertNumber(scan.number));
    } catch (const RunError&) {
        return false;
    }
    return true;
}

// A decimal text that the program reads as exactly these bits: the shortest digits that give
// the value back (as a user would type it, with E for the exponent), or 17 digits where the
// program's scanner rounds the shortest differently. -0 cannot be typed and is typed as 0.
// The result is empty for an infinity or a NaN, or if no text reads back as the bits.
inline std::string typedText(arith::Single value) {
    if (value.exponentField() == 255) return {};
    if (value.bits == 0x80000000U) value.bits = 0;
    char buffer[48];
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value.toFloat());
    std::string text(buffer, shortest.ptr);
    for (char& ch : text) {
        if (ch == 'e') ch = 'E';
    }
    arith::Single read{};
    if (scannedSingle(text, read) && read == value) return text;
    std::snprintf(buffer, sizeof buffer, "%.16E", static_cast<double>(value.toFloat()));
    text = buffer;
    if (scannedSingle(text, read) && read == value) return text;
    return {};
}

}  // namespace rootfind::test
