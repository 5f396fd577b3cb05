/*
 * Maps a message number to its fixed text. messageText first moves the numbered errors into their
 * stored range, then find scans the table from the top, and a number without an entry gets the
 * fallback text. The views returned point at string literals, so they stay valid for the whole run
 * and callers need not copy them.
 */
#include "lifetime/Messages.h"

namespace rootfind::lifetime {

namespace {

struct Entry {
    std::uint16_t number;
    std::string_view text;
};

// Texts exactly as stored; the start-up library texts carry their own CR LF. The table ends
// with number FFFFh.
constexpr Entry kMessages[] = {
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1039, "Device I/O error"},
    {0x103E, "Input past end of file"},
    {0x1044, "Device unavailable"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x10FF, "Unprintable error"},
    {0x8000, "Redo from start"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    {0x9007, "Out of stack space"},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during run-time initialization"},
    {0x9802, "Out of memory"},
    {0x9A00, "R6000\r\n- stack overflow\r\n"},
    {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    {0x9AFF, "\r\nrun-time error "},
    {0xFFFF, ""},
};

const Entry* find(std::uint16_t number) {
    for (const Entry& e : kMessages) {
        // The end mark is tested before the match, so a request for FFFFh itself also finds
        // nothing.
        if (e.number == 0xFFFF) break;
        if (e.number == number) return &e;
    }
    return nullptr;
}

}  // namespace

std::string_view messageText(std::uint16_t number) {
    // Error 14 becomes 100Eh, "Out of string space"; 0 and numbers above 255 are looked up
    // unchanged.
    if (number >= 1 && number <= 255) number = static_cast<std::uint16_t>(message::kNumberedBase + number);
    if (const Entry* e = find(number)) return e->text;
    // Dereferenced without a check, so the table must keep its 10FFh entry.
    return find(message::kUnprintableError)->text;
}

}  // namespace rootfind::lifetime
