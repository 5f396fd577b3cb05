#pragma once
// A console font in the PC Screen Font format (PSF1 or PSF2) with its Unicode table: the
// bitmap of the glyph that shows a Unicode character.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace rootfind::web {

class PsfFont {
public:
    // Reads a whole font file (uncompressed). Throws std::runtime_error on a file that is not
    // a PSF font, is cut short or has no Unicode table.
    explicit PsfFont(std::span<const std::uint8_t> file);

    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    unsigned bytesPerRow() const { return (width_ + 7) / 8; }

    // The rows of the glyph for a character, top row first, bytesPerRow() bytes a row, the
    // leftmost pixel in the top bit; nullopt where the table names no glyph for it. A glyph's
    // first character is the one it was drawn for; the characters after it borrow it as the
    // closest look-alike the font has. With firstOnly, only a glyph drawn for it.
    std::optional<std::span<const std::uint8_t>> glyphOf(char32_t character, bool firstOnly = false) const;

private:
    void readPsf1(std::span<const std::uint8_t> file);
    void readPsf2(std::span<const std::uint8_t> file);

    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned glyphBytes_ = 0;
    std::vector<std::uint8_t> glyphs_;
    void add(char32_t character, std::size_t glyph, bool first);

    std::unordered_map<char32_t, unsigned> glyphIndex_;
    std::unordered_map<char32_t, unsigned> firstIndex_;
};

}  // namespace rootfind::web
