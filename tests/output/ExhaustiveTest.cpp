// Every finite Single, on every arithmetic backend, against the exact reference: the print text
// and the "##" field must agree, the 16-digit forms may differ by one unit in the last place
// (counted and shown), and the backends must give the same forms. Runs on all cores.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExactReference.h"
#include "OutputFixture.h"
#include "ReferenceCheck.h"

namespace rootfind::output::testing {
namespace {

// Each worker fills a Tally of its own, and these are merged at the end. values counts a Single
// once, whereas the disagreements count once per backend, so they can't be read as a share of
// values without the number of backends.
struct Tally {
    std::uint64_t values = 0;
    std::uint64_t textDisagreements = 0;
    std::uint64_t fieldDisagreements = 0;
    std::uint64_t formDisagreements = 0;
    std::uint64_t lastDigitDifferences = 0;
    std::uint64_t backendDifferences = 0;
    double widestLastDigitDistance = 0;  // of the exact value from a digit boundary

    void add(const Tally& other) {
        // The distance is a maximum over all workers, the other members are sums.
        widestLastDigitDistance = std::max(widestLastDigitDistance, other.widestLastDigitDistance);
        values += other.values;
        textDisagreements += other.textDisagreements;
        fieldDisagreements += other.fieldDisagreements;
        formDisagreements += other.formDisagreements;
        lastDigitDifferences += other.lastDigitDifferences;
        backendDifferences += other.backendDifferences;
    }
};

// Shares the sweep between threads through one atomic counter: a worker takes the next unit of
// work whenever it is free, so slow binades don't hold up a fixed share. The mutex guards the
// merged tally and the examples. The accessors take no lock and are meant to be read after run()
// has returned.
class Sweep {
public:
    explicit Sweep(std::vector<arith::Backend> backends) : backends_(std::move(backends)) {}

    void run(unsigned threads) {
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t) workers.emplace_back([this] { work(); });
        // The joins make all merges visible to the caller and end the workers' use of this object.
        for (std::thread& w : workers) w.join();
    }

    const Tally& tally() const { return tally_; }
    const std::vector<std::string>& examples() const { return examples_; }

private:
    // One unit of work: one exponent field with one sign (2^23 values).
    static constexpr unsigned kUnits = 255 * 2;
    static constexpr std::size_t kMaxExamples = 40;

    void work() {
        // Every worker builds its own arithmetic units, so no unit is shared between threads.
        std::vector<arith::Unit> units;
        for (arith::Backend b : backends_) units.emplace_back(b);
        Tally local;
        // The increment hands each number to exactly one worker. Numbers stop at 509, so the
        // exponent field stays at 254 or below and infinities and NaNs are left out.
        for (unsigned u = nextUnit_++; u < kUnits; u = nextUnit_++) {
            // The lowest bit of the number is the sign and the rest the exponent field: 254 walks
            // from 1.0 up to just below 2, and 255 walks the negatives of the same values.
            for (BinadeWalker walker(u / 2, u % 2 != 0); !walker.done(); walker.next()) {
                const arith::Single value = walker.value();
                // Refers to the walker's own digits, which next() overwrites, so it holds for this
                // pass only.
                const ExactDigits& exact = walker.digits();
                ++local.values;
                DecimalForm first;
                for (std::size_t i = 0; i < units.size(); ++i) {
                    const ValueCheck check = checkValue(units[i], value, exact);
                    // A difference in the last digit alone is tolerated and does not make the
                    // value bad; it is counted separately below.
                    const bool bad = check.text != Verdict::Same || check.field != Verdict::Same ||
                                     check.form == Verdict::Disagrees;
                    local.textDisagreements += check.text != Verdict::Same;
                    local.fieldDisagreements += check.field != Verdict::Same;
                    local.formDisagreements += check.form == Verdict::Disagrees;
                    const bool lastDigit = check.form == Verdict::LastDigitDiffers;
                    local.lastDigitDifferences += lastDigit;
                    if (lastDigit) {
                        local.widestLastDigitDistance =
                            std::max(local.widestLastDigitDistance, walker.distanceToBoundary());
                    }
                    // The form of the first backend becomes the yardstick for the others, so a
                    // difference is counted once for each later backend that departs from it.
                    if (i == 0) first = check.found;
                    const bool otherBackend = i > 0 && !(check.found == first);
                    local.backendDifferences += otherBackend;
                    // Reading the counter here keeps ordinary last-digit differences from taking
                    // the mutex once ten are noted. Only the first backend supplies such examples,
                    // so one value isn't listed repeatedly.
                    if (bad || otherBackend || (lastDigit && i == 0 && lastDigitShown_ < 10)) {
                        note(units[i], value, exact, bad || otherBackend);
                    }
                }
            }
        }
        // The lock is taken once per worker for the merge, not once per value.
        const std::lock_guard lock(mutex_);
        tally_.add(local);
    }

    void note(arith::Unit& unit, arith::Single value, const ExactDigits& exact, bool fault) {
        const std::lock_guard lock(mutex_);
        if (!fault) {
            // Checked again under the lock, since several workers may have passed the earlier test
            // together. The limit of ten leaves at least thirty of the forty places for faults.
            if (lastDigitShown_ >= 10) return;
            ++lastDigitShown_;
        }
        if (examples_.size() >= kMaxExamples) return;
        std::ostringstream line;
        line << (fault ? "FAULT " : "last digit ") << unit.backend() << " " << describeCheck(unit, value, exact);
        examples_.push_back(line.str());
    }

    std::vector<arith::Backend> backends_;
    std::atomic<unsigned> nextUnit_{0};
    std::mutex mutex_;
    Tally tally_;
    std::vector<std::string> examples_;
    std::atomic<int> lastDigitShown_{0};
};

TEST(ExhaustiveNumberText, EveryFiniteSingleOnEveryBackend) {
    // hardware_concurrency() may return 0 when the number is unknown, and without a worker nothing
    // would be swept.
    const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    const auto start = std::chrono::steady_clock::now();
    Sweep sweep(availableBackends());
    sweep.run(threads);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const Tally& t = sweep.tally();
    std::printf("values %llu on %zu backend(s), %u threads, %.0f s\n", static_cast<unsigned long long>(t.values),
                availableBackends().size(), threads, seconds);
    std::printf("text disagreements %llu, field disagreements %llu, 16-digit form faults %llu, "
                "16-digit last-digit differences %llu (summed over the backends), backend differences %llu\n",
                static_cast<unsigned long long>(t.textDisagreements), static_cast<unsigned long long>(t.fieldDisagreements),
                static_cast<unsigned long long>(t.formDisagreements), static_cast<unsigned long long>(t.lastDigitDifferences),
                static_cast<unsigned long long>(t.backendDifferences));
    std::printf("widest distance of a last-digit difference from a digit boundary: %.6f units\n",
                t.widestLastDigitDistance);
    // The examples are printed before the expectations, so they are in the output whatever the
    // checks decide.
    for (const std::string& line : sweep.examples()) std::printf("  %s\n", line.c_str());

    // 255 * 2 * 2^23 = 4278190080, which confirms that every unit of work was taken once and
    // walked to its end.
    EXPECT_EQ(t.values, 255ULL * 2 * BinadeWalker::kFractions);  // every finite pattern, both zeros
    EXPECT_EQ(t.textDisagreements, 0U);
    EXPECT_EQ(t.fieldDisagreements, 0U);
    EXPECT_EQ(t.formDisagreements, 0U);
    EXPECT_EQ(t.backendDifferences, 0U);
    // The scaled fraction carries at most two roundings of 2^-64 relative (the table entry and
    // the product), 2^-63 * 10^16 < 0.0011 units of the 16th digit: a last-digit difference is
    // only the table scaling meeting a boundary if the exact value lies that close to one.
    EXPECT_LT(t.widestLastDigitDistance, 0.0011);
}

}  // namespace
}  // namespace rootfind::output::testing
