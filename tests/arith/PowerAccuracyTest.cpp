// How far power(b, 2.0) lies from the exact b^2 on each backend, and that the backends agree:
// the integers 1 to 10,000 and random Single bases. The square of a Single is exact in the
// extended format, so b * b is the reference. Powers of two must come out exact; the rest
// carries the error of t = 2 log2 b, amplified by the exponential. Both backends take the
// logarithm and the exponential from the software model, so their powers are the same bits.
//
// kRandomBases is small in the ordinary build and 1,000,000 in the long one; the figures are
// printed for the record.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "Support.h"
#include "UlpDistance.h"
#include "arith/Unit.h"

#if !defined(ROOTFIND_POWER_BASES)
#define ROOTFIND_POWER_BASES 20000
#endif

namespace rootfind::arith {
namespace {

constexpr long kRandomBases = ROOTFIND_POWER_BASES;

// Counts of |error| in units in the last place: 0, 1, 2, 3-4, 5-8, 9-16, 17-64, 65-256, more.
class Histogram {
public:
    void note(long long ulps) {
        const long long size = ulps < 0 ? -ulps : ulps;
        worst_ = std::max(worst_, size);
        std::size_t bucket = 0;
        while (bucket + 1 < kLimits.size() && size > kLimits[bucket]) ++bucket;
        ++counts_[bucket];
        ++total_;
    }
    long long worst() const { return worst_; }
    long exact() const { return counts_[0]; }
    long total() const { return total_; }
    std::string text() const {
        static constexpr const char* kNames[] = {"0", "1", "2", "3-4", "5-8", "9-16", "17-64", "65-256", ">256"};
        std::string out;
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            out += std::string(kNames[i]) + ":" + std::to_string(counts_[i]) + " ";
        }
        return out + "worst " + std::to_string(worst_);
    }

private:
    static constexpr std::array<long long, 9> kLimits = {0, 1, 2, 4, 8, 16, 64, 256, INT64_MAX};
    std::array<long, 9> counts_{};
    long total_ = 0;
    long long worst_ = 0;
};

struct Survey {
    Histogram error[2];
    long differing = 0;
};

Survey survey(const std::vector<Single>& bases) {
    Survey result;
    const auto backends = test::availableBackends();
    std::vector<Unit> units;
    units.reserve(backends.size());
    for (const Backend backend : backends) units.emplace_back(backend);
    for (const Single base : bases) {
        Extended first{};
        for (std::size_t i = 0; i < units.size(); ++i) {
            Unit& unit = units[i];
            const Extended b = unit.load(base);
            const Extended power = unit.power(b, unit.load(Single::fromFloat(2.0F)));
            const Extended exact = unit.multiply(b, b);
            result.error[i].note(test::ulpDistance(power, exact));
            if (i == 0) first = power;
            if (i == 1 && !(power == first)) ++result.differing;
        }
    }
    return result;
}

void report(const char* name, const Survey& s) {
    const auto backends = test::availableBackends();
    for (std::size_t i = 0; i < backends.size(); ++i) {
        std::printf("%s, %s: exact %ld of %ld; |ulps| %s\n", name, test::backendName(backends[i]).c_str(), s.error[i].exact(),
                    s.error[i].total(), s.error[i].text().c_str());
    }
    if (backends.size() == 2) std::printf("%s: the backends differ on %ld\n", name, s.differing);
}

TEST(PowerAccuracy, IntegersOneToTenThousand) {
    std::vector<Single> bases;
    for (int b = 1; b <= 10000; ++b) bases.push_back(Single::fromFloat(static_cast<float>(b)));
    const Survey s = survey(bases);
    report("integers 1..10000", s);
    // 1, 2, 4, ..., 8192 at least are exact; the amplified error stays small for integers.
    for (const Histogram& h : s.error) {
        if (h.total() == 0) continue;
        EXPECT_GE(h.exact(), 14);
        EXPECT_LE(h.worst(), 32);
    }
    EXPECT_EQ(s.differing, 0) << "the same b^2 on every backend";
}

TEST(PowerAccuracy, RandomSingleBases) {
    std::mt19937 random(5);
    std::vector<Single> bases;
    // Every finite non-zero Single, denormals included, uniformly over the bit patterns.
    while (static_cast<long>(bases.size()) < kRandomBases) {
        const Single base{static_cast<std::uint32_t>(random())};
        if (base.exponentField() == 255 || (base.bits & 0x7FFFFFFFU) == 0) continue;
        bases.push_back(base);
    }
    const Survey s = survey(bases);
    report("random Single bases", s);
    for (const Histogram& h : s.error) {
        if (h.total() == 0) continue;
        EXPECT_LE(h.worst(), 400);
    }
    EXPECT_EQ(s.differing, 0) << "the same b^2 on every backend";
}

// The power's own b^2 for small integers, in units of the last place from b * b, the same on
// every backend: 10^2 one unit below 100 (so x^2 - 10x + 25 has a negative discriminant), 3^2
// and 6^2 exact.
TEST(PowerAccuracy, SmallIntegerSquaresOnEveryBackend) {
    constexpr long long kUnitsFromTheSquare[] = {0, 0, 0, 0, -1, 0, 2, 0, 1, -1, -1, 0};  // b = 1 .. 12
    for (const Backend backend : test::availableBackends()) {
        Unit unit(backend);
        const Extended two = unit.load(Single::fromFloat(2.0F));
        for (int b = 1; b <= 12; ++b) {
            const Extended base = unit.load(Single::fromFloat(static_cast<float>(b)));
            for (const Extended signedBase : {base, base.negated()}) {
                EXPECT_EQ(test::ulpDistance(unit.power(signedBase, two), unit.multiply(base, base)), kUnitsFromTheSquare[b - 1])
                    << backend << " b = " << (signedBase.sign() ? -b : b);
            }
        }
    }
}

TEST(PowerAccuracy, PowersOfTwoAreExact) {
    for (const Backend backend : test::availableBackends()) {
        Unit unit(backend);
        for (int k = -149; k <= 127; ++k) {
            const Extended b = unit.scale(unit.loadInteger(1), unit.loadInteger(k));
            EXPECT_EQ(unit.power(b, unit.loadInteger(2)), unit.multiply(b, b)) << backend << " 2^" << k;
        }
    }
}

}  // namespace
}  // namespace rootfind::arith
