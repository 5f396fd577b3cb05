/*
 * Checks formatted printing at three levels. formatField turns a number into the text of one
 * field; scanTemplate walks a template, collects literal text and records the next field as
 * pending; the Printer joins the two, taking one field for each item and starting the template
 * again when it runs out. A template set by printFormatted stays active across items ended with a
 * semicolon and is dropped by a new line or an error, so the screen tests depend on how the items
 * before ended.
 */
#include "output/Template.h"

#include <gtest/gtest.h>

#include <string>

#include "../common/Errors.h"
#include "OutputFixture.h"
#include "errors/RunError.h"
#include "output/Printer.h"

namespace rootfind::output {
namespace {

using testing::availableBackends;
using testing::PrinterFixture;
using testing::single;

// Two positions before the point, no fraction, no flags and no text width: the field that "##"
// scans to.
constexpr FieldSpec kTwoDigits{FieldKind::Numeric, 2, 0, 0, 0};

using rootfind::test::errorOf;

// Values round to a whole number, halves away from zero: 2.5 gives 3 and -0.5 gives -1. A negative
// value that rounds to zero keeps its minus, but -0 itself prints as " 0". The minus needs a
// position of its own, so -9.5 becomes -10, three characters in a field of two, and gets the "%"
// mark.
TEST(FormatField, TwoDigitFieldWorkedValues) {
    struct Case {
        float value;
        const char* text;
    };
    // The overflow text stays in plain digits up to six characters, the minus included: 999999 and
    // -99999 are the last to do so. The length is taken after rounding, so 999999.5 becomes
    // 1000000, seven characters, and turns into "% 1E+06".
    const Case cases[] = {
        {1.0F, " 1"},        {-3.0F, "-3"},       {0.0F, " 0"},
        {-0.0F, " 0"},       {0.3F, " 0"},        {0.04F, " 0"},
        {-0.3F, "-0"},       {-0.04F, "-0"},      {0.5F, " 1"},
        {-0.5F, "-1"},       {2.5F, " 3"},        {-2.5F, "-3"},
        {0.49F, " 0"},       {12.7F, "13"},       {9.5F, "10"},
        {-9.5F, "%-10"},     {99.5F, "%100"},     {-12.0F, "%-12"},
        {100.0F, "%100"},    {999999.0F, "%999999"}, {-99999.0F, "%-99999"},
        {999999.5F, "% 1E+06"}, {-99999.5F, "%-1E+05"}, {1e7F, "% 1E+07"},
        {-1e7F, "%-1E+07"},  {-123456.5F, "%-1E+05"}, {3.4028235e38F, "% 3E+38"},
        {0.09F, " 0"},       {-0.09F, "-0"},
    };
    // The loop over the backends stands inside the test, so a failure has to name the backend
    // itself.
    for (arith::Backend backend : availableBackends()) {
        arith::Unit unit(backend);
        for (const Case& c : cases) {
            EXPECT_EQ(formatField(unit, single(c.value), kTwoDigits).view(), c.text) << c.value << " on " << backend;
        }
    }
}

TEST(FormatField, WiderFieldPadsAndOverflowsByTheSameRule) {
    arith::Unit unit(arith::Backend::Software);
    const FieldSpec four{FieldKind::Numeric, 4, 0, 0, 0};
    EXPECT_EQ(formatField(unit, single(7.0F), four).view(), "   7");
    EXPECT_EQ(formatField(unit, single(-0.2F), four).view(), "  -0");
    EXPECT_EQ(formatField(unit, single(-999.0F), four).view(), "-999");
    // Eight characters are four more than the field has, and still plain digits; the nine of the
    // next value switch to the exponent.
    EXPECT_EQ(formatField(unit, single(12345678.0F), four).view(), "%12345678");
    EXPECT_EQ(formatField(unit, single(123456789.0F), four).view(), "% 1E+08");

    const FieldSpec widest{FieldKind::Numeric, 24, 0, 0, 0};
    EXPECT_EQ(formatField(unit, single(-3.4028235e38F), widest).view(), "%-3E+38");
    // The 16 digits 1000000025377643 are filled up with 11 zeros. With the minus that makes 28
    // characters, again four more than the width of 24, while the 39 digits of the value before
    // are too many.
    EXPECT_EQ(formatField(unit, single(-1e26F), widest).view(), "%-100000002537764300000000000");
    const FieldSpec tooWide{FieldKind::Numeric, 24, 1, 0, 0};
    // 24 positions and one in the fraction make 25, one over the limit, which raises an error
    // instead of giving an overflow text.
    EXPECT_EQ(errorOf([&] { formatField(unit, single(1.0F), tooWide); }), error::kIllegalFunctionCall);
}

class PrintFormatted : public ::testing::TestWithParam<arith::Backend> {
protected:
    // Built anew for each test and backend, so every test starts with a clear screen and no active
    // template.
    PrinterFixture f{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Backends, PrintFormatted, ::testing::ValuesIn(availableBackends()),
                         testing::backendTestName);

TEST_P(PrintFormatted, EquationLines) {
    struct Case {
        float a;
        float b;
        float c;
        const char* line;
    };
    // An overflowing field pushes the rest of the line to the right, as "%-12" and "%100" do; no
    // literal text is lost. In the fourth case 0.5, 2.5 and -0.5 round to 1, 3 and -1.
    const Case cases[] = {
        {1.0F, -3.0F, 2.0F, " 1x^2 + -3x +  2 = 0"},
        {2.0F, 5.0F, -3.0F, " 2x^2 +  5x + -3 = 0"},
        {12.0F, -7.0F, 0.0F, "12x^2 + -7x +  0 = 0"},
        {0.5F, 2.5F, -0.5F, " 1x^2 +  3x + -1 = 0"},
        {-12.0F, 100.0F, 0.3F, "%-12x^2 + %100x +  0 = 0"},
        {1e7F, 1.0F, 1.0F, "% 1E+07x^2 +  1x +  1 = 0"},
    };
    for (const Case& c : cases) {
        PrinterFixture p{GetParam()};
        p.console.setCursor(8, 21);
        // Sets the template only; its text appears as the items arrive. The single caret in "x^2"
        // is literal, as an exponent mark takes at least four.
        p.printer.printFormatted("##x^2 + ##x + ## = 0");
        p.printer.printNumber(single(c.a), PrintEnd::Semicolon);
        p.printer.printNumber(single(c.b), PrintEnd::Semicolon);
        p.printer.printNumber(single(c.c), PrintEnd::NewLine);
        const std::string line = c.line;
        // The cursor started at column 21, so 20 untouched cells come before the line.
        EXPECT_EQ(p.rowText(8), std::string(20, ' ') + line) << c.line;
        EXPECT_EQ(p.console.cursorRow(), 9);
        EXPECT_EQ(p.console.cursorColumn(), 1);
        EXPECT_FALSE(p.printer.templateState().active);
    }
}

TEST_P(PrintFormatted, TextAfterAFieldIsWrittenWithTheItemBeforeIt) {
    f.printer.printFormatted("##x^2 + ##x + ## = 0");
    f.printer.printNumber(single(1.0F), PrintEnd::Semicolon);
    EXPECT_EQ(f.rowText(1), " 1x^2 +");
    EXPECT_EQ(f.console.cursorColumn(), 9);  // " 1x^2 + " stands before the next field
    f.printer.printNumber(single(2.0F), PrintEnd::Semicolon);
    f.printer.printNumber(single(3.0F), PrintEnd::Semicolon);
    EXPECT_EQ(f.rowText(1), " 1x^2 +  2x +  3 = 0");
    // The template is used up, but the semicolon keeps the statement open, so a further item would
    // start it again.
    EXPECT_TRUE(f.printer.templateState().active);
}

TEST_P(PrintFormatted, MoreItemsThanFieldsStartTheTemplateAgain) {
    f.printer.printFormatted("<#>");
    // The closing ">" is written with its item, while the "<" of the next round waits until
    // another item comes.
    for (float v : {1.0F, 2.0F}) f.printer.printNumber(single(v), PrintEnd::Semicolon);
    f.printer.printNumber(single(3.0F), PrintEnd::NewLine);
    EXPECT_EQ(f.rowText(1), "<1><2><3>");
}

TEST_P(PrintFormatted, FewerItemsLeaveTheRestOfTheTemplateUnwritten) {
    f.printer.printFormatted("a#b#c");
    f.printer.printNumber(single(1.0F), PrintEnd::NewLine);
    // Text up to the next field goes out with the item, so "b" is there; "c" stands behind a field
    // that never got one.
    EXPECT_EQ(f.rowText(1), "a1b");
    // The next statement prints plainly.
    f.printer.printNumber(single(4.0F), PrintEnd::NewLine);
    // The new line ended the template, so 4 has its usual sign position and is not put into a
    // field.
    EXPECT_EQ(f.rowText(2), " 4");
}

TEST_P(PrintFormatted, TextFieldsAreLeftAlignedCutOrPadded) {
    // "!" takes one character, "&" the whole text, and the backslash pair its full width, both
    // backslashes counted: with two blanks between them, four positions.
    f.printer.printFormatted("[!][&][\\  \\]");
    f.printer.printText("xyz", PrintEnd::Semicolon);
    f.printer.printText("hello", PrintEnd::Semicolon);
    f.printer.printText("ab", PrintEnd::Semicolon);
    // Nothing of a fourth bracket shows yet, since the template starts again only with the next
    // item.
    EXPECT_EQ(f.rowText(1), "[x][hello][ab  ]");
    f.printer.printText("", PrintEnd::Semicolon);
    f.printer.printText("", PrintEnd::Semicolon);
    f.printer.printText("abcdef", PrintEnd::NewLine);
    // An empty text is padded to one blank by "!" and leaves nothing in "&"; "abcdef" is cut to
    // four characters.
    EXPECT_EQ(f.rowText(1), "[x][hello][ab  ][ ][][abcd]");
}

// The literal text goes to the screen before the field is checked against the item, so it stays
// there when the item is refused. In "ab+##" the plus belongs to the field and is not written, but
// in "a+" no field follows, so it is literal.
TEST_P(PrintFormatted, FailuresLeaveTheLiteralTextBeforeThem) {
    struct Case {
        const char* templateText;
        PrintItem::Kind item;
        int error;
        const char* screen;
    };
    // 25 positions, one more than a field may have.
    const std::string tooWide = "xy" + std::string(25, '#');
    const Case cases[] = {
        {"", PrintItem::Kind::Number, error::kIllegalFunctionCall, ""},
        {"abc", PrintItem::Kind::Number, error::kIllegalFunctionCall, "abc"},
        {"a+", PrintItem::Kind::Number, error::kIllegalFunctionCall, "a+"},
        {"_#", PrintItem::Kind::Number, error::kIllegalFunctionCall, "#"},
        {"x\\ y", PrintItem::Kind::Text, error::kIllegalFunctionCall, "x\\ y"},
        {tooWide.c_str(), PrintItem::Kind::Number, error::kIllegalFunctionCall, "xy"},
        {"xy+**$##########.##########^^^^", PrintItem::Kind::Number, error::kIllegalFunctionCall, "xy"},
        {"ab!", PrintItem::Kind::Number, error::kTypeMismatch, "ab"},
        {"ab+##", PrintItem::Kind::Text, error::kTypeMismatch, "ab"},
    };
    for (const Case& c : cases) {
        PrinterFixture p{GetParam()};
        p.printer.printFormatted(c.templateText);
        const int code = errorOf([&] {
            if (c.item == PrintItem::Kind::Number) {
                p.printer.printNumber(single(1.0F), PrintEnd::NewLine);
            } else {
                p.printer.printText("t", PrintEnd::NewLine);
            }
        });
        EXPECT_EQ(code, c.error) << c.templateText;
        EXPECT_EQ(p.rowText(1), c.screen) << c.templateText;
        // The items ask for a new line, but the error comes first and the cursor stays on row 1.
        EXPECT_EQ(p.console.cursorRow(), 1) << "no line end after the error: " << c.templateText;
        // The failed template is dropped too, so it cannot affect the next statement.
        EXPECT_FALSE(p.printer.templateState().active) << c.templateText;
    }
}

TEST_P(PrintFormatted, FieldOfTwentyFourPositionsIsAccepted) {
    f.printer.printFormatted(std::string(24, '#'));
    f.printer.printNumber(single(5.0F), PrintEnd::NewLine);
    EXPECT_EQ(f.rowText(1), std::string(23, ' ') + "5");

    // The held-back "+" and the point count as positions too.
    for (const char* templateText : {"+#######################", "+**$#########.##########"}) {
        f.printer.printFormatted(templateText);
        EXPECT_EQ(errorOf([&] { f.printer.printNumber(single(5.0F), PrintEnd::NewLine); }), 0) << templateText;
    }
}

// scanTemplate on its own: the literal text it finds, the field it records and where it stops.
TEST(ScanTemplate, RecognisesEveryFieldKind) {
    // Each case gives the literal text before the field, the field as recorded, and the number of
    // characters used up, which shows what the scan left for the next one.
    struct Case {
        const char* templateText;
        const char* written;
        FieldSpec field;
        std::size_t position;  // after the field
    };
    using field::kAsteriskFill, field::kCommas, field::kExponent, field::kFloatingDollar,
        field::kPlusSign, field::kThreeDigitExponent, field::kTrailingSign;
    // The fraction count includes the point, so ".##" has fraction 3 and "##." has fraction 1. A
    // leading sign, "$$", "**" and commas add to the positions; a trailing sign and the carets set
    // only flags.
    constexpr auto numeric = [](int positions, int fraction, int flags) {
        return FieldSpec{FieldKind::Numeric, static_cast<std::uint8_t>(positions),
                         static_cast<std::uint8_t>(fraction), static_cast<std::uint8_t>(flags), 0};
    };
    constexpr auto text = [](int width) {
        return FieldSpec{FieldKind::Text, 0, 0, 0, static_cast<std::uint16_t>(width)};
    };
    const Case cases[] = {
        {"##x^2 + ##x + ## = 0", "", numeric(2, 0, 0), 2},
        {"x#", "x", numeric(1, 0, 0), 2},
        {"ab+##x", "ab", numeric(3, 0, kPlusSign), 5},  // the held "+" is the field's sign
        {"a+ b#", "a+ b", numeric(1, 0, 0), 5},
        {"++#", "+", numeric(2, 0, kPlusSign), 3},
        {"+!", "+", text(1), 2},                        // before a text field it is literal
        {"&x", "", text(kWholeText), 1},
        {"\\  \\", "", text(4), 4},
        {"\\\\", "", text(2), 2},
        {"\\ a\\#", "\\ a\\", numeric(1, 0, 0), 5},    // not closed by blanks: literal
        {"x.##", "x", numeric(0, 3, 0), 4},
        {"#,##.##", "", numeric(4, 3, kCommas), 7},
        {"##.", "", numeric(2, 1, 0), 3},
        {"##..", "", numeric(2, 1, 0), 3},
        {"a$b$$#", "a$b", numeric(3, 0, kFloatingDollar), 6},
        {"**#", "", numeric(3, 0, kAsteriskFill), 3},
        {"**$#", "", numeric(4, 0, kAsteriskFill | kFloatingDollar), 4},
        {"##^^^^", "", numeric(2, 0, kExponent), 6},
        {"##^^^^^", "", numeric(2, 0, kExponent | kThreeDigitExponent), 7},
        {"##^^^x", "", numeric(2, 0, 0), 2},             // three carets are literals
        {"##-", "", numeric(2, 0, kTrailingSign), 3},
        {"##+x", "", numeric(2, 0, kTrailingSign | kPlusSign), 3},
        {"+##-", "", numeric(3, 0, kPlusSign), 3},       // a leading sign takes no trailing one
        {"_#x#", "#x", numeric(1, 0, 0), 4},
        {"x+_+#", "x++", numeric(1, 0, 0), 5},
        {"$x*#", "$x*", numeric(1, 0, 0), 4},
    };
    for (const Case& c : cases) {
        TemplateState state;
        state.templateText = c.templateText;
        // The scan works by the number of characters left, so setting it to the whole length puts
        // it at the start.
        state.remaining = static_cast<std::uint16_t>(state.templateText.size());
        const TemplateScan scan = scanTemplate(state);
        EXPECT_EQ(scan.literal, c.written) << c.templateText;
        EXPECT_EQ(scan.error, 0) << c.templateText;
        // Stops the test here, because the next check reads the pending field.
        ASSERT_TRUE(state.pending.has_value()) << c.templateText;
        EXPECT_EQ(*state.pending, c.field) << c.templateText;
        EXPECT_EQ(state.position(), c.position) << c.templateText;
    }
}

TEST(ScanTemplate, TheLastCharacterEndsThePassAsALiteral) {
    struct Case {
        const char* rest;
        const char* written;
    };
    // Scanned after a field was found: nothing is raised.
    const Case cases[] = {{" = 0", " = 0"}, {"+", "+"}, {" +x", " +x"}, {"_", "_"}, {"\\", "\\"}, {"", ""}};
    for (const Case& c : cases) {
        TemplateState state;
        state.templateText = c.rest;
        state.remaining = static_cast<std::uint16_t>(state.templateText.size());
        // Marks that this pass has already used a field. Without it, reaching the end with no
        // field pending is an error, as "x = y" shows in the next test.
        state.fieldInUse = field::kFound;
        const TemplateScan scan = scanTemplate(state);
        EXPECT_EQ(scan.literal, c.written) << c.rest;
        EXPECT_EQ(scan.error, 0) << c.rest;
        EXPECT_FALSE(state.pending.has_value()) << c.rest;
        // The whole rest is used up, even when it ends in a character that could have opened a
        // field or an escape.
        EXPECT_EQ(state.remaining, 0) << c.rest;
    }
}

// The two refusals of a scan: the text before them is found, and written before the error.
TEST(ScanTemplate, ARefusedScanKeepsTheTextBeforeItAndStopsAtTheField) {
    struct Case {
        std::string templateText;
        // Zero for a pass that has found no field yet. A field that is too wide is refused with
        // either value.
        std::uint8_t fieldInUse;
        std::string written;
        std::size_t position;  // where the scan stopped
    };
    // In the last case the plus is consumed, so the scan stops at position 2, but it is left out
    // of the literal text because it was held for the field.
    const Case cases[] = {
        {"x = y", 0, "x = y", 5},  // a pass without any field
        {"_#+", 0, "#+", 3},
        {"ab" + std::string(25, '#'), 0, "ab", 2},  // 25 positions: the field is not consumed
        {"a+" + std::string(24, '#') + "x", field::kFound, "a", 2},  // the held "+" is the 25th
    };
    for (const Case& c : cases) {
        TemplateState state;
        state.templateText = c.templateText;
        state.remaining = static_cast<std::uint16_t>(state.templateText.size());
        state.fieldInUse = c.fieldInUse;
        const TemplateScan scan = scanTemplate(state);
        EXPECT_EQ(scan.literal, c.written) << c.templateText;
        EXPECT_EQ(scan.error, error::kIllegalFunctionCall) << c.templateText;
        EXPECT_FALSE(state.pending.has_value()) << c.templateText;
        EXPECT_EQ(state.position(), c.position) << c.templateText;

        PrinterFixture p;
        // Puts the scan back to the start, so that advanceTemplate meets the same refusal.
        state.remaining = static_cast<std::uint16_t>(state.templateText.size());
        // scanTemplate only reports the error; advanceTemplate writes the literal text to the
        // console and then raises it, which is why the row below still shows that text.
        EXPECT_EQ(errorOf([&] { advanceTemplate(state, p.console); }), error::kIllegalFunctionCall);
        EXPECT_EQ(p.rowText(1), c.written) << c.templateText;
    }
}

}  // namespace
}  // namespace rootfind::output
