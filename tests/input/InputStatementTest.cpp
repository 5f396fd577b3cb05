// The input statement: typed lines and the values or rejections they give, the rows a
// rejection leaves, the texts, and the line ends with redirected output.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <string>

#include "../common/Hex.h"
#include "input/InputStatement.h"
#include "InputFixture.h"

namespace rootfind::input {
namespace {

using testing::InputFixture;
using testing::kEnter;

// Runs the input statement from typed line to assigned value on the in-memory host. Keys or input
// bytes are queued first, because inputBegin works through the whole dialogue in one call: prompt,
// line entry, checking and any repeat after a rejection. A line meant to fail is therefore
// followed in the queue by one that passes, except where a break or the end of input is under
// test. After inputBegin the assign calls hand out the items in list order and inputEnd closes the
// statement. Results are read from the assigned variables, the screen rows, the cursor, the
// redirected output and the keys left in the queue.
constexpr std::array<std::uint8_t, 4> kSingleItem = {2, 0, 1, 4};  // the solver's coefficient list
// In these lists the first byte is one more than the number of items (2 for one item, 4 for
// three), the third holds the flags and the item types start at the fourth: 2 integer, 3 text, 4
// single, 8 double, 20 long.
constexpr std::array<std::uint8_t, 4> kTextItem = {2, 0, 1, 3};    // the solver's answer list

// What the statement made of a typed line: the value, or the message that rejected it.
struct Outcome {
    // True when the first line passed, so the spare line behind it was left unread.
    bool accepted = false;
    std::string message;  // the row before "Redo from start": "" for a plain rejection
    // After a rejection this is the spare line's 0, not anything from the rejected line.
    arith::Single value{};
    // After a rejection this is the spare line's "z".
    std::string text;
};

// Types the line at row 10 with a prompt "P"; a rejected line is followed by "0" (or "z").
struct StatementFixture {
    InputFixture f;
    // Must stay declared after f: members are initialized in declaration order, and this one is
    // built from f.rt.
    InputStatement statement{f.rt};

    // Call it once per fixture. After an accepted line the spare character and its Enter are still
    // queued, and a second call would read them as its own first line.
    Outcome enter(const std::string& typed, ItemList items) {
        f.at(10, 1);
        f.host.typeText(typed);
        f.host.typeKey(kEnter);
        // The spare line has to suit the first item's type, since "z" is no number and would be
        // rejected again.
        f.host.typeText(items.itemType(0) == ItemType::Text ? "z" : "0");
        f.host.typeKey(kEnter);
        statement.inputBegin("P", items);
        Outcome outcome;
        // The two keys are the spare character and its Enter. A rejection makes the statement read
        // them, which leaves 0.
        outcome.accepted = f.host.keysLeft() == 2;
        // The typed line is on row 10 and row 11 stays empty, so row 12 holds either the message
        // or, for a plain rejection, "Redo from start" itself.
        if (!outcome.accepted) {
            // Row 10 scrolled away if the rejection ran past the window's bottom; it does not here.
            outcome.message = f.rowTrimmed(12) == "Redo from start" ? "" : f.rowTrimmed(12);
        }
        // The assign call must match the item's type. It runs for rejected lines too and then
        // delivers the spare line's value.
        if (items.itemType(0) == ItemType::Text) {
            lifetime::Text answer;
            statement.assignText(answer);
            outcome.text = std::string(answer.view());
        } else {
            statement.assignSingle(outcome.value);
        }
        statement.inputEnd();
        return outcome;
    }
};

// Malformed text gets a plain rejection, while a number that can be read but does not fit names
// its error first: "12abc" just asks again, "1E39" shows "Overflow" and "40000%" shows "Type
// mismatch".
TEST(InputStatement, TypedNumbersAndTheirValuesOrRejections) {
    struct Case {
        const char* typed;
        std::optional<float> value;  // nullopt: rejected with `message`
        const char* message = "";
    };
    // Blanks inside a decimal number are skipped, so "1 2" is 12, but "& H1F" and "&HFF %" are
    // rejected. Hexadecimal digits that fit 16 bits are read as a signed 16-bit pattern: "&HFFFF"
    // is -1, "&HFFFF&" is 65535 and "&H10000" is 65536. Ties round to the even neighbour: 16777217
    // lies midway between 16777216 and 16777218 and becomes 16777216, while 16777219 becomes
    // 16777220.
    const Case cases[] = {
        {"", 0.0F},
        {"  -1.5e2  ", -150.0F},
        {"1 2", 12.0F},
        {"- 5", -5.0F},
        {"1e", 1.0F},
        {"1E-", 1.0F},
        {".", 0.0F},
        {"..", 0.0F},
        {"...", std::nullopt},
        {"12abc", std::nullopt},
        {"1,2", std::nullopt},
        {"1.2.3", std::nullopt},
        {"5!!", std::nullopt},
        {"$5", std::nullopt},
        {"1E39", std::nullopt, "Overflow"},
        {"-1E39", std::nullopt, "Overflow"},
        {"1E400", std::nullopt, "Overflow"},
        {"1E-50", 0.0F},
        {"3.4028235E38", 3.4028235E38F},
        {"-3.4028235E38", -3.4028235E38F},
        {"3.4028236E38", std::nullopt, "Overflow"},  // beyond FLT_MAX and half an ulp
        {"1000000000000000000E32767", std::nullopt, "Overflow"},
        {"0.0000000000000000001E-32767", 0.0F},
        {"1E308", std::nullopt, "Overflow"},
        {"40000%", std::nullopt, "Type mismatch"},
        {"1.5%", std::nullopt, "Type mismatch"},
        {"3000000000&", std::nullopt, "Type mismatch"},
        {"-&H10", std::nullopt, "Type mismatch"},
        {"1E400%", std::nullopt, "Type mismatch"},
        {"100%", 100.0F},
        {"-32768%", -32768.0F},
        {"5 %", 5.0F},
        {"3E9#", 3E9F},
        {"2147483647&", 2147483647.0F},
        {"-2147483648&", -2147483648.0F},
        {"&HFF", 255.0F},
        {"&hff", 255.0F},
        {"&HFFFF", -1.0F},
        {"&H8000", -32768.0F},
        {"&HFFFF&", 65535.0F},
        {"&H10000", 65536.0F},
        {"&HFFFFFFFF", -1.0F},
        {"&HFFFFFFFF&", std::nullopt, "Type mismatch"},
        {"&H-10", -16.0F},
        {"&O17", 15.0F},
        {"&17", 15.0F},
        {"&H", 0.0F},
        {"&", 0.0F},
        {"& H1F", std::nullopt},
        {"&19", std::nullopt},
        {"&HFF %", std::nullopt},
        {"&H7FFF%", 32767.0F},
        {"&H10000%", std::nullopt, "Type mismatch"},
        {"123456789012345678901234567890", 1.2345679E29F},
        {"0.1", 0.1F},
        {"1.5D+3", 1500.0F},
        {"2.5d-1", 0.25F},
        {"+7", 7.0F},
        {"1e-40", 1E-40F},
        {"1e-45", 0.0F},  // below 2^-149 a Single is +0, however close
        {"1.17549435E-38", 1.17549435E-38F},
        {"16777217", 16777216.0F},
        {"16777219", 16777220.0F},
    };
    for (const Case& c : cases) {
        // A new fixture for each case gives an empty key queue and a clean screen, on which the
        // row numbers in enter depend.
        StatementFixture s;
        const Outcome outcome = s.enter(c.typed, ItemList(kSingleItem));
        EXPECT_EQ(outcome.accepted, c.value.has_value()) << "«" << c.typed << "»";
        if (c.value) {
            EXPECT_EQ(test::hexText(outcome.value), test::hexText(arith::Single::fromFloat(*c.value))) << "«" << c.typed << "»";
        } else {
            // Rows without a message expect "", which enter reports when "Redo from start"
            // directly follows the empty row.
            EXPECT_EQ(outcome.message, c.message) << "«" << c.typed << "»";
            EXPECT_EQ(outcome.value.bits, 0U) << "«" << c.typed << "» the retry's 0";
        }
    }
}

// Compares the bits because -0 and +0 are equal as floating-point values; a kept sign would show
// as a set top bit.
TEST(InputStatement, TheSignOfZeroIsDropped) {
    StatementFixture s;
    EXPECT_EQ(s.enter("-0", ItemList(kSingleItem)).value.bits, 0U);
    StatementFixture t;
    EXPECT_EQ(t.enter("-0.0E5", ItemList(kSingleItem)).value.bits, 0U);
}

// Both lines begin with the same 18 digits, 123456789012345678; the first one goes on with 9s,
// which must not carry into the value.
TEST(InputStatement, DigitsAfterTheEighteenthDoNotChangeTheValue) {
    StatementFixture a;
    StatementFixture b;
    EXPECT_EQ(a.enter("1.23456789012345678999999", ItemList(kSingleItem)).value,
              b.enter("1.23456789012345678", ItemList(kSingleItem)).value);
}

TEST(InputStatement, TypedAnswers) {
    struct Case {
        const char* typed;
        std::optional<std::string> text;
    };
    // Outer blanks are dropped unless quotes enclose them, and a comma outside quotes starts
    // another item, which a one-item list rejects. The closing quote may be missing, but after it
    // nothing except blanks may follow. A quote that is not the first character is ordinary text,
    // as in a"b.
    const Case cases[] = {
        {" n ", "n"},
        {"\"a, b\"", "a, b"},
        {"a,b", std::nullopt},
        {"\"ab", "ab"},
        {"\"ab\" x", std::nullopt},
        {"\" n\"", " n"},
        {"\"ab\"  ", "ab"},
        {"", ""},
        {"    ", ""},
        {"a\"b", "a\"b"},
        {"a,", std::nullopt},
        {"\xa4", "\xa4"},
    };
    for (const Case& c : cases) {
        StatementFixture s;
        const Outcome outcome = s.enter(c.typed, ItemList(kTextItem));
        EXPECT_EQ(outcome.accepted, c.text.has_value()) << "«" << c.typed << "»";
        // A rejected line is replaced by the spare "z", so that is the text to expect.
        EXPECT_EQ(outcome.text, c.text.value_or("z")) << "«" << c.typed << "»";
    }
}

// Enter ends row 10, a second line end leaves row 11 empty, and the prompt returns below the redo
// line. Accepting "P0" on row 13 puts the cursor at the start of row 14.
TEST(InputStatement, ARejectedLineLeavesAnEmptyRowRedoAndThePromptBelow) {
    StatementFixture s;
    s.enter("12abc", ItemList(kSingleItem));
    EXPECT_EQ(s.f.rowTrimmed(10), "P12abc");
    EXPECT_EQ(s.f.rowTrimmed(11), "");
    EXPECT_EQ(s.f.rowTrimmed(12), "Redo from start");
    EXPECT_EQ(s.f.rowTrimmed(13), "P0");
    EXPECT_EQ(s.f.cursor(), std::make_pair(14U, 1U));
}

TEST(InputStatement, AnErrorShowsItsMessageOnItsOwnRowBeforeRedo) {
    StatementFixture s;
    s.enter("1E39", ItemList(kSingleItem));
    EXPECT_EQ(s.f.rowTrimmed(10), "P1E39");
    EXPECT_EQ(s.f.rowTrimmed(11), "");
    EXPECT_EQ(s.f.rowTrimmed(12), "Overflow");
    EXPECT_EQ(s.f.rowTrimmed(13), "Redo from start");
    EXPECT_EQ(s.f.rowTrimmed(14), "P0");
}

// Row 25 does not scroll with the rows above it, so "Q a,b" stays there. Four line ends each move
// rows 1 to 24 up by one: after the typed line, after the empty row, after the redo line and after
// the accepted answer. The marker thus goes from row 24 to row 20, with the empty row, the redo
// line and "Q n" on rows 21 to 23.
TEST(InputStatement, ARejectedAnswerOnRow25ScrollsTheWindow) {
    StatementFixture s;
    s.f.at(24, 1);
    s.f.rt.console.putText("marker");
    s.f.at(25, 1);
    s.f.host.typeText("a,b");
    s.f.host.typeKey(kEnter);
    s.f.host.typeText("n");
    s.f.host.typeKey(kEnter);
    s.statement.inputBegin("Q ", ItemList(kTextItem));
    EXPECT_EQ(s.f.rowTrimmed(25), "Q a,b");
    EXPECT_EQ(s.f.rowTrimmed(20), "marker");
    EXPECT_EQ(s.f.rowTrimmed(21), "");
    EXPECT_EQ(s.f.rowTrimmed(22), "Redo from start");
    EXPECT_EQ(s.f.rowTrimmed(23), "Q n");
    EXPECT_EQ(s.f.cursor(), std::make_pair(24U, 1U));
}

TEST(InputStatement, PromptAndQuestionMarkAndKeepLine) {
    constexpr std::array<std::uint8_t, 4> kAsk = {2, 0, 0, 4};
    // With the keep-line flag Enter does not move to a new row: "= 6" fills columns 1 to 3 and the
    // cursor stays at column 4 of row 4.
    constexpr std::array<std::uint8_t, 4> kKeep = {2, 0, inputFlag::kNoQuestionMark | inputFlag::kKeepLine, 4};
    StatementFixture s;
    s.f.at(3, 1);
    s.f.host.typeText("5");
    s.f.host.typeKey(kEnter);
    // Flags of 0 make the statement put "? " after the prompt.
    s.statement.inputBegin("Value", ItemList(kAsk));
    EXPECT_EQ(s.f.rowTrimmed(3), "Value? 5");
    EXPECT_EQ(s.f.cursor(), std::make_pair(4U, 1U));

    s.f.host.typeText("6");
    s.f.host.typeKey(kEnter);
    s.statement.inputBegin("= ", ItemList(kKeep));
    EXPECT_EQ(s.f.rowTrimmed(4), "= 6");
    EXPECT_EQ(s.f.cursor(), std::make_pair(4U, 4U));
}

TEST(InputStatement, SeveralItemsAreCheckedTogetherAndAssignedInOrder) {
    constexpr std::array<std::uint8_t, 6> kList = {4, 0, 1, 4, 3, 4};
    StatementFixture s;
    // Blanks around an item are dropped, and the comma inside the quotes does not separate, so
    // this line has three items and not four.
    s.f.host.typeText("1, \"x,y\" , 3 ");
    s.f.host.typeKey(kEnter);
    s.statement.inputBegin("", ItemList(kList));
    arith::Single a;
    arith::Single c;
    lifetime::Text b;
    // The calls follow the list's types 4, 3, 4; each takes the next item.
    s.statement.assignSingle(a);
    s.statement.assignText(b);
    s.statement.assignSingle(c);
    s.statement.inputEnd();
    EXPECT_EQ(a, arith::Single::fromFloat(1.0F));
    EXPECT_EQ(b.view(), "x,y");
    EXPECT_EQ(c, arith::Single::fromFloat(3.0F));

    struct Case {
        const char* typed;
    };
    // The number of items must match exactly: two are too few, and a trailing comma counts as a
    // fourth, empty item. ",,,," is not needed to show this, as ",,," already makes four.
    for (const Case& bad : {Case{"1,x"}, Case{"1,x,3,4"}, Case{"1,x,3,"}, Case{",,,"}}) {
        StatementFixture t;
        t.f.host.typeText(bad.typed);
        t.f.host.typeKey(kEnter);
        t.f.host.typeText("0,z,0");
        t.f.host.typeKey(kEnter);
        t.statement.inputBegin("", ItemList(kList));
        // No keys left means the bad line was rejected as a whole and the second line was read.
        EXPECT_EQ(t.f.host.keysLeft(), 0U) << bad.typed;
    }
}

TEST(InputStatement, OtherItemKindsRoundToTheirIntegerOrKeepTheDouble) {
    constexpr std::array<std::uint8_t, 6> kList = {4, 0, 1, 2, 20, 8};
    StatementFixture s;
    // Rejected by its second item, since a Long ends at -2147483648, although the first item alone
    // would pass.
    s.f.host.typeText("2.5, -3.5E9, 0.1");
    s.f.host.typeKey(kEnter);
    // Rejected by its first item: 40000 is above 32767, the largest Integer.
    s.f.host.typeText("40000.4, 2.5, 1");
    s.f.host.typeKey(kEnter);
    // Passes because rounding comes before the range check: 32767.4 becomes 32767. Likewise 3.5
    // becomes 4.
    s.f.host.typeText("32767.4, 3.5, 1");
    s.f.host.typeKey(kEnter);
    s.statement.inputBegin("", ItemList(kList));
    std::int16_t i = 0;
    std::int32_t l = 0;
    std::uint64_t d = 0;
    s.statement.assignInteger(i);
    s.statement.assignLong(l);
    s.statement.assignDouble(d);
    EXPECT_EQ(i, 32767);
    EXPECT_EQ(l, 4);
    EXPECT_EQ(d, std::bit_cast<std::uint64_t>(1.0));
    EXPECT_EQ(s.f.rowTrimmed(3), "Overflow") << "-3.5E9 does not fit a Long";
}

TEST(InputStatement, OutOfStringSpaceIsAskedAgainAndARejectedLineKeepsNoText) {
    constexpr std::array<std::uint8_t, 5> kList = {3, 0, 1, 3, 4};
    StatementFixture s;
    // A text costs its length plus 2 here, so "abcdefgh" needs 10 of the 9 bytes, while "abc"
    // needs 5.
    s.f.rt.texts.setCapacity(9);
    s.f.at(1, 1);
    s.f.host.typeText("abcdefgh,1");  // 8 bytes cost 10
    s.f.host.typeKey(kEnter);
    s.f.host.typeText("abc,1E39");  // the text is made, then the number fails
    s.f.host.typeKey(kEnter);
    // This line also proves the release: had the rejected line kept its 5 bytes, another 5 would
    // exceed the capacity of 9.
    s.f.host.typeText("abc,1");
    s.f.host.typeKey(kEnter);
    s.statement.inputBegin("", ItemList(kList));
    EXPECT_EQ(s.f.rowTrimmed(3), "Out of string space");
    EXPECT_EQ(s.f.rowTrimmed(4), "Redo from start");
    EXPECT_EQ(s.f.rowTrimmed(7), "Overflow");
    EXPECT_EQ(s.f.rt.texts.used(), 5U) << "only the accepted line's text";
    // Costs 4 bytes, which with the 5 already in use fills the store exactly.
    lifetime::Text answer(s.f.rt.texts, std::string_view("xy"));
    s.statement.assignText(answer);
    EXPECT_EQ(answer.view(), "abc");
    // Still 5 before inputEnd: the 4 bytes of "xy" are gone and "abc" is charged once, not once
    // for the statement and once for the variable.
    EXPECT_EQ(s.f.rt.texts.used(), 5U) << "the variable's previous text is released";
    s.statement.inputEnd();
}

TEST(InputStatement, BreakAndTheEndOfInputAreNotRetried) {
    StatementFixture s;
    s.f.host.typeKey(testing::kCtrlC);
    EXPECT_THROW(s.statement.inputBegin("P", ItemList(kSingleItem)), lifetime::ProgramExit);

    StatementFixture t;
    t.f.redirect(true, false);
    // Asking again after the end of input could not succeed, so that error has to leave
    // inputBegin, unlike the overflow before it.
    t.f.host.feedStandardInput("1E39\n");  // retried once (overflow), then the input has ended
    try {
        t.statement.inputBegin("P", ItemList(kSingleItem));
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, error::kInputPastEndOfFile);
    }
}

// The prompt, the messages and the redo line go to the redirected output and not to the screen,
// which shows just the typed characters. Each Enter moves the screen cursor too, so "1E39" and "4"
// are on adjacent rows 5 and 6.
TEST(InputStatement, RedirectedOutputGetsTheLineAndTheLineEndGoesToBoth) {
    StatementFixture s;
    s.f.redirect(false, true);
    s.f.at(5, 1);
    s.f.host.typeText("1E39");
    s.f.host.typeKey(kEnter);
    s.f.host.typeText("4");
    s.f.host.typeKey(kEnter);
    s.statement.inputBegin("a = ", ItemList(kSingleItem));
    EXPECT_EQ(s.f.host.standardOutputText(), "a = 1E39\r\n\r\nOverflow\r\nRedo from start\r\na = 4\r\n");
    EXPECT_EQ(s.f.rowTrimmed(5), "1E39");
    EXPECT_EQ(s.f.rowTrimmed(6), "4");
    EXPECT_EQ(s.f.cursor(), std::make_pair(7U, 1U));
}

TEST(InputStatement, RedirectedInputWithHostLineEnds) {
    StatementFixture s;
    s.f.redirect(true, true);
    // A bare line feed ends a line as Enter does, while the echoed line end is written as carriage
    // return and line feed.
    s.f.host.feedStandardInput("1\n-3\n2\nn\n");
    std::array<arith::Single, 3> values{};
    for (arith::Single& v : values) {
        s.statement.inputBegin("= ", ItemList(kSingleItem));
        s.statement.assignSingle(v);
        s.statement.inputEnd();
    }
    s.statement.inputBegin("? ", ItemList(kTextItem));
    lifetime::Text answer;
    s.statement.assignText(answer);
    EXPECT_EQ(values[1], arith::Single::fromFloat(-3.0F));
    EXPECT_EQ(answer.view(), "n");
    EXPECT_EQ(s.f.host.standardOutputText(), "= 1\r\n= -3\r\n= 2\r\n? n\r\n");
}

}  // namespace
}  // namespace rootfind::input
