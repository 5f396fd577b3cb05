// The font the page draws with, as built: 256 glyphs of 16 rows in code page 437 order. Codes
// whose shape is known exactly pin the order down (a glyph taken for the wrong code fails).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/web/Bridge.h"

namespace {

// Each row is one byte, so a glyph takes 16 bytes.
constexpr unsigned kRows = 16;

// A file that cannot be opened yields an empty vector, not an exception; the callers' checks on
// size or content then fail.
std::vector<std::uint8_t> readAsset(const char* name) {
    std::ifstream in(std::string(ROOTFIND_PAGE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::array<std::uint8_t, kRows> glyph(const std::vector<std::uint8_t>& font, unsigned code) {
    std::array<std::uint8_t, kRows> rows{};
    // Glyphs lie end to end, so code DBh starts at byte 3504. The checked at() throws if the font
    // is too short.
    for (unsigned r = 0; r < kRows; ++r) rows[r] = font.at(code * kRows + r);
    return rows;
}

struct Case {
    unsigned code;
    const char* name;
    unsigned from, to;  // rows from..to-1 are ink, the others empty
    std::uint8_t ink;
};

TEST(PageFont, HasAllCodesWithTheBlocksInPlace) {
    const std::vector<std::uint8_t> font = readAsset("font.bin");
    // Stops the test before any glyph is read from a file of the wrong length; 4096 bytes are
    // expected.
    ASSERT_EQ(font.size(), 256U * kRows);
    const Case cases[] = {
        {0x00, "NUL shows blank", 0, 0, 0x00},
        {0x20, "space", 0, 0, 0x00},
        {0xFF, "FFh shows blank", 0, 0, 0x00},
        {0xDB, "full block", 0, 16, 0xFF},
        {0xDC, "lower half block", 8, 16, 0xFF},
        {0xDF, "upper half block, seven rows as on the VGA", 0, 7, 0xFF},
        {0xDD, "left half block", 0, 16, 0xF0},
        {0xDE, "right half block", 0, 16, 0x0F},
    };
    for (const Case& c : cases) {
        const auto rows = glyph(font, c.code);
        for (unsigned r = 0; r < kRows; ++r) {
            // Equal from and to leave no ink row, so the whole glyph must be empty. For DCh, rows
            // 0 to 7 must be 0 and rows 8 to 15 must be FFh.
            EXPECT_EQ(rows[r], r >= c.from && r < c.to ? c.ink : 0) << c.name << " row " << r;
        }
    }
}

TEST(PageFont, TellsApartTheGlyphsThatLookAlike) {
    const std::vector<std::uint8_t> font = readAsset("font.bin");
    ASSERT_EQ(font.size(), 256U * kRows);
    // The smileys, the shades, the arrows, letters and their accented forms: each its own.
    const std::pair<unsigned, unsigned> distinct[] = {
        {0x01, 0x02}, {0x10, 0x11}, {0x10, 0x1A}, {0x11, 0x1B}, {0xB0, 0xB1}, {0xB1, 0xB2}, {0x18, 0x19}, {0x1A, 0x1B},
        {0x41, 0x61}, {0x65, 0x82}, {0x61, 0x85}, {0x30, 0x4F}, {0xC4, 0xCD},
    };
    for (const auto& [a, b] : distinct) {
        EXPECT_NE(glyph(font, a), glyph(font, b)) << std::hex << a << " and " << b;
    }
    // The bounds leave out 00h and FFh, which together with the space are blank by design. The
    // other 253 codes must each have at least one pixel.
    for (unsigned code = 0x01; code < 0xFF; ++code) {
        if (code == 0x20) continue;
        const auto rows = glyph(font, code);
        bool inked = false;
        for (std::uint8_t r : rows) inked = inked || r != 0;
        EXPECT_TRUE(inked) << "code " << std::hex << code << " has no pixel";
    }
}

TEST(PageKeyTables, AreMadeForThePage) {
    const std::vector<std::uint8_t> tables = readAsset("keytables.js");
    const std::string text(tables.begin(), tables.end());
    for (const char* name : {"export const kNamedKeys", "export const kCharacterKeys", "export const kTypedCodes",
                             "export const kGlyphs",
                             "ArrowUp: [", "Escape: ["}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
}

// The web host calls on the page's bridge exactly the calls of its one list, and the list is
// what the build hands the page.
TEST(PageBridge, TheHostMakesTheListedCallsAndThePageIsGivenTheList) {
    std::ifstream in(std::string(ROOTFIND_WEB_SOURCE_DIR) + "/BrowserPage.cpp", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(source.empty());
    std::set<std::string> called;
    const std::regex call(R"(rootfindPage\.(\w+)\()");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call); it != std::sregex_iterator(); ++it) {
        called.insert((*it)[1]);
    }
    std::set<std::string> listed;
    for (const auto& c : rootfind::platform::web::kBridgeCalls) listed.emplace(c.name);
    EXPECT_EQ(called, listed);

    const std::vector<std::uint8_t> tables = readAsset("keytables.js");
    const std::string text(tables.begin(), tables.end());
    for (const auto& c : rootfind::platform::web::kBridgeCalls) {
        EXPECT_NE(text.find("{ name: \"" + std::string(c.name) + "\""), std::string::npos) << c.name;
    }
}

}  // namespace
