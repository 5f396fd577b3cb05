#pragma once
// The PC character set (code page 437) as the terminal shows it and as typed text reaches it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace rootfind::platform {

// The Unicode character shown for a code. 00h and FFh are blanks (U+0020); 01h-1Fh and 7Fh are
// the glyphs the PC shows for them, never control characters.
char32_t glyphOf(std::uint8_t code);

// The glyph as UTF-8 bytes (one to three).
std::string_view utf8Glyph(std::uint8_t code);

// The closest printable ASCII character, for terminals whose locale is not UTF-8: letters
// without their accents, box drawing as + - |, blocks as #, the rest as ?.
char asciiGlyph(std::uint8_t code);

// The code of a typed Unicode character, where code page 437 has it. The glyphs of the
// control codes 01h-1Fh give nothing: typed or pasted, they would act as editing keys.
std::optional<std::uint8_t> codeOfTyped(char32_t character);

}  // namespace rootfind::platform
