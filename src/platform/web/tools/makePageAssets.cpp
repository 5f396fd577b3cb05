// makePageAssets OUTDIR FONT.psf...: the two files the page loads besides its script, made at
// build time from the program's own tables, so that the page shows and types exactly the
// characters the terminal host does.
//   font.bin      256 glyphs of 8 x 16 pixels in code page 437 order, 16 bytes each, top row
//                 first, the leftmost pixel in the top bit; found through the character the
//                 code page shows for each code, in the first font that has a glyph drawn
//                 for it (no one VGA console font holds all of code page 437).
//   keytables.js  the page's size, the scan lines of a cell, the PC palette, the PC key codes
//                 (character | scan << 8, or -1 for none) of every named key and of every key
//                 of the US layout, for the eight Shift/Alt/Ctrl states (index: Shift 1, Alt 2,
//                 Ctrl 4), the code of every typed Unicode character that has one, the
//                 character each code shows (for the screen as text), where lines end in
//                 pasted text, and the calls the web host makes on the page's bridge.

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <span>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PsfFont.h"
#include "platform/CodePage437.h"
#include "platform/LineEnds.h"
#include "platform/Palette.h"
#include "platform/PcKeys.h"
#include "platform/Types.h"
#include "platform/web/Bridge.h"

namespace {

using rootfind::platform::KeyCode;
namespace cp437 = rootfind::platform;
namespace keys = rootfind::platform;

constexpr unsigned kGlyphWidth = 8, kGlyphHeight = 16, kCodes = 256;

// Named as KeyboardEvent.key names them; in the order of keys::NamedKey.
constexpr std::array<const char*, keys::kNamedKeyCount> kNamedKeyNames = {
    "ArrowUp", "ArrowDown", "ArrowRight", "ArrowLeft", "Home", "End", "PageUp", "PageDown", "Insert", "Delete",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Enter", "Tab", "Backspace", "Escape",
};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Fonts that lack the PC's solid pointers (10h, 11h) have the solid triangles, drawn alike.
char32_t alikeOf(char32_t character) {
    switch (character) {
        case U'\u25BA': return U'\u25B6';
        case U'\u25C4': return U'\u25C0';
        default: return character;
    }
}

std::optional<std::span<const std::uint8_t>> findGlyph(const std::vector<rootfind::web::PsfFont>& fonts,
                                                       char32_t character) {
    // A glyph drawn for the character itself, in any font, before one it only borrows.
    for (const bool firstOnly : {true, false}) {
        for (const char32_t c : {character, alikeOf(character)}) {
            for (const auto& font : fonts) {
                if (const auto glyph = font.glyphOf(c, firstOnly)) return glyph;
            }
        }
    }
    return std::nullopt;
}

std::string fontAsset(const std::vector<rootfind::web::PsfFont>& fonts) {
    for (const auto& font : fonts) {
        if (font.width() != kGlyphWidth || font.height() != kGlyphHeight) {
            throw std::runtime_error("the fonts must have 8 x 16 glyphs");
        }
    }
    std::string out;
    for (unsigned code = 0; code < kCodes; ++code) {
        const char32_t character = cp437::glyphOf(static_cast<std::uint8_t>(code));
        const auto glyph = findGlyph(fonts, character);
        if (!glyph) {
            char message[64];
            std::snprintf(message, sizeof message, "no font has a glyph for code %02X (U+%04X)", code,
                          static_cast<unsigned>(character));
            throw std::runtime_error(message);
        }
        out.append(glyph->begin(), glyph->end());
    }
    return out;
}

std::string packed(std::optional<KeyCode> key) {
    return key ? std::to_string(key->character | key->scan << 8) : "-1";
}

template <class CodeOf>
std::string statesRow(CodeOf codeOf) {
    std::string row = "[";
    for (unsigned mask = 0; mask < 8; ++mask) {
        if (mask != 0) row += ",";
        row += packed(codeOf(keys::Modifiers{mask}));
    }
    return row + "]";
}

// Where lines end (platform/LineEnds.h): for CR and LF, their part after anything else and
// after a CR: "end" (a line end), "second" (the LF of a CR LF) or "text".
std::string lineEndsTable() {
    using rootfind::platform::LineEnds;
    const auto name = [](LineEnds::Part part) {
        switch (part) {
            case LineEnds::Part::LineEnd: return "\"end\"";
            case LineEnds::Part::SecondOfCrLf: return "\"second\"";
            case LineEnds::Part::Text: break;
        }
        return "\"text\"";
    };
    std::string out = "// Where lines end in pasted text: the part of a CR or LF after anything else, and after a CR.\n";
    out += "export const kLineEndParts = {\n";
    for (const auto& [byte, escaped] : {std::pair{std::uint8_t{'\r'}, "\\r"}, std::pair{std::uint8_t{'\n'}, "\\n"}}) {
        out += std::string("  \"") + escaped + "\": [" + name(LineEnds::partOf(byte, false)) + ", " +
               name(LineEnds::partOf(byte, true)) + "],\n";
    }
    return out + "};\n";
}

// The calls of the page's bridge (platform/web/Bridge.h), by name with their arguments.
std::string bridgeTable() {
    std::string out = "// The calls the web host makes on the page's bridge, with their arguments.\nexport const kBridgeCalls = [\n";
    for (const auto& call : rootfind::platform::web::kBridgeCalls) {
        out += "  { name: \"" + std::string(call.name) + "\", arguments: [";
        std::string_view rest = call.arguments;
        bool first = true;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::string_view argument = rest.substr(0, comma);
            while (!argument.empty() && argument.front() == ' ') argument.remove_prefix(1);
            out += std::string(first ? "" : ", ") + "\"" + std::string(argument) + "\"";
            first = false;
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        }
        out += "] },\n";
    }
    return out + "];\n";
}

// The Unicode character each code shows, by code: the screen as text (a copy, the mirror a
// screen reader reads) says what the screen shows.
std::string glyphsTable() {
    std::string out = "// The Unicode character each code of code page 437 shows, by code.\nexport const kGlyphs = [";
    for (unsigned code = 0; code < kCodes; ++code) {
        out += code % 16 == 0 ? "\n  " : " ";
        out += std::to_string(static_cast<unsigned>(cp437::glyphOf(static_cast<std::uint8_t>(code)))) + ",";
    }
    return out + "\n];\n";
}

std::string keyTables() {
    std::string out = "// Made at build time from the program's page, PC key, code page 437, palette, line-end and\n";
    out += "// bridge tables.\n";
    out += "// The PC's text page: columns, rows; the scan lines of a cell in colour and in monochrome.\n";
    out += "export const kPageColumns = " + std::to_string(rootfind::platform::kPageColumns) + ";\n";
    out += "export const kPageRows = " + std::to_string(rootfind::platform::kPageRows) + ";\n";
    out += "export const kCellScanLines = [" + std::to_string(rootfind::platform::cellScanLines(false)) + ", " +
           std::to_string(rootfind::platform::cellScanLines(true)) + "];\n";
    out += "// The PC's sixteen text colours as 0xRRGGBB, by colour number.\nexport const kPalette = [";
    for (std::size_t i = 0; i < rootfind::platform::kPcPalette.size(); ++i) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "%s0x%06X", i == 0 ? "" : ", ", static_cast<unsigned>(rootfind::platform::kPcPalette[i]));
        out += colour;
    }
    out += "];\n";
    out += "export const kNamedKeys = {\n";
    for (std::size_t k = 0; k < keys::kNamedKeyCount; ++k) {
        const auto key = static_cast<keys::NamedKey>(k);
        out += std::string("  ") + kNamedKeyNames[k] + ": " +
               statesRow([key](keys::Modifiers m) { return keys::namedKeyCode(key, m); }) + ",\n";
    }
    out += "};\n// By the character the key types unshifted on the US layout.\nexport const kCharacterKeys = {\n";
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        if (c >= 'A' && c <= 'Z') continue;  // the letters' keys are named by their small letters
        char name[16];
        std::snprintf(name, sizeof name, "\"\\x%02X\"", static_cast<unsigned>(c));
        out += std::string("  ") + name + ": " +
               statesRow([c](keys::Modifiers m) { return keys::characterKeyCode(c, m); }) + ",\n";
    }
    out += "};\n// [Unicode character, code] for every character that types a code.\nexport const kTypedCodes = new Map([";
    unsigned count = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        const auto code = cp437::codeOfTyped(c);
        if (!code) continue;
        out += (count++ % 8 == 0) ? "\n  " : " ";
        out += "[" + std::to_string(static_cast<unsigned>(c)) + "," + std::to_string(*code) + "],";
    }
    out += "\n]);\n" + glyphsTable();
    return out + lineEndsTable() + bridgeTable();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: makePageAssets OUTDIR FONT.psf...\n");
        return 2;
    }
    try {
        std::vector<rootfind::web::PsfFont> fonts;
        for (int i = 2; i < argc; ++i) fonts.emplace_back(readFile(argv[i]));
        const std::string dir = argv[1];
        writeFile(dir + "/font.bin", fontAsset(fonts));
        writeFile(dir + "/keytables.js", keyTables());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "makePageAssets: %s\n", e.what());
        return 1;
    }
    return 0;
}
