#pragma once
// Formatted print: a template whose field characters say where and how each item is shown;
// every other character is copied as it stands.
//
// Field kinds the scanner knows: "#" runs (numeric, with "," separators, a "." and decimal
// places, "^^^^" or "^^^^^" for an exponent, a leading "+" or a trailing "-" or "+"), fields
// begun by ".#", "$$", "**" and "**$" (numeric), and the text fields "!", "&" and a backslash,
// blanks, backslash.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "arith/Extended.h"
#include "arith/Unit.h"
#include "output/DecimalForm.h"
#include "screen/Console.h"

namespace rootfind::output {

enum class FieldKind : std::uint8_t { Numeric, Text };

// FieldSpec::flags.
namespace field {
inline constexpr std::uint8_t kCommas = 0x01;
inline constexpr std::uint8_t kAsteriskFill = 0x02;
inline constexpr std::uint8_t kFloatingDollar = 0x04;
inline constexpr std::uint8_t kPlusSign = 0x08;      // leading "+", or trailing "+" with kTrailingSign
inline constexpr std::uint8_t kTrailingSign = 0x10;  // the sign goes after the number
inline constexpr std::uint8_t kExponent = 0x20;
inline constexpr std::uint8_t kThreeDigitExponent = 0x40;
// Set in TemplateState::fieldInUse beside the field's flags, so that a field without flags
// (the plain "##") still counts as found.
inline constexpr std::uint8_t kFound = 0x80;
}  // namespace field

// A field of 25 or more positions is refused.
inline constexpr int kMaxFieldPositions = 24;
// FieldSpec::textWidth of "&": the item's whole text.
inline constexpr std::uint16_t kWholeText = 0;

struct FieldSpec {
    FieldKind kind = FieldKind::Numeric;
    // Positions before the point: one per "#" and ",", two for "$$" or "**", three for "**$",
    // one more for a leading "+".
    std::uint8_t intPositions = 0;
    // 0 without a point, else 1 for the point plus one per "#" after it.
    std::uint8_t fraction = 0;
    std::uint8_t flags = 0;
    // Text fields: 1 for "!", kWholeText for "&", 2 + blanks for a backslash field.
    std::uint16_t textWidth = 0;

    friend bool operator==(const FieldSpec&, const FieldSpec&) = default;
};

// One formatted print statement, from printFormatted to its NewLine item.
struct TemplateState {
    std::string templateText;     // the template, copied; unchanged while the statement runs
    std::uint16_t remaining = 0;  // characters not yet scanned
    std::optional<FieldSpec> pending;  // the field the next item fills; none: a new pass
    std::uint8_t fieldInUse = 0;  // flags | kFound of the field being filled; 0 before a field
    bool active = false;          // items go to the template

    std::size_t position() const { return templateText.size() - remaining; }
};

// What one scan of the template found: the literal characters up to the next field, and the
// error the scan ended with (0 for none), which comes after those characters are written.
struct TemplateScan {
    std::string literal;
    std::uint16_t error = 0;
};

// Scans from the scan position up to the next field, records that field in pending and moves
// past it; with no field left, scans to the end of the template and leaves pending empty. The
// error is 5 when a pass ends without having found a field, and when a field has 25 or more
// positions (the field is then not consumed).
TemplateScan scanTemplate(TemplateState& state);
// scanTemplate, then its literal characters written and its error raised.
void advanceTemplate(TemplateState& state, screen::Console& console);

// The text of one numeric field: at most 29 characters, "%" and 28 positions, for a field of 24.
struct FieldText {
    std::array<char, 32> chars{};
    std::uint8_t size = 0;

    std::string_view view() const { return {chars.data(), size}; }
    void push(char ch) { chars[size++] = ch; }
};

// A numeric field from the value's unrounded 16-digit form. The "#" run is complete: the value
// rounded half away from zero to an integer on the 16-digit form, a "-" taking a position, blanks
// in front, "0" for a value that rounds to zero; up to four characters too many give "%" and the
// digits; more give "%", a sign place and one significant digit with a two-digit exponent.
// The other numeric kinds (point, commas, "$$", "**", "^^^^", signs) are shown by the same rule
// over all of their positions. An infinity or NaN gives "%" and its print text. A field of more
// than 24 positions raises RunError 5, as the scanner does.
FieldText formatField(const DecimalForm& form, const FieldSpec& field);
FieldText formatField(arith::Unit& unit, arith::Single value, const FieldSpec& field);

// A text item in a text field: the part of the text shown (left-aligned, cut to the width; "&"
// shows all of it) and the blanks that pad it to the width.
struct TextFieldParts {
    std::string_view text;
    std::size_t padding = 0;
};
TextFieldParts layoutTextField(std::string_view text, const FieldSpec& field);

}  // namespace rootfind::output
