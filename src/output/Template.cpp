#include "output/Template.h"

#include <algorithm>
#include <utility>

#include "errors/RunError.h"
#include "output/NumberText.h"
#include "output/detail/ExponentText.h"

namespace rootfind::output {
namespace {

// The numeric field that starts at the scan position: "#", ".#", "$$", "**" or "**$", with a
// held-back "+" as its leading sign. Returns the field and its length in the template.
struct ScannedField {
    FieldSpec field;
    std::size_t length;
};

ScannedField scanNumericField(std::string_view text, std::size_t start, bool leadingPlus) {
    std::size_t i = start;
    const auto at = [&text](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    int positions = leadingPlus ? 1 : 0;
    int fraction = 0;
    std::uint8_t flags = leadingPlus ? field::kPlusSign : 0;

    if (at(i) == '*') {
        flags |= field::kAsteriskFill;
        positions += 2;
        i += 2;
        if (at(i) == '$') {
            flags |= field::kFloatingDollar;
            ++positions;
            ++i;
        }
    } else if (at(i) == '$') {
        flags |= field::kFloatingDollar;
        positions += 2;
        i += 2;
    }
    for (; at(i) == '#' || at(i) == ','; ++i) {
        if (at(i) == ',') flags |= field::kCommas;
        ++positions;
    }
    if (at(i) == '.') {
        // "##." is a field with a point and no decimal places.
        for (fraction = 1, ++i; at(i) == '#'; ++i) ++fraction;
    }
    if (text.substr(std::min(i, text.size()), 4) == "^^^^") {
        flags |= field::kExponent;
        i += 4;
        if (at(i) == '^') {
            flags |= field::kThreeDigitExponent;
            ++i;
        }
    }
    if (!leadingPlus && (at(i) == '-' || at(i) == '+')) {
        flags |= field::kTrailingSign;
        if (at(i) == '+') flags |= field::kPlusSign;
        ++i;
    }

    FieldSpec result;
    result.kind = FieldKind::Numeric;
    result.intPositions = static_cast<std::uint8_t>(positions);
    result.fraction = static_cast<std::uint8_t>(fraction);
    result.flags = flags;
    return {result, i - start};
}

FieldSpec textField(std::uint16_t width) {
    FieldSpec result;
    result.kind = FieldKind::Text;
    result.textWidth = width;
    return result;
}

// Blanks closed by a second backslash after the one at start: their count, if the run is closed.
std::optional<std::size_t> backslashFieldBlanks(std::string_view text, std::size_t start) {
    std::size_t i = start + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '\\') return i - start - 1;
    return std::nullopt;
}

// One scan from the scan position: each character is a field's start, the held "+", an
// escape, or a literal; the scan stops at the first field or at the end of the template.
class TemplateScanner {
public:
    explicit TemplateScanner(TemplateState& state) : state_(state), text_(state.templateText) {}

    TemplateScan run() {
        state_.pending.reset();
        while (state_.remaining > 0 && !step()) {
        }
        return std::move(result_);
    }

private:
    // One character (two for an escape); true when the scan stops.
    bool step() {
        const std::size_t at = state_.position();
        const char ch = text_[at];
        const char next = state_.remaining > 1 ? text_[at + 1] : '\0';
        if (ch == '#') return startNumeric(at);
        if (ch == '!' || ch == '&') return startText(ch == '!' ? 1 : kWholeText, 1);
        if (state_.remaining == 1) {
            literal(ch, 1);
            return endPass();
        }
        if (ch == '+') {
            // A "+" is held back until it is known whether a numeric field follows.
            if (plusHeld_) result_.literal += '+';
            plusHeld_ = true;
            consume(1);
            return false;
        }
        if (ch == '.' && next == '#') return startNumeric(at);
        if (ch == '_') {
            literal(next, 2);
            return state_.remaining == 0 && endPass();
        }
        if (ch == '\\') {
            if (const auto blanks = backslashFieldBlanks(text_, at)) {
                return startText(static_cast<std::uint16_t>(2 + *blanks), 2 + *blanks);
            }
        } else if ((ch == '$' && next == '$') || (ch == '*' && next == '*')) {
            return startNumeric(at);
        }
        literal(ch, 1);
        return false;
    }

    // A held "+" not taken by a numeric field is a literal, written before what follows.
    void releasePlus() {
        if (plusHeld_) result_.literal += '+';
        plusHeld_ = false;
    }
    void literal(char ch, std::size_t length) {
        releasePlus();
        result_.literal += ch;
        consume(length);
    }
    void consume(std::size_t n) { state_.remaining = static_cast<std::uint16_t>(state_.remaining - n); }

    bool startNumeric(std::size_t at) {
        const ScannedField scanned = scanNumericField(text_, at, plusHeld_);
        const FieldSpec& field = scanned.field;
        if (field.intPositions + field.fraction > kMaxFieldPositions) {
            result_.error = error::kIllegalFunctionCall;  // the field stays unscanned
        } else {
            state_.pending = field;
            consume(scanned.length);
        }
        return true;
    }
    bool startText(std::uint16_t width, std::size_t length) {
        releasePlus();
        state_.pending = textField(width);
        consume(length);
        return true;
    }
    // The end of the template: a pass that found no field is refused.
    bool endPass() {
        state_.pending.reset();
        if (state_.fieldInUse == 0) result_.error = error::kIllegalFunctionCall;
        return true;
    }

    TemplateState& state_;
    std::string_view text_;
    TemplateScan result_;
    bool plusHeld_ = false;
};

}  // namespace

TemplateScan scanTemplate(TemplateState& state) { return TemplateScanner(state).run(); }

void advanceTemplate(TemplateState& state, screen::Console& console) {
    const TemplateScan scan = scanTemplate(state);
    console.putText(scan.literal);
    if (scan.error != 0) raiseError(scan.error);
}

FieldText formatField(const DecimalForm& form, const FieldSpec& field) {
    FieldText out;
    const bool negative = form.sign == '-';
    const int width = field.intPositions + field.fraction;
    if (width > kMaxFieldPositions) raiseError(error::kIllegalFunctionCall);
    if (form.isSpecial()) {
        // An infinity or NaN fits no numeric field: the marker, then its print text.
        NumberTextBuffer buffer;
        out.push('%');
        for (char ch : layoutNumberText(form, buffer)) out.push(ch);
        return out;
    }

    // The magnitude rounded half away from zero to an integer; below 0.1 it is zero outright.
    const int point = form.pointPosition();
    const DecimalForm whole = point >= 0 ? roundDigits(form, point) : form;
    const int integerDigits = whole.isZero() ? 0 : std::max(whole.pointPosition(), 0);
    const auto putInteger = [&] {
        for (int i = 0; i < integerDigits; ++i) out.push(i < whole.count ? whole.digits[static_cast<std::size_t>(i)] : '0');
    };

    const int excess = integerDigits + (negative ? 1 : 0) - width;
    if (excess <= 0) {
        // -0.3 in "##" -> "-0"; 7 -> " 7"
        int padding = -excess;
        const bool zeroDigit = integerDigits == 0 && padding >= 1;
        if (zeroDigit) --padding;
        for (; padding > 0; --padding) out.push(' ');
        if (negative) out.push('-');
        if (zeroDigit) out.push('0');
        putInteger();
    } else if (excess <= 4) {
        // -12 in "##" -> "%-12"
        out.push('%');
        if (negative) out.push('-');
        putInteger();
    } else {
        // 999999.5 in "##" -> "% 1E+06": a sign place and one digit, from the unrounded form.
        const DecimalForm leading = roundDigits(form, 1);
        out.push('%');
        out.push(negative ? '-' : ' ');
        out.push(leading.digits[0]);
        detail::putExponent(leading.pointPosition() - 1, [&out](char ch) { out.push(ch); });
    }
    return out;
}

FieldText formatField(arith::Unit& unit, arith::Single value, const FieldSpec& field) {
    return formatField(toDecimalForm(unit, value), field);
}

TextFieldParts layoutTextField(std::string_view text, const FieldSpec& field) {
    if (field.textWidth == kWholeText) return {text, 0};
    const std::size_t width = field.textWidth;
    if (text.size() >= width) return {text.substr(0, width), 0};
    return {text, width - text.size()};
}

}  // namespace rootfind::output
