#include "platform/CodePage437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace rootfind::platform {
namespace {
// Code page 437 as IBM documents it; the glyphs of 01h-1Fh and 7Fh as the display adapter
// draws them. 00h and FFh (a no-break space) are shown as plain blanks.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 00h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 10h
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 20h
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 30h
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 40h
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 50h
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 60h
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 70h
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 80h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 90h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A0h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B0h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C0h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D0h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E0h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,  // F0h
};

// The ASCII stand-ins for the codes outside 20h-7Eh, which stand for themselves; @ marks a
// glyph with no stand-in, shown as ?.
constexpr std::string_view kAsciiLow = " @@*****@o@@@@@*><@!PS-@^v><@@^v";  // 00h-1Fh
constexpr std::string_view kAsciiHigh =
    "^"                  // 7Fh
    "CueaaaaceeeiiiAA"   // 80h
    "EeEooouuyOUcLYPf"   // 90h
    "aiounNao@--@@!<>"   // A0h
    "###|++++++|+++++"   // B0h
    "++++-++++++++-++"   // C0h
    "+++++++++++#####"   // D0h
    "aBGpSsutFTOd8oen"   // E0h
    "=+><||/~o..vn2# ";  // F0h
static_assert(kAsciiLow.size() == 0x20 && kAsciiHigh.size() == 0x100 - 0x7F);

constexpr std::array<char, 256> kAscii = [] {
    std::array<char, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        char c = static_cast<char>(i);
        if (i < 0x20) c = kAsciiLow[i];
        if (i >= 0x7F) c = kAsciiHigh[i - 0x7F];
        t[i] = c == '@' && (i < 0x20 || i >= 0x7F) ? '?' : c;
    }
    return t;
}();

// Typed characters that code page 437 shows with a glyph of its own under another Unicode name.
struct Alias {
    char32_t character;
    std::uint8_t code;
};
constexpr Alias kAliases[] = {
    {0x00A0, 0xFF},  // no-break space
    {0x03B2, 0xE1},  // Greek beta, drawn as the sharp s
    {0x03BC, 0xE6},  // Greek mu
    {0x2126, 0xEA},  // ohm sign
    {0x2205, 0xED},  // empty set, drawn as phi
    {0x03D5, 0xED},  // phi symbol
    {0x2208, 0xEE},  // element of, drawn as epsilon
    {0x2211, 0xE4},  // n-ary sum
};

// Codes 20h-FEh, then the aliases.
constexpr std::size_t kEnterable = 0xFF - 0x20 + std::size(kAliases);

struct Entry {
    char32_t character;
    std::uint8_t code;
};

// Every enterable code by its Unicode character, sorted for a binary search.
const std::array<Entry, kEnterable>& typedTable() {
    static const auto table = [] {
        std::array<Entry, kEnterable> t{};
        std::size_t n = 0;
        for (unsigned code = 0x20; code < 0xFF; ++code) {
            t[n++] = Entry{kGlyphs[code], static_cast<std::uint8_t>(code)};
        }
        for (const Alias& a : kAliases) t[n++] = Entry{a.character, a.code};
        std::sort(t.begin(), t.end(),
                  [](const Entry& x, const Entry& y) { return x.character < y.character; });
        return t;
    }();
    return table;
}

struct Utf8Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> lengths{};
};

const Utf8Table& utf8Table() {
    static const Utf8Table table = [] {
        Utf8Table t;
        for (unsigned code = 0; code < 256; ++code) {
            const char32_t c = kGlyphs[code];
            auto& b = t.bytes[code];
            if (c < 0x80) {
                b[0] = static_cast<char>(c);
                t.lengths[code] = 1;
            } else if (c < 0x800) {
                b[0] = static_cast<char>(0xC0 | (c >> 6));
                b[1] = static_cast<char>(0x80 | (c & 0x3F));
                t.lengths[code] = 2;
            } else {
                b[0] = static_cast<char>(0xE0 | (c >> 12));
                b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                b[2] = static_cast<char>(0x80 | (c & 0x3F));
                t.lengths[code] = 3;
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

char32_t glyphOf(std::uint8_t code) { return kGlyphs[code]; }

std::string_view utf8Glyph(std::uint8_t code) {
    const Utf8Table& t = utf8Table();
    return {t.bytes[code].data(), t.lengths[code]};
}

char asciiGlyph(std::uint8_t code) { return kAscii[code]; }

std::optional<std::uint8_t> codeOfTyped(char32_t character) {
    if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
    const auto& table = typedTable();
    const auto it = std::lower_bound(
        table.begin(), table.end(), character,
        [](const Entry& e, char32_t c) { return e.character < c; });
    if (it == table.end() || it->character != character) return std::nullopt;
    return it->code;
}

}  // namespace rootfind::platform
