// The PSF reader on small fonts made here: both formats, the Unicode table with its sequences,
// and the files it must refuse.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "PsfFont.h"

namespace rootfind::web {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// 256 glyphs of 8 x 4; glyph g has every row g. The table: glyph 0 is U+0020, glyph 1 is
// U+263A and (after a sequence marker) the pair U+0041 U+0301, glyph 2 is U+00C9 and U+0045
// alike, glyph 3 has nothing.
Bytes psf1() {
    Bytes b = {0x36, 0x04, 0x02, 4};
    for (unsigned g = 0; g < 256; ++g) b.insert(b.end(), 4, static_cast<std::uint8_t>(g));
    append16(b, 0x0020); append16(b, 0xFFFF);
    append16(b, 0x263A); append16(b, 0xFFFE); append16(b, 0x0041); append16(b, 0x0301); append16(b, 0xFFFF);
    append16(b, 0x00C9); append16(b, 0x0045); append16(b, 0xFFFF);
    append16(b, 0xFFFF);
    for (unsigned g = 4; g < 256; ++g) append16(b, 0xFFFF);
    return b;
}

// 4 glyphs of 10 x 3 (two bytes a row); glyph g has bytes g, g + 0x10. Table in UTF-8.
Bytes psf2() {
    Bytes b;
    append32(b, 0x864AB572); append32(b, 0); append32(b, 32); append32(b, 1);
    append32(b, 4); append32(b, 6); append32(b, 3); append32(b, 10);
    for (unsigned g = 0; g < 4; ++g) {
        for (int row = 0; row < 3; ++row) {
            b.push_back(static_cast<std::uint8_t>(g));
            b.push_back(static_cast<std::uint8_t>(g + 0x10));
        }
    }
    const std::string table = "a\xFF" "\xE2\x96\x88\xFE" "e\xCC\x81\xFF" "\xF0\x9F\x98\x80\xFF" "\xFF";
    b.insert(b.end(), table.begin(), table.end());
    return b;
}

struct Case {
    const char* font;
    char32_t character;
    int firstByte;  // -1: no glyph
};

TEST(PsfFont, FindsTheGlyphOfEachCharacterInTheTable) {
    const Bytes one = psf1();
    const Bytes two = psf2();
    const PsfFont fonts[] = {PsfFont(one), PsfFont(two)};
    const Case cases[] = {
        {"psf1", U' ', 0},       {"psf1", U'\u263A', 1}, {"psf1", U'\u00C9', 2}, {"psf1", U'E', 2},
        {"psf1", U'A', -1},      // only as part of a sequence
        {"psf1", U'\u0301', -1}, {"psf1", U'x', -1},
        {"psf2", U'a', 0},       {"psf2", U'\u2588', 1}, {"psf2", U'e', -1},
        {"psf2", U'\U0001F600', 2}, {"psf2", U'b', -1},
    };
    for (const Case& c : cases) {
        const PsfFont& font = fonts[c.font[3] == '1' ? 0 : 1];
        const auto glyph = font.glyphOf(c.character);
        SCOPED_TRACE(std::string(c.font) + " U+" + std::to_string(static_cast<unsigned>(c.character)));
        if (c.firstByte < 0) {
            EXPECT_FALSE(glyph.has_value());
        } else {
            ASSERT_TRUE(glyph.has_value());
            EXPECT_EQ(glyph->size(), font.bytesPerRow() * font.height());
            EXPECT_EQ((*glyph)[0], c.firstByte);
        }
    }
}

TEST(PsfFont, TellsTheGlyphDrawnForACharacterFromOneItBorrows) {
    const Bytes one = psf1();
    const Bytes two = psf2();
    const PsfFont a(one), b(two);
    EXPECT_TRUE(a.glyphOf(U'\u00C9', true).has_value());
    EXPECT_FALSE(a.glyphOf(U'E', true).has_value());  // second on its glyph's list
    EXPECT_TRUE(a.glyphOf(U'E').has_value());
    EXPECT_TRUE(b.glyphOf(U'\u2588', true).has_value());
    EXPECT_TRUE(b.glyphOf(U'\U0001F600', true).has_value());
}

TEST(PsfFont, TellsItsGeometry) {
    const Bytes one = psf1();
    const Bytes two = psf2();
    const PsfFont a(one), b(two);
    EXPECT_EQ(a.width(), 8U);
    EXPECT_EQ(a.height(), 4U);
    EXPECT_EQ(b.width(), 10U);
    EXPECT_EQ(b.height(), 3U);
    EXPECT_EQ(b.bytesPerRow(), 2U);
    EXPECT_EQ((*b.glyphOf(U'\u2588'))[1], 0x11);  // the second byte of the row
}

TEST(PsfFont, RefusesWhatIsNoUsableFont) {
    Bytes notFont = {'h', 'e', 'l', 'l', 'o'};
    Bytes cut = psf1();
    cut.resize(4 + 100);
    Bytes noTable = psf1();
    noTable[2] = 0x00;
    Bytes cut2 = psf2();
    cut2.resize(40);
    for (const Bytes* file : {&notFont, &cut, &noTable, &cut2}) {
        EXPECT_THROW(PsfFont{*file}, std::runtime_error) << "file of " << file->size() << " bytes";
    }
}

}  // namespace
}  // namespace rootfind::web
