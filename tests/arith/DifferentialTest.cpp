// The software model against the coprocessor on random operands: every operand class (zeros,
// denormals, pseudo-denormals, normals, unnormals, infinities, pseudo-infinities, NaNs of both
// kinds and pseudo-NaNs), edges of the significand and the exponent, near-cancellation, under
// every precision and rounding field and under the system's word (where the fatality test must
// pick the same error). Result bits, flags and errors must agree exactly.
//
// kCasesPerOperation is small in the ordinary build and large in the long one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "Support.h"
#include "arith/Unit.h"
#include "errors/RunError.h"

#if !defined(ROOTFIND_DIFFERENTIAL_CASES)
#define ROOTFIND_DIFFERENTIAL_CASES 20000
#endif

namespace rootfind::arith {
namespace {

constexpr long kCasesPerOperation = ROOTFIND_DIFFERENTIAL_CASES;

// Exponent fields and significands that sit on the edges of the format.
constexpr std::uint16_t kExponents[] = {0x0000, 0x0001, 0x0002, 0x0040, 0x0041, 0x3F80, 0x3FBF, 0x3FFE, 0x3FFF,
                                        0x4000, 0x403E, 0x403F, 0x4040, 0x407F, 0x7FFD, 0x7FFE, 0x7FFF};
constexpr std::uint64_t kSignificands[] = {0x0000000000000000ULL, 0x0000000000000001ULL, 0x4000000000000000ULL,
                                           0x7FFFFFFFFFFFFFFFULL, 0x8000000000000000ULL, 0x8000000000000001ULL,
                                           0xC000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFF800ULL,
                                           0x80000000000007FFULL, 0x8000000000000400ULL, 0xFFFFFF8000000000ULL};
// Precision 24, 53, 64 and the reserved field, each rounding direction; then the system's word;
// then words that unmask one exception each (overflow under every rounding, as the masked
// response differs; underflow and precision at reduced precision too), where the fatality test
// must see every flag the operation raised, whatever its result looks like.
constexpr ControlWord kWords[] = {0x037F, 0x007F, 0x027F, 0x017F, 0x077F, 0x0B7F, 0x0F7F, 0x047F, 0x087F, 0x0C7F,
                                  0x1332, 0x037E, 0x037B, 0x0377, 0x0777, 0x0B77, 0x0F77, 0x036F, 0x006F, 0x0F6F,
                                  0x035F, 0x025F, 0x0B5F, 0x1312, 0x1322};

class Operands {
public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    Extended next() {
        switch (random_() % 6) {
        case 0:  // any bit pattern at all
            return {random_(), static_cast<std::uint16_t>(random_())};
        case 1: return {pick(kSignificands), withSign(pick(kExponents))};
        case 2: return {random_() | 0x8000000000000000ULL, withSign(pick(kExponents))};
        case 3: return {pick(kSignificands) ^ (random_() & 0xFF), withSign(static_cast<std::uint16_t>(random_() % 0x8000))};
        default: {  // normal numbers of moderate size, where most arithmetic happens
            const auto exponent = static_cast<std::uint16_t>(0x3FFF + static_cast<int>(random_() % 256) - 128);
            return {random_() | 0x8000000000000000ULL, withSign(exponent)};
        }
        }
    }

    // A second operand near the first: equal, negated, or a few units away, for cancellation,
    // or an exponent a little apart, for alignment by 63 to 66 places.
    Extended near(Extended first) {
        switch (random_() % 4) {
        case 0: return first.negated();
        case 1: return {first.significand + (random_() % 5) - 2, static_cast<std::uint16_t>(first.signExponent ^ 0x8000)};
        case 2: return {random_() | 0x8000000000000000ULL, static_cast<std::uint16_t>(first.signExponent - 60 - random_() % 8)};
        default: return next();
        }
    }

    ControlWord word() { return pick(kWords); }
    std::uint64_t bits() { return random_(); }

private:
    template <typename T, std::size_t N>
    T pick(const T (&table)[N]) {
        return table[random_() % N];
    }
    std::uint16_t withSign(std::uint16_t exponent) {
        return static_cast<std::uint16_t>(exponent | ((random_() & 1) != 0 ? 0x8000 : 0));
    }
    std::mt19937_64 random_;
};

// What one unit made of one case: the result (or the error) as text, and its flags.
struct Outcome {
    std::string result;
    std::uint16_t flags;
    bool operator==(const Outcome&) const = default;
};

template <typename Run>
Outcome outcome(Unit& unit, ControlWord word, Run run) {
    unit.setControlWord(word);
    unit.clearStatus();
    std::ostringstream text;
    try {
        run(unit, text);
    } catch (const RunError& error) {
        text << "RunError " << error.code;
    }
    return {text.str(), unit.status()};
}

class Differential : public testing::Test {
protected:
    void SetUp() override {
        if (!Unit::coprocessorAvailable()) GTEST_SKIP() << "built without the coprocessor backend";
    }

    // Runs one kind of case on both backends and reports the first differences.
    template <typename Case>
    void compare(const char* name, std::uint64_t seed, Case makeCase) {
        Unit software(Backend::Software);
        Unit coprocessor(Backend::Coprocessor);
        Operands operands(seed);
        long differences = 0;
        for (long i = 0; i < kCasesPerOperation; ++i) {
            const ControlWord word = operands.word();
            std::string input;
            const auto run = makeCase(operands, input);
            const Outcome expected = outcome(coprocessor, word, run);
            const Outcome actual = outcome(software, word, run);
            if (!(expected == actual) && ++differences <= 8) {
                ADD_FAILURE() << name << " " << input << " word " << test::hexFlags(word) << ": coprocessor "
                              << expected.result << " flags " << test::hexFlags(expected.flags) << ", software "
                              << actual.result << " flags " << test::hexFlags(actual.flags);
            }
        }
        EXPECT_EQ(differences, 0) << name << " over " << kCasesPerOperation << " cases";
    }
};

TEST_F(Differential, Add) {
    compare("add", 1, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        const Extended b = o.near(a);
        std::ostringstream text;
        text << a << " + " << b;
        input = text.str();
        return [a, b](Unit& u, std::ostream& out) { out << u.add(a, b); };
    });
}

TEST_F(Differential, Subtract) {
    compare("subtract", 2, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        const Extended b = o.near(a).negated();
        std::ostringstream text;
        text << a << " - " << b;
        input = text.str();
        return [a, b](Unit& u, std::ostream& out) { out << u.subtract(a, b); };
    });
}

TEST_F(Differential, Multiply) {
    compare("multiply", 3, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        const Extended b = o.next();
        std::ostringstream text;
        text << a << " * " << b;
        input = text.str();
        return [a, b](Unit& u, std::ostream& out) { out << u.multiply(a, b); };
    });
}

TEST_F(Differential, Divide) {
    compare("divide", 4, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        const Extended b = o.next();
        std::ostringstream text;
        text << a << " / " << b;
        input = text.str();
        return [a, b](Unit& u, std::ostream& out) { out << u.divide(a, b); };
    });
}

TEST_F(Differential, SquareRoot) {
    compare("sqrt", 5, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        std::ostringstream text;
        text << a;
        input = text.str();
        return [a](Unit& u, std::ostream& out) { out << u.squareRoot(a); };
    });
}

TEST_F(Differential, RoundToIntegerAndScale) {
    compare("frndint", 6, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        std::ostringstream text;
        text << a;
        input = text.str();
        return [a](Unit& u, std::ostream& out) { out << u.roundToInteger(a); };
    });
    compare("fscale", 7, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        // Scales of every class, and integers up to a few times the exponent range.
        const Extended b = o.bits() % 2 == 0 ? o.next()
                                             : Extended{o.bits() | 0x8000000000000000ULL,
                                                        static_cast<std::uint16_t>((0x3FFF + o.bits() % 17) | (o.bits() % 2 == 0 ? 0x8000U : 0U))};
        std::ostringstream text;
        text << a << " scale " << b;
        input = text.str();
        return [a, b](Unit& u, std::ostream& out) { out << u.scale(a, b); };
    });
}

TEST_F(Differential, Compare) {
    compare("compare", 8, [](Operands& o, std::string& input) {
        const Extended a = o.next();
        const Extended b = o.near(a);
        std::ostringstream text;
        text << a << " <=> " << b;
        input = text.str();
        return [a, b](Unit& u, std::ostream& out) {
            const std::partial_ordering order = u.compare(a, b);
            out << (order == std::partial_ordering::less      ? "less"
                    : order == std::partial_ordering::greater ? "greater"
                    : order == std::partial_ordering::equivalent ? "equal"
                                                                 : "unordered");
        };
    });
}

TEST_F(Differential, Conversions) {
    compare("load single", 9, [](Operands& o, std::string& input) {
        const auto bits = static_cast<std::uint32_t>(o.bits());
        input = std::to_string(bits);
        return [bits](Unit& u, std::ostream& out) { out << u.load(Single{bits}); };
    });
    compare("load double", 10, [](Operands& o, std::string& input) {
        const std::uint64_t bits = o.bits();
        input = std::to_string(bits);
        return [bits](Unit& u, std::ostream& out) { out << u.loadDouble(bits); };
    });
    compare("load integer", 11, [](Operands& o, std::string& input) {
        const auto value = static_cast<std::int64_t>(o.bits() >> (o.bits() % 64));
        input = std::to_string(value);
        return [value](Unit& u, std::ostream& out) { out << u.loadInteger(value); };
    });
    compare("store double", 12, [](Operands& o, std::string& input) {
        // Around the double range as well as anywhere.
        Extended a = o.next();
        if (o.bits() % 2 == 0) {
            a.signExponent = static_cast<std::uint16_t>((a.signExponent & 0x8000) | (0x3FFF - 1100 + o.bits() % 2200));
        }
        std::ostringstream text;
        text << a;
        input = text.str();
        return [a](Unit& u, std::ostream& out) { out << std::hex << u.storeDouble(a); };
    });
}

// The power takes its logarithm and exponential from the software model on both backends, so
// that b^2 is the same bits everywhere: results and errors must agree exactly, for the system's
// operands (a Single base, the exponent 2.0) as for every other class of operand and word.
TEST_F(Differential, Power) {
    compare("power", 15, [](Operands& o, std::string& input) {
        const bool singleBase = o.bits() % 2 == 0;
        const auto baseBits = static_cast<std::uint32_t>(o.bits());
        const Extended anyBase = o.next();
        Extended exponent{0x8000000000000000ULL, 0x4000};  // 2.0
        switch (o.bits() % 4) {
        case 0: {  // an integer of either sign, up to beyond the range where 2^t overflows
            const auto magnitude = static_cast<std::int64_t>(1 + o.bits() % (o.bits() % 2 == 0 ? 8 : 70000));
            Unit software(Backend::Software);
            exponent = software.loadInteger(o.bits() % 2 == 0 ? magnitude : -magnitude);
            break;
        }
        case 1: exponent = o.next(); break;
        default: break;
        }
        std::ostringstream text;
        if (singleBase) {
            text << "power(single " << Single{baseBits} << ", " << exponent << ")";
        } else {
            text << "power(" << anyBase << ", " << exponent << ")";
        }
        input = text.str();
        return [=](Unit& u, std::ostream& out) {
            const Extended base = singleBase ? u.load(Single{baseBits}) : anyBase;
            out << u.power(base, exponent) << " word " << test::hexFlags(u.controlWord());
        };
    });
}

// The transcendental primitives are not bit-identical by design (the coprocessor's are off by one
// unit in about 3% of cases, the model's almost never): finite results may differ by one unit,
// and then the precision flag is the only flag that may differ. Everything else must agree.
class PrimitivesDifferential : public Differential {
protected:
    template <typename Case>
    void compareFaithfully(const char* name, std::uint64_t seed, Case makeCase) {
        Unit software(Backend::Software);
        Unit coprocessor(Backend::Coprocessor);
        Operands operands(seed);
        long differences = 0;
        long offByOne = 0;
        for (long i = 0; i < kCasesPerOperation; ++i) {
            const ControlWord word = 0x037F;
            std::string input;
            Extended expected{};
            Extended actual{};
            const auto run = makeCase(operands, input);
            const Outcome expectedOutcome = outcome(coprocessor, word, [&](Unit& u, std::ostream& out) { out << (expected = run(u)); });
            const Outcome actualOutcome = outcome(software, word, [&](Unit& u, std::ostream& out) { out << (actual = run(u)); });
            if (expectedOutcome == actualOutcome) continue;
            const bool finite = expected.exponent() != 0x7FFF && actual.exponent() != 0x7FFF && expected.sign() == actual.sign();
            const bool neighbours = finite && expected.exponent() == actual.exponent() &&
                                    (expected.significand - actual.significand + 1) <= 2;
            if (neighbours && expectedOutcome.flags == actualOutcome.flags) {
                ++offByOne;
                continue;
            }
            if (++differences <= 8) {
                ADD_FAILURE() << name << " " << input << ": coprocessor " << expectedOutcome.result << " flags "
                              << test::hexFlags(expectedOutcome.flags) << ", software " << actualOutcome.result << " flags "
                              << test::hexFlags(actualOutcome.flags);
            }
        }
        EXPECT_EQ(differences, 0) << name << " over " << kCasesPerOperation << " cases";
        RecordProperty(std::string(name) + "_off_by_one", std::to_string(offByOne));
        std::printf("%s: %ld of %ld one unit apart\n", name, offByOne, kCasesPerOperation);
    }
};

TEST_F(PrimitivesDifferential, YLog2X) {
    compareFaithfully("fyl2x", 13, [](Operands& o, std::string& input) {
        // Mostly positive x in range, then anything.
        Extended x = o.next();
        const Extended y = o.bits() % 4 == 0 ? o.next() : Extended{o.bits() | 0x8000000000000000ULL, static_cast<std::uint16_t>(0x3FFF + o.bits() % 16 - 8)};
        if (o.bits() % 4 != 0) x.signExponent &= 0x7FFF;
        std::ostringstream text;
        text << y << " * log2 " << x;
        input = text.str();
        return [x, y](Unit& u) { return u.yLog2X(y, x); };
    });
}

TEST_F(PrimitivesDifferential, Exp2Minus1) {
    compareFaithfully("f2xm1", 14, [](Operands& o, std::string& input) {
        // Within -1..1 (the coprocessor's results outside are undefined), every class otherwise.
        Extended x = o.next();
        const int exponent = static_cast<int>(x.exponent());
        if ((exponent >= 0x3FFF && !(exponent == 0x3FFF && x.significand == 0x8000000000000000ULL)) && exponent != 0x7FFF) {
            x.signExponent = static_cast<std::uint16_t>((x.signExponent & 0x8000) | (0x3FFE - o.bits() % 80));
        }
        std::ostringstream text;
        text << x;
        input = text.str();
        return [x](Unit& u) { return u.exp2Minus1(x); };
    });
}

}  // namespace
}  // namespace rootfind::arith
