// upperCase and compareText: the bytes they give and the TempTexts they release.

#include <gtest/gtest.h>

#include <compare>
#include <string>

#include "input/TextOperations.h"

namespace rootfind::input {
namespace {

using lifetime::Text;
using lifetime::TextStore;

TEST(UpperCase, OnlyAsciiLowerCaseLettersChange) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The third case holds the neighbours of the range: ` comes just before a, and { just after z.
    // Bytes from 80h up stay as they are, whatever letter a code page shows for them.
    const Case cases[] = {
        {"n", "N"}, {"yes, No!", "YES, NO!"}, {"az{`@", "AZ{`@"}, {"\x84\xa4\xe0", "\x84\xa4\xe0"}, {"", ""},
    };
    for (const Case& c : cases) {
        TextStore store(1024);
        const Text variable(store, std::string_view(c.text));
        const Text upper = upperCase(store, variable);
        EXPECT_EQ(upper.view(), c.expected) << c.text;
        EXPECT_EQ(variable.view(), c.text) << "a borrowed operand is left alone";
    }
}

TEST(UpperCase, ReleasesATempOperandOnceCopiedAndRaises14WhenTheCopyDoesNotFit) {
    // Room for exactly two texts, because the operand is still held while its copy is made.
    // Afterwards only the copy is charged.
    TextStore store(TextStore::cost(3) * 2);
    Text temp(store, std::string_view("abc"));
    const Text upper = upperCase(store, std::move(temp));
    EXPECT_EQ(upper.view(), "ABC");
    EXPECT_EQ(store.used(), TextStore::cost(3));

    // One byte is left beside the answer, too little for a copy. The failed call must charge
    // nothing and leave the answer in place.
    TextStore full(TextStore::cost(3) + 1);
    const Text answer(full, std::string_view("abc"));
    try {
        (void)upperCase(full, answer);
        FAIL() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, error::kOutOfStringSpace);
    }
    EXPECT_EQ(full.used(), TextStore::cost(3));
}

TEST(UpperCase, AnEmptyOperandMakesNoText) {
    // Even a store of no bytes is enough, as an empty text is never charged.
    TextStore store(0);
    EXPECT_TRUE(upperCase(store, Text{}).empty());
    EXPECT_EQ(store.used(), 0U);
}

TEST(CompareText, UnsignedBytesThenLength) {
    struct Case {
        std::string left;
        std::string right;
        std::strong_ordering expected;
    };
    // The first differing byte decides, so "M\xff" is below "N" despite being longer; length
    // counts only when one text begins the other. "\xe0" above "N" fails if bytes are compared as
    // signed chars.
    const Case cases[] = {
        {"N", "N", std::strong_ordering::equal},
        {"", "N", std::strong_ordering::less},
        {"NN", "N", std::strong_ordering::greater},
        {" N", "N", std::strong_ordering::less},
        {"\xe0", "N", std::strong_ordering::greater},
        {"n", "N", std::strong_ordering::greater},
        {"M\xff", "N", std::strong_ordering::less},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareText(std::string_view(c.left), std::string_view(c.right)), c.expected)
            << "'" << c.left << "' against '" << c.right << "'";
    }
}

// The solver's go-again test: compareText(upperCase(answer), "N") with the TempText released.
TEST(CompareText, TheGoAgainTestReleasesTheUpperCaseCopy) {
    struct Case {
        std::string answer;
        bool ends;
    };
    const Case cases[] = {{"n", true}, {"N", true}, {"Y", false}, {"y", false}, {"", false},
                          {"no", false}, {"nN", false}, {" n", false}, {"\xa4", false}};
    for (const Case& c : cases) {
        TextStore store(64);
        const Text answer(store, std::string_view(c.answer));
        // Measured with the answer already stored, so any difference afterwards could only come
        // from the upper-case copy.
        const std::size_t before = store.used();
        // The copy is a temporary handed straight to compareText and has no other owner. Leaking
        // it would use up string space with each question answered.
        const bool ends = compareText(upperCase(store, answer), std::string_view("N")) == std::strong_ordering::equal;
        EXPECT_EQ(ends, c.ends) << "'" << c.answer << "'";
        EXPECT_EQ(store.used(), before) << "'" << c.answer << "'";
    }
}

}  // namespace
}  // namespace rootfind::input
