// The unit's rules on both backends: the fatality test and its error numbers, the special
// operands, storeSingle, the control word and its scopes, the power operation, and the root
// computation evaluated step by step in the solver's order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "../common/Errors.h"
#include "Support.h"
#include "arith/Unit.h"
#include "errors/RunError.h"

namespace rootfind::arith {
namespace {

using test::ext;

// These constants are written as {significand, sign and exponent field}. The integer bit is
// explicit in this format, which is why one and the infinities carry 8000000000000000h where a
// Single would hold an all-zero fraction.
constexpr Extended kPlusZero = {0, 0};
constexpr Extended kMinusZero = {0, 0x8000};
constexpr Extended kOne = {0x8000000000000000ULL, 0x3FFF};
constexpr Extended kPlusInfinity = {0x8000000000000000ULL, 0x7FFF};
constexpr Extended kMinusInfinity = {0x8000000000000000ULL, 0xFFFF};
// 2^-16383 * 0.5: an extended denormal.
constexpr Extended kDenormal = {0x4000000000000000ULL, 0x0000};

using rootfind::test::errorOf;

// Each TEST_P below runs once per available backend, on the unit member the base fixture provides,
// so an expectation here binds both implementations to the same bits and flags.
class UnitTest : public rootfind::test::OnEachBackend {
protected:
    Extended single(float value) { return unit.load(Single::fromFloat(value)); }
    Extended integer(std::int64_t value) { return unit.loadInteger(value); }
};

TEST_P(UnitTest, StartsAndResetsToTheSystemWord) {
    EXPECT_EQ(unit.backend(), GetParam());
    EXPECT_EQ(unit.controlWord(), kSystemControlWord);
    unit.setControlWord(0x037F);
    // 1 / 3 is inexact and leaves the precision flag behind, so the zero status after reset()
    // shows that the flags are cleared along with the word.
    unit.divide(integer(1), integer(3));
    unit.reset();
    EXPECT_EQ(unit.controlWord(), kSystemControlWord);
    EXPECT_EQ(unit.status(), 0);
}

TEST_P(UnitTest, FatalExceptionsRaiseTheirErrorNumbers) {
    struct Case {
        const char* what;
        std::function<void(Unit&)> run;
        std::uint16_t error;
    };
    // Under the system's word 1332h the mask bits for invalid (0), zero divide (2) and overflow
    // (3) are clear, so these are fatal. Invalid operations such as 0 / 0 and inf - inf share the
    // overflow number; the square root of a negative number has its own. 0 / 0 is invalid, not a
    // division by zero, while -2 / -0 is a division by zero.
    const Case cases[] = {
        {"square root of -4", [](Unit& u) { u.squareRoot(u.loadInteger(-4)); }, error::kIllegalFunctionCall},
        {"square root of -inf", [](Unit& u) { u.squareRoot(kMinusInfinity); }, error::kIllegalFunctionCall},
        {"square root of a negative denormal", [](Unit& u) { u.squareRoot(kDenormal.negated()); }, error::kIllegalFunctionCall},
        {"2 / 0", [](Unit& u) { u.divide(u.loadInteger(2), kPlusZero); }, error::kDivisionByZero},
        {"-2 / -0", [](Unit& u) { u.divide(u.loadInteger(-2), kMinusZero); }, error::kDivisionByZero},
        {"0 / 0", [](Unit& u) { u.divide(kPlusZero, kPlusZero); }, error::kOverflow},
        {"-0 / 0", [](Unit& u) { u.divide(kMinusZero, kPlusZero); }, error::kOverflow},
        {"inf - inf", [](Unit& u) { u.add(kPlusInfinity, kMinusInfinity); }, error::kOverflow},
        {"store 2^128 into a Single", [](Unit& u) { u.storeSingle(ext("407F8000000000000000")); }, error::kOverflow},
        {"extended overflow", [](Unit& u) { u.multiply(ext("7FFE8000000000000000"), u.loadInteger(2)); }, error::kOverflow},
    };
    for (const Case& c : cases) {
        // Starting each case from a reset unit keeps the flags left by the previous error out of
        // the next one.
        unit.reset();
        EXPECT_EQ(errorOf([&] { c.run(unit); }), c.error) << c.what;
    }
}

TEST_P(UnitTest, MaskedAndNeverFatalFlagsLetTheOperationReturn) {
    // Under the system's word: inexact, underflow and denormal operands are silent.
    EXPECT_EQ(errorOf([&] { unit.divide(integer(1), integer(3)); }), 0);
    // The product is about 2^-16383, below the normal range, and its lowest bits are lost. Being
    // both tiny and inexact, it sets the underflow flag even though the exception is masked.
    EXPECT_EQ(errorOf([&] { unit.multiply(ext("00018000000000000001"), ext("3FFE8000000000000001")); }), 0);
    EXPECT_NE(unit.status() & flag::kUnderflow, 0);
    // The denormal flag is never fatal, whatever its mask bit says.
    unit.setControlWord(0x1330);
    // 1330h differs from the system's word in bit 1, the denormal mask, which is now clear. The
    // flag must be recorded without ending the operation.
    EXPECT_EQ(errorOf([&] { unit.add(kDenormal, kOne); }), 0);
    EXPECT_NE(unit.status() & flag::kDenormal, 0);
    // Unmasked underflow and precision have their own numbers.
    unit.setControlWord(0x1322);
    // 1322h clears bit 4, the underflow mask, and the same product as before now ends with the
    // overflow number.
    EXPECT_EQ(errorOf([&] { unit.multiply(ext("00018000000000000001"), ext("3FFE8000000000000001")); }), error::kOverflow);
    // 1312h masks underflow again and clears bit 5, the precision mask, so an inexact quotient is
    // enough to end the operation.
    unit.setControlWord(0x1312);
    EXPECT_EQ(errorOf([&] { unit.divide(integer(1), integer(3)); }), error::kIllegalFunctionCall);
    // All masked: even 0 / 0 returns the indefinite NaN; the negative square root still ends the run.
    unit.setControlWord(0x133F);
    EXPECT_EQ(unit.divide(kPlusZero, kPlusZero), kIndefinite);
    // The negative square root is tested apart from the invalid mask, so a fully masked word does
    // not turn it into a NaN result. Its own status bit records what happened.
    EXPECT_EQ(errorOf([&] { unit.squareRoot(integer(-1)); }), error::kIllegalFunctionCall);
    EXPECT_NE(unit.status() & flag::kNegativeSquareRoot, 0);
}

// Status flags accumulate, but whether an operation is fatal must depend on the flags that
// operation raised. If the accumulated ones were tested against the restored word, the harmless 1
// + 2 would report the earlier overflow or zero divide.
TEST_P(UnitTest, FlagsOfAMaskedPeriodDoNotFireAfterTheWordIsRestored) {
    {
        // The inner braces matter: the scope's destructor puts the system's word back before the
        // addition below runs.
        ControlWordScope masked(unit, 0x133F);
        unit.multiply(ext("7FFE8000000000000000"), integer(2));  // masked overflow
        unit.divide(integer(1), kPlusZero);                        // masked division by zero
    }
    EXPECT_EQ(errorOf([&] { unit.add(integer(1), integer(2)); }), 0);
    EXPECT_NE(unit.status() & flag::kOverflow, 0) << "the masked flags are still reported";
    unit.clearStatus();
    EXPECT_EQ(unit.status(), 0);
}

TEST_P(UnitTest, DivisionAndSquareRootSpecialOperands) {
    struct Case {
        Extended dividend;
        Extended divisor;
        Extended quotient;
    };
    // A zero dividend gives a zero whose sign is the exclusive-or of the operands' signs: +0 / -3
    // is -0. Here 4000C000000000000000 is 3 and C000C000000000000000 is -3.
    const Case divisions[] = {
        {kPlusZero, ext("4000C000000000000000"), kPlusZero},
        {kMinusZero, ext("4000C000000000000000"), kMinusZero},
        {kPlusZero, ext("C000C000000000000000"), kMinusZero},
    };
    for (const Case& c : divisions) {
        EXPECT_EQ(unit.divide(c.dividend, c.divisor), c.quotient) << c.dividend << " / " << c.divisor;
    }
    EXPECT_EQ(unit.squareRoot(kPlusZero), kPlusZero);
    // Minus zero is not a negative number to the square root: it returns itself, and the check
    // below confirms that neither the invalid nor the negative-root flag was raised.
    EXPECT_EQ(unit.squareRoot(kMinusZero), kMinusZero);
    EXPECT_EQ(unit.squareRoot(kPlusInfinity), kPlusInfinity);
    EXPECT_EQ(unit.squareRoot(integer(9)), integer(3));
    EXPECT_EQ(unit.status() & (flag::kInvalid | flag::kNegativeSquareRoot), 0);
    // Masked, 2 / 0 gives the infinity of the exclusive-or of the signs.
    unit.setControlWord(0x133F);
    EXPECT_EQ(unit.divide(integer(2), kMinusZero), kMinusInfinity);
}

TEST_P(UnitTest, SumsThatCancelGivePlusZeroAndNegationOnlyFlipsTheSign) {
    const Extended x = unit.divide(integer(1), integer(3));
    // An exact cancellation gives +0 in round to nearest, and so does -x - (-x). Two zeros of the
    // same sign keep it, so -0 + -0 stays -0.
    EXPECT_EQ(unit.add(x, x.negated()), kPlusZero);
    EXPECT_EQ(unit.subtract(x.negated(), x.negated()), kPlusZero);
    EXPECT_EQ(unit.add(kMinusZero, kMinusZero), kMinusZero);
    // The division at the top left the precision flag set; without clearing it here, the final
    // check could not tell whether negate() raises anything.
    unit.clearStatus();
    EXPECT_EQ(unit.negate(kPlusZero), kMinusZero);
    // Negation flips the sign bit even of a NaN and raises no invalid operation for it.
    EXPECT_EQ(unit.negate(kIndefinite), ext("7FFFC000000000000000"));
    EXPECT_EQ(unit.status(), 0);
}

TEST_P(UnitTest, LoadsAreExact) {
    // A denormal Single becomes a normal Extended of the same value: 2^-149.
    EXPECT_EQ(unit.load(Single{0x00000001}), ext("3F6A8000000000000000"));
    EXPECT_EQ(unit.load(Single::fromFloat(-1.5F)), ext("BFFFC000000000000000"));
    EXPECT_EQ(unit.loadDouble(0x7FEFFFFFFFFFFFFFULL), ext("43FEFFFFFFFFFFFFF800"));
    // This integer needs 60 bits. It fits the 64-bit significand, but a detour through a double
    // with its 53 bits would round it.
    EXPECT_EQ(unit.loadInteger(999999999999999999), ext("403ADE0B6B3A763FFFF0"));
    // The magnitude 2^63 does not fit a signed 64-bit integer, so a conversion that simply negated
    // the value first would overflow.
    EXPECT_EQ(unit.loadInteger(INT64_MIN), ext("C03E8000000000000000"));
}

TEST_P(UnitTest, StoreSingleFollowsTheSystemsRules) {
    struct Case {
        const char* what;
        Extended value;
        std::uint32_t bits;
        std::uint16_t flags;
    };
    // The cases walk up the rounding rules. In 1 + 3 * 2^-24 the tie lies between the patterns
    // 3F800001h and 3F800002h, and the even one wins. Below 2^-126 both underflow and precision
    // are flagged even for an exact result, and also when rounding carries back to the smallest
    // normal. Magnitudes under 2^-149 become +0 with their sign dropped, whereas exactly -2^-149
    // keeps it.
    const Case cases[] = {
        {"+0", kPlusZero, 0x00000000, 0},
        {"-0 is stored as +0", kMinusZero, 0x00000000, 0},
        {"1", kOne, 0x3F800000, 0},
        {"1 + 2^-24 ties to even", ext("3FFF8000008000000000"), 0x3F800000, flag::kPrecision},
        {"1 + 3 * 2^-24 ties to even, up", ext("3FFF8000018000000000"), 0x3F800002, flag::kPrecision},
        {"just above the tie", ext("3FFF8000008000000001"), 0x3F800001, flag::kPrecision},
        {"largest Single", ext("407EFFFFFF0000000000"), 0x7F7FFFFF, 0},
        {"smallest normal", ext("3F818000000000000000"), 0x00800000, 0},
        {"2^-127: denormal, flagged although exact", ext("3F808000000000000000"), 0x00400000, flag::kUnderflow | flag::kPrecision},
        {"-2^-149", ext("BF6A8000000000000000"), 0x80000001, flag::kUnderflow | flag::kPrecision},
        {"1.5 * 2^-149 rounds to even, up", ext("3F6AC000000000000000"), 0x00000002, flag::kUnderflow | flag::kPrecision},
        {"just under 2^-149 is +0", ext("3F69FFFFFFFFFFFFFFFF"), 0x00000000, flag::kUnderflow | flag::kPrecision},
        {"-2^-150 is +0", ext("BF698000000000000000"), 0x00000000, flag::kUnderflow | flag::kPrecision},
        {"an extended denormal is +0", kDenormal, 0x00000000, flag::kUnderflow | flag::kPrecision},
        {"carry into the smallest normal", ext("3F80FFFFFFFFFFFFFFFF"), 0x00800000, flag::kUnderflow | flag::kPrecision},
        {"+inf", kPlusInfinity, 0x7F800000, 0},
        {"-inf", kMinusInfinity, 0xFF800000, 0},
        {"indefinite", kIndefinite, 0xFFC00000, 0},
    };
    for (const Case& c : cases) {
        // The flags are compared for equality, so those of the previous case must be gone.
        unit.clearStatus();
        EXPECT_EQ(unit.storeSingle(c.value), Single{c.bits}) << c.what;
        EXPECT_EQ(unit.status(), c.flags) << c.what;
    }
}

TEST_P(UnitTest, StoreSingleOverflowsAtTwoTo128AndOnARoundingCarry) {
    // The third value lies half a unit above the largest Single. The tie goes to even, which
    // carries out of the 24-bit significand to 2^128 and so overflows, although the operand itself
    // is below that.
    const Extended overflows[] = {ext("407F8000000000000000"), ext("C07F8000000000000000"), ext("407EFFFFFF8000000000"),
                                  ext("7FFEFFFFFFFFFFFFFFFF")};
    for (const Extended value : overflows) {
        unit.reset();
        EXPECT_EQ(errorOf([&] { unit.storeSingle(value); }), error::kOverflow) << value;
        // The status stays readable after the error and holds exactly overflow and precision.
        EXPECT_EQ(unit.status(), flag::kOverflow | flag::kPrecision) << value;
    }
    // Masked, the response follows the rounding field.
    struct Case {
        ControlWord word;
        Extended value;
        std::uint32_t bits;
    };
    // All four words have bit 3 set, which masks overflow. The second digit carries the rounding
    // field: 3 is nearest and gives infinity, F truncates to the largest finite Single, and 7
    // rounds down, so a negative value goes to -inf but a positive one stops at the largest
    // finite.
    const Case masked[] = {{0x133A, ext("407F8000000000000000"), 0x7F800000},
                           {0x1F3A, ext("407F8000000000000000"), 0x7F7FFFFF},
                           {0x173A, ext("C07F8000000000000000"), 0xFF800000},
                           {0x173A, ext("407F8000000000000000"), 0x7F7FFFFF}};
    for (const Case& c : masked) {
        unit.setControlWord(c.word);
        EXPECT_EQ(unit.storeSingle(c.value), Single{c.bits}) << test::hexFlags(c.word) << " " << c.value;
    }
}

TEST_P(UnitTest, StoreDoubleRoundsToNearestAndOverflowIsFatal) {
    EXPECT_EQ(unit.storeDouble(kOne), 0x3FF0000000000000ULL);
    // A double keeps 53 bits, so its last place is 800h in the 64-bit significand. 400h is half a
    // unit and ties to the even 1.0; C00h on the next line is one and a half units and ties up to
    // 2.
    EXPECT_EQ(unit.storeDouble(ext("3FFF8000000000000400")), 0x3FF0000000000000ULL);  // tie to even
    EXPECT_EQ(unit.storeDouble(ext("3FFF8000000000000C00")), 0x3FF0000000000002ULL);
    EXPECT_EQ(errorOf([&] { unit.storeDouble(ext("43FF8000000000000000")); }), error::kOverflow);
}

TEST_P(UnitTest, CompareOrdersExactly) {
    EXPECT_EQ(unit.compare(integer(1), integer(2)), std::partial_ordering::less);
    EXPECT_EQ(unit.compare(kPlusZero, kMinusZero), std::partial_ordering::equivalent);
    // The left operand exceeds the largest double by a single unit of the Extended's last place,
    // so the comparison has to use all 64 bits.
    EXPECT_EQ(unit.compare(ext("43FEFFFFFFFFFFFFF801"), unit.loadDouble(0x7FEFFFFFFFFFFFFFULL)), std::partial_ordering::greater);
    EXPECT_EQ(unit.compare(kMinusInfinity, integer(-5)), std::partial_ordering::less);
    unit.setControlWord(0x133F);
    EXPECT_EQ(unit.compare(kIndefinite, kOne), std::partial_ordering::unordered);
}

TEST_P(UnitTest, ControlWordScopeRestoresTheWordAlsoOnAnError) {
    {
        ControlWordScope scope(unit, 0x1372);
        // 1372h differs from the system's word in bit 6 alone; the unit must report the word just
        // as it was set.
        EXPECT_EQ(unit.controlWord(), 0x1372);
    }
    EXPECT_EQ(unit.controlWord(), kSystemControlWord);
    // Here the division throws while the scope is alive. The word has to be restored by the
    // scope's destructor during unwinding, before errorOf returns the number.
    EXPECT_EQ(errorOf([&] {
                  ControlWordScope scope(unit, 0x0332);
                  unit.divide(integer(1), kPlusZero);
              }),
              error::kDivisionByZero);
    EXPECT_EQ(unit.controlWord(), kSystemControlWord);
}

TEST_P(UnitTest, PrecisionAndRoundingFieldsTakeEffectBetweenIdenticalOperations) {
    // The same division three times under three words: if the operations were evaluated at
    // compile time, merged, or moved across the word changes, the results would agree.
    const Extended one = integer(1);
    const Extended three = integer(3);
    // The significand of 1 / 3 is an endless run of Ah digits. Nearest ends it in B, rounding down
    // leaves A, and 24-bit precision rounds after six digits to AAAAAB.
    const Extended nearest = unit.divide(one, three);
    unit.setControlWord(0x1732);  // round down
    const Extended down = unit.divide(one, three);
    unit.setControlWord(0x1032);  // 24-bit precision
    const Extended short24 = unit.divide(one, three);
    unit.setControlWord(kSystemControlWord);
    // Back under the first word, the quotient must match the first one bit for bit, so nothing of
    // the two words in between lingers.
    const Extended again = unit.divide(one, three);
    EXPECT_EQ(nearest, ext("3FFDAAAAAAAAAAAAAAAB"));
    EXPECT_EQ(down, ext("3FFDAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(short24, ext("3FFDAAAAAB0000000000"));
    EXPECT_EQ(again, nearest);
}

TEST_P(UnitTest, FlagsComeFromTheOperationItself) {
    // Constant operands: a compiler that folded the division would leave no precision flag.
    unit.clearStatus();
    // The quotient is dropped on purpose: what matters is the flag. 1 / 4 below is exact, so after
    // a fresh clear it must leave the precision flag unset.
    unit.divide(integer(1), integer(3));
    EXPECT_EQ(unit.status() & flag::kPrecision, flag::kPrecision);
    unit.clearStatus();
    unit.divide(integer(1), integer(4));
    EXPECT_EQ(unit.status() & flag::kPrecision, 0);
}

// ---- power ------------------------------------------------------------------------------------

TEST_P(UnitTest, PowerIsExactWhereTheOperationPromisesIt) {
    const Extended two = single(2.0F);
    struct Case {
        float base;
        Extended expected;
    };
    // Squares of zero, one and powers of two must come out exact even though a general power is
    // not. The extremes check the exponent: (2^-149)^2 is 2^-298, field 3ED5h, and (2^127)^2 is
    // 2^254, field 40FDh, both far outside a Single.
    const Case cases[] = {
        {0.0F, kPlusZero},  {-0.0F, kPlusZero}, {1.0F, kOne},       {2.0F, integer(4)},
        {-2.0F, integer(4)}, {0.5F, ext("3FFD8000000000000000")}, {4.0F, integer(16)},
        {0x1p-149F, ext("3ED58000000000000000")},  // 2^-298
        {0x1p127F, ext("40FD8000000000000000")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unit.power(single(c.base), two), c.expected) << c.base;
        // Whatever word and flags power() uses internally must not show: the caller's word is back
        // and the status is empty.
        EXPECT_EQ(unit.controlWord(), kSystemControlWord) << c.base;
        EXPECT_EQ(unit.status(), 0) << c.base;
    }
    EXPECT_EQ(unit.power(single(-3.0F), two), unit.power(single(3.0F), two)) << "the sign of the base does not enter";
}

TEST_P(UnitTest, PowerOfOrdinaryBasesIsCloseToTheSquare) {
    const Extended two = single(2.0F);
    const Extended nine = unit.power(single(-3.0F), two);
    EXPECT_EQ(nine.exponent(), integer(9).exponent());
    // Significands are unsigned, so the larger is the minuend to avoid wrapping. Comparing them
    // makes sense only because the exponents were found equal just above; 16 units in the last
    // place are tolerated.
    EXPECT_LE(nine.significand > integer(9).significand ? nine.significand - integer(9).significand
                                                         : integer(9).significand - nine.significand,
              16U);
    // 3.4E38 squared is about 1.16E77: no fault in the wide format.
    const Extended big = unit.power(single(3.4E38F), two);
    // 2^255 is about 5.8E76 and 2^256 about 1.158E77, so a result near 1.156E77 must carry the
    // unbiased exponent 255.
    EXPECT_EQ(big.exponent(), Extended::kBias + 255);
}

TEST_P(UnitTest, PowerErrorKindsAndTheirMasks) {
    struct Case {
        const char* what;
        Extended base;
        Extended exponent;
        ControlWord word;
        std::uint16_t error;
        // Empty where the case ends in an error and no value is returned.
        std::optional<Extended> result;
    };
    const Extended third = ext("3FFDAAAAAAAAAAAAAAAB");
    // Each fault is tried fatal and then masked. Word 1333h masks invalid and turns a domain fault
    // into the indefinite NaN; 133Ah masks overflow and yields +inf, also for zero to a negative
    // power, although that fault carries the illegal-call number. A t of -40000 gives +0 silently,
    // and 2^64 is refused as an exponent for a negative base although it is an even integer.
    const Case cases[] = {
        {"negative base, fractional exponent", integer(-8), third, kSystemControlWord, error::kIllegalFunctionCall, {}},
        {"the same with invalid masked", integer(-8), third, 0x1333, 0, kIndefinite},
        {"negative base, exponent 2^64", integer(-2), ext("403F8000000000000000"), 0x1333, 0, kIndefinite},
        {"negative base, odd exponent", integer(-2), integer(3), kSystemControlWord, 0, integer(-8)},
        {"zero to a negative power", kPlusZero, integer(-1), kSystemControlWord, error::kIllegalFunctionCall, {}},
        {"the same with overflow masked", kPlusZero, integer(-1), 0x133A, 0, kPlusInfinity},
        {"|t| >= 32767, t > 0", integer(2), integer(40000), kSystemControlWord, error::kOverflow, {}},
        {"the same with overflow masked", integer(2), integer(40000), 0x133A, 0, kPlusInfinity},
        {"|t| >= 32767, t < 0", integer(2), integer(-40000), kSystemControlWord, 0, kPlusZero},
        {"x^0 = 1, also for 0", kPlusZero, kPlusZero, kSystemControlWord, 0, kOne},
        {"a denormal base counts as zero", kDenormal, integer(2), kSystemControlWord, 0, kPlusZero},
        {"+inf squared", kPlusInfinity, integer(2), kSystemControlWord, 0, kPlusInfinity},
        {"-inf cubed", kMinusInfinity, integer(3), kSystemControlWord, 0, kMinusInfinity},
        {"a NaN operand is a domain fault", kIndefinite, integer(2), kSystemControlWord, error::kIllegalFunctionCall, {}},
        {"2^+inf overflows", integer(2), kPlusInfinity, kSystemControlWord, error::kOverflow, {}},
        {"(1/2)^+inf", ext("3FFE8000000000000000"), kPlusInfinity, kSystemControlWord, 0, kPlusZero},
    };
    for (const Case& c : cases) {
        // reset() restores the system's word, so the case's own word has to be set after it.
        unit.reset();
        unit.setControlWord(c.word);
        std::optional<Extended> result;
        EXPECT_EQ(errorOf([&] { result = unit.power(c.base, c.exponent); }), c.error) << c.what;
        if (c.result) {
            // Stops before the dereference below if power() raised an error where a value was
            // expected.
            ASSERT_TRUE(result.has_value()) << c.what;
            EXPECT_EQ(*result, *c.result) << c.what;
        }
        EXPECT_EQ(unit.controlWord(), c.word) << c.what << ": the caller's word comes back";
        // Unlike the basic operations, power() leaves no flags behind, even when it ends in an
        // error.
        EXPECT_EQ(unit.status(), 0) << c.what << ": the flags are cleared";
    }
}

// ---- the root computation ---------------------------------------------------------------------

// x1 := (-b + sqrt(b^2.0 - 4ac)) / (a * 2.0), stored, then x2 with -sqrt: every step on the unit,
// in the solver's order, with power for b^2.
void computeRoots(Unit& unit, Single a, Single b, Single c, Single& x1, Single& x2) {
    const Extended two = unit.load(Single::fromFloat(2.0F));
    const Extended four = unit.load(Single::fromFloat(4.0F));
    // Every pass repeats the whole computation, and its store is the last step. An error in the
    // second pass therefore leaves x1 already written and x2 untouched, which the outcome table
    // relies on.
    for (const bool plus : {true, false}) {
        // With b = 0 this is -0. The second pass then forms -0 - 0 = -0 and a quotient of -0,
        // which storeSingle turns into +0.
        const Extended t = unit.negate(unit.load(b));
        const Extended p = unit.power(unit.load(b), two);
        const Extended q = unit.multiply(unit.multiply(four, unit.load(a)), unit.load(c));
        const Extended d = unit.subtract(p, q);
        const Extended s = unit.squareRoot(d);
        const Extended n = plus ? unit.add(t, s) : unit.subtract(t, s);
        const Extended m = unit.multiply(unit.load(a), two);
        (plus ? x1 : x2) = unit.storeSingle(unit.divide(n, m));
    }
}

TEST_P(UnitTest, RootComputationOutcomes) {
    // A recognisable bit pattern put into both outputs beforehand; finding it afterwards proves
    // that no store took place.
    constexpr Single kUntouched{0x12345678};
    struct Case {
        const char* what;
        float a, b, c;
        std::uint16_t error;
        std::uint32_t x1;
        std::uint32_t x2;
    };
    // The failing step decides the number. With a = 0 and b = 1 the exact power gives s = 1, the
    // numerator -1 + 1 cancels to zero, and 0 / 0 reports 6 where a numerator of 2 reports a
    // division by zero. With a = 1E-39 the first quotient is 0, while the second is about -1E39,
    // beyond a Single's range.
    const Case cases[] = {
        {"x1 = 2, x2 = 1", 1.0F, -3.0F, 2.0F, 0, 0x40000000, 0x3F800000},
        {"negative discriminant: error 5 at the square root", 1.0F, 0.0F, 1.0F, error::kIllegalFunctionCall, kUntouched.bits, kUntouched.bits},
        {"a = 0, numerator 2: division by zero", 0.0F, -1.0F, 5.0F, error::kDivisionByZero, kUntouched.bits, kUntouched.bits},
        {"a = 0, b = 0: 0 / 0 is error 6", 0.0F, 0.0F, 7.0F, error::kOverflow, kUntouched.bits, kUntouched.bits},
        {"a = 0, b = 1: numerator -1 + 1 = 0", 0.0F, 1.0F, 3.0F, error::kOverflow, kUntouched.bits, kUntouched.bits},
        {"denormal a: x1 = +0 stored, x2 overflows at its store", 1E-39F, 1.0F, 0.0F, error::kOverflow, 0x00000000, kUntouched.bits},
        {"x1 overflows at its store", 1E-30F, -1E30F, 1.0F, error::kOverflow, kUntouched.bits, kUntouched.bits},
        {"both roots zero, both +0", 1.0F, 0.0F, 0.0F, 0, 0x00000000, 0x00000000},
    };
    for (const Case& c : cases) {
        unit.reset();
        Single x1 = kUntouched;
        Single x2 = kUntouched;
        EXPECT_EQ(errorOf([&] { computeRoots(unit, Single::fromFloat(c.a), Single::fromFloat(c.b), Single::fromFloat(c.c), x1, x2); }),
                  c.error)
            << c.what;
        // Checked after errors too: the outputs must show exactly which stores were reached.
        EXPECT_EQ(x1, Single{c.x1}) << c.what;
        EXPECT_EQ(x2, Single{c.x2}) << c.what;
    }
}

TEST_P(UnitTest, RootBelowTheSingleRangeIsADenormalWithoutError) {
    // a = 3E38, b = 1, c = 0: x1 = +0, x2 = -2 / 6E38, about -3.3E-39.
    Single x1{0x12345678};
    Single x2{0x12345678};
    const Single a = Single::fromFloat(3E38F);
    EXPECT_EQ(errorOf([&] { computeRoots(unit, a, Single::fromFloat(1.0F), Single::fromFloat(0.0F), x1, x2); }), 0);
    EXPECT_EQ(x1, Single{0});
    // With c = 0 the second root reduces to -1 / a. It is computed in double and narrowed to
    // float, which gives an expected value independent of the unit.
    EXPECT_EQ(x2, Single::fromFloat(static_cast<float>(-1.0 / static_cast<double>(a.toFloat()))));
    // An exponent field of zero marks a denormal. The sign check after it shows that a nonzero
    // tiny result keeps its sign, unlike one stored as zero.
    EXPECT_EQ(x2.exponentField(), 0U);
    EXPECT_TRUE(x2.sign());
}

INSTANTIATE_TEST_SUITE_P(Backends, UnitTest, testing::ValuesIn(test::availableBackends()), test::backendTestName);

#if defined(ROOTFIND_X87)
std::uint16_t hardwareControlWord() {
    std::uint16_t word = 0;
    // fnstcw writes the live control word to memory. The asm is volatile so that each call really
    // reads it and two readings are not merged into one.
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

TEST(Coprocessor, HoldsTheWordWithEveryExceptionMasked) {
    // The unit reports the system's word; the hardware runs it masked (and reads bit 6 as one).
    // On 32-bit x86 the compiler's own arithmetic shares the coprocessor, and the run time's
    // word is back after each operation.
    const std::uint16_t before = hardwareControlWord();
    Unit unit(Backend::Coprocessor);
    unit.add(unit.loadInteger(1), unit.loadInteger(1));
    EXPECT_EQ(unit.controlWord(), kSystemControlWord);
#if defined(__i386__)
    EXPECT_EQ(hardwareControlWord(), before);
#else
    (void)before;
    // This is 1332h with all six mask bits set, giving 133Fh, plus bit 6, giving 137Fh; precision
    // and rounding fields are unchanged.
    EXPECT_EQ(hardwareControlWord(), 0x137F);
#endif
}

// Where float and double arithmetic runs on the x87 too (32-bit x86), the unit's precision and
// rounding must not reach it, and its flags are not the unit's.
TEST(Coprocessor, LeavesTheProgramsOwnArithmeticAlone) {
    Unit unit(Backend::Coprocessor);
    struct Case {
        ControlWord word;
        const char* what;
    };
    const Case cases[] = {{0x1032, "24-bit precision"}, {0x1732, "round down"}, {0x1B32, "round up"}};
    for (const Case& c : cases) {
        unit.setControlWord(c.word);
        unit.divide(unit.loadInteger(1), unit.loadInteger(3));
        // Volatile operands force the division to happen at run time, while the unit's word is in
        // effect; a constant folded by the compiler would prove nothing.
        volatile double one = 1.0;
        volatile double three = 3.0;
        const double third = one / three;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &third, sizeof bits);
        // 1 / 3 as a double rounded to nearest. Rounding up would end the pattern in 6, and 24-bit
        // precision would replace its lower digits with zeros.
        EXPECT_EQ(bits, 0x3FD5555555555555ULL) << c.what;
    }

    // A division by zero of the program's own, then an exact operation under the system's word
    // (zero divide unmasked): nothing fatal, no flag.
    unit.setControlWord(kSystemControlWord);
    // The divisions in the loop left flags behind; they are cleared so that the check below
    // concerns the program's own division alone.
    unit.clearStatus();
    volatile double zero = 0.0;
    volatile double infinite = 1.0 / zero;
    (void)infinite;
    EXPECT_NO_THROW(unit.add(unit.loadInteger(1), unit.loadInteger(1)));
    EXPECT_EQ(unit.status() & flag::kZeroDivide, 0);
}
#endif

}  // namespace
}  // namespace rootfind::arith
