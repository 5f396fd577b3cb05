#include "PsfFont.h"

#include <stdexcept>

namespace rootfind::web {
namespace {

// PSF1: magic 36h 04h, mode (bit 0: 512 glyphs, bits 1-2: a Unicode table follows), the
// glyph height; glyphs 8 pixels wide. The table gives for each glyph UCS-2 little-endian
// characters, FFFEh before a sequence of several, FFFFh at the glyph's end.
constexpr std::uint8_t kPsf1Magic0 = 0x36, kPsf1Magic1 = 0x04;
constexpr std::uint8_t kPsf1Mode512 = 0x01, kPsf1ModeTable = 0x06;
constexpr char16_t kPsf1Sequence = 0xFFFE, kPsf1End = 0xFFFF;

// PSF2: magic 72h B5h 4Ah 86h, then 32-bit little-endian version, header size, flags (bit 0:
// a Unicode table follows), glyph count, bytes a glyph, height, width. The table gives UTF-8
// characters, FEh before a sequence, FFh at the glyph's end.
constexpr std::uint32_t kPsf2Magic = 0x864AB572;
constexpr std::uint32_t kPsf2FlagTable = 0x01;
constexpr std::uint8_t kPsf2Sequence = 0xFE, kPsf2End = 0xFF;

std::uint32_t le32(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("font file cut short");
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// One UTF-8 character from at; at moves past it.
char32_t decodeUtf8(std::span<const std::uint8_t> bytes, std::size_t& at) {
    const std::uint8_t lead = bytes[at++];
    unsigned more = 0;
    char32_t c = lead;
    if (lead >= 0xF0) { more = 3; c = lead & 0x07U; }
    else if (lead >= 0xE0) { more = 2; c = lead & 0x0FU; }
    else if (lead >= 0xC0) { more = 1; c = lead & 0x1FU; }
    for (; more > 0; --more) {
        if (at >= bytes.size()) throw std::runtime_error("font table cut short");
        c = (c << 6) | (bytes[at++] & 0x3FU);
    }
    return c;
}

}  // namespace

PsfFont::PsfFont(std::span<const std::uint8_t> file) {
    if (file.size() >= 4 && le32(file, 0) == kPsf2Magic) {
        readPsf2(file);
    } else if (file.size() >= 4 && file[0] == kPsf1Magic0 && file[1] == kPsf1Magic1) {
        readPsf1(file);
    } else {
        throw std::runtime_error("not a PSF font");
    }
    if (glyphIndex_.empty()) throw std::runtime_error("font without a Unicode table");
}

void PsfFont::readPsf1(std::span<const std::uint8_t> file) {
    const std::uint8_t mode = file[2];
    width_ = 8;
    height_ = file[3];
    glyphBytes_ = height_;
    const std::size_t count = (mode & kPsf1Mode512) != 0 ? 512 : 256;
    const std::size_t tableAt = 4 + count * glyphBytes_;
    if (file.size() < tableAt) throw std::runtime_error("font file cut short");
    glyphs_.assign(file.begin() + 4, file.begin() + static_cast<std::ptrdiff_t>(tableAt));
    if ((mode & kPsf1ModeTable) == 0) return;

    std::size_t glyph = 0;
    bool inSequence = false;
    bool first = true;
    for (std::size_t at = tableAt; at + 2 <= file.size() && glyph < count; at += 2) {
        const auto unit = static_cast<char16_t>(file[at] | file[at + 1] << 8);
        if (unit == kPsf1End) {
            ++glyph;
            inSequence = false;
            first = true;
        } else if (unit == kPsf1Sequence) {
            inSequence = true;  // characters with combining marks: not single characters
        } else if (!inSequence) {
            add(unit, glyph, first);
            first = false;
        }
    }
}

void PsfFont::readPsf2(std::span<const std::uint8_t> file) {
    const std::uint32_t headerSize = le32(file, 8);
    const std::uint32_t flags = le32(file, 12);
    const std::uint32_t count = le32(file, 16);
    glyphBytes_ = le32(file, 20);
    height_ = le32(file, 24);
    width_ = le32(file, 28);
    if (glyphBytes_ != bytesPerRow() * height_) throw std::runtime_error("font glyph size does not match");
    const std::size_t tableAt = headerSize + std::size_t{count} * glyphBytes_;
    if (file.size() < tableAt) throw std::runtime_error("font file cut short");
    glyphs_.assign(file.begin() + headerSize, file.begin() + static_cast<std::ptrdiff_t>(tableAt));
    if ((flags & kPsf2FlagTable) == 0) return;

    std::size_t glyph = 0;
    bool inSequence = false;
    bool first = true;
    for (std::size_t at = tableAt; at < file.size() && glyph < count;) {
        if (file[at] == kPsf2End) {
            ++glyph;
            inSequence = false;
            first = true;
            ++at;
        } else if (file[at] == kPsf2Sequence) {
            inSequence = true;
            ++at;
        } else {
            const char32_t c = decodeUtf8(file, at);
            if (!inSequence) add(c, glyph, first);
            first = false;
        }
    }
}

void PsfFont::add(char32_t character, std::size_t glyph, bool first) {
    glyphIndex_.try_emplace(character, static_cast<unsigned>(glyph));
    if (first) firstIndex_.try_emplace(character, static_cast<unsigned>(glyph));
}

std::optional<std::span<const std::uint8_t>> PsfFont::glyphOf(char32_t character, bool firstOnly) const {
    const auto& index = firstOnly ? firstIndex_ : glyphIndex_;
    const auto found = index.find(character);
    if (found == index.end()) return std::nullopt;
    return std::span<const std::uint8_t>(glyphs_).subspan(std::size_t{found->second} * glyphBytes_, glyphBytes_);
}

}  // namespace rootfind::web
