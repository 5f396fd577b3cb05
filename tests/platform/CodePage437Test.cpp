// The code page 437 table: glyphs shown for each code and the codes of typed characters.

#include <gtest/gtest.h>

#include <set>

#include "platform/CodePage437.h"

namespace rootfind::platform {
namespace {

TEST(CodePage437, GlyphsOfControlCodesAndBlanks) {
    const struct {
        std::uint8_t code;
        char32_t glyph;
        std::string_view utf8;
    } cases[] = {
        {0x00, U' ', " "},          {0xFF, U' ', " "},          {0x01, U'☺', "\xe2\x98\xba"},
        {0x0D, U'♪', "\xe2\x99\xaa"}, {0x10, U'►', "\xe2\x96\xba"}, {0x1A, U'→', "\xe2\x86\x92"},
        {0x41, U'A', "A"},          {0x7F, U'⌂', "\xe2\x8c\x82"}, {0x82, U'é', "\xc3\xa9"},
        {0xB3, U'│', "\xe2\x94\x82"}, {0xDB, U'█', "\xe2\x96\x88"}, {0xE1, U'ß', "\xc3\x9f"},
        {0xFE, U'■', "\xe2\x96\xa0"},
    };
    for (const auto& c : cases) {
        // int{} makes the message show the code as a number; a bare uint8_t would be printed as a
        // character.
        EXPECT_EQ(glyphOf(c.code), c.glyph) << "code " << int{c.code};
        EXPECT_EQ(utf8Glyph(c.code), c.utf8) << "code " << int{c.code};
    }
}

TEST(CodePage437, EveryGlyphIsDistinctApartFromTheBlanks) {
    std::set<char32_t> seen;
    // 0x00 and 0xFF stay out because both show the same space as 0x20; with either in the loop, a
    // second insert of that glyph would fail.
    for (unsigned code = 0x01; code < 0xFF; ++code) {
        EXPECT_TRUE(seen.insert(glyphOf(static_cast<std::uint8_t>(code))).second) << code;
    }
}

TEST(CodePage437, TypedCharactersRoundTripOutsideTheControlCodes) {
    // 0xFF is left out because its glyph is the plain space, which can come back as one code only;
    // the no-break space below is what gives 0xFF.
    for (unsigned code = 0x20; code < 0xFF; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(codeOfTyped(glyphOf(c)), c) << code;
    }
    EXPECT_EQ(codeOfTyped(U'☺'), std::nullopt) << "a control code's glyph is no typed character";
    EXPECT_EQ(codeOfTyped(U'€'), std::nullopt);
    EXPECT_EQ(codeOfTyped(U'β'), 0xE1) << "beta is drawn as the sharp s";
    EXPECT_EQ(codeOfTyped(U'\u00A0'), 0xFF);
}

TEST(CodePage437, AsciiStandInsArePrintable) {
    // The counter is wider than a byte: a uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (unsigned code = 0; code < 256; ++code) {
        const char a = asciiGlyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << code;
    }
    EXPECT_EQ(asciiGlyph(0x82), 'e');
    EXPECT_EQ(asciiGlyph(0xC4), '-');
    EXPECT_EQ(asciiGlyph(0xB3), '|');
    EXPECT_EQ(asciiGlyph(0xC9), '+');
    EXPECT_EQ(asciiGlyph(0x00), ' ');
}

}  // namespace
}  // namespace rootfind::platform
