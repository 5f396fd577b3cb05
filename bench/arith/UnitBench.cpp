// Each operation of the unit on the software model and on the coprocessor backend (with its
// status-word handling and fatality test), beside the floor: the bare x87 instruction sequence
// fld m80; fld m80; op; fstp m80, written in assembly so that the compiler adds nothing. All of
// them read the same operands from one pool of 65,536 pairs, too many for a branch predictor to
// learn the software model's paths, and write their results to memory; the ratios at the end
// compare each with its floor.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "../RatioReport.h"
#include "arith/Unit.h"
#include "arith/soft/Soft.h"

namespace rootfind::arith {
namespace {

constexpr std::size_t kPool = 65536;
// Results go round a small ring that stays in the first-level cache.
constexpr std::size_t kResults = 256;

struct Pair {
    Extended left;
    Extended right;
};

// A normal value: the integer bit and a random fraction, and one in four a widened Single (24
// significant bits, as the typed coefficients are); the exponent 2^offset.
Extended normal(std::mt19937_64& random, int offset, bool negative) {
    std::uint64_t significand = random() | 0x8000000000000000ULL;
    if (random() % 4 == 0) significand &= 0xFFFFFF0000000000ULL;
    return {significand, static_cast<std::uint16_t>((Extended::kBias + offset) | (negative ? 0x8000 : 0))};
}

int offset(std::mt19937_64& random, int spread) {
    return static_cast<int>(random() % static_cast<std::uint64_t>(2 * spread + 1)) - spread;
}

// The operands of the four basic operations: both signs, exponents within 2^-32..2^32 for seven
// pairs in eight (aligned by a few places or by dozens) and up to 2^+-200 for the eighth (one
// operand shifted out of the other's reach); one pair in sixteen nearly cancels (the same
// exponent and leading bits, opposite signs, as b^2 - 4ac does when the roots are close).
std::vector<Pair> arithmeticMix() {
    std::mt19937_64 random(20261224);
    std::vector<Pair> pool(kPool);
    for (Pair& p : pool) {
        const int spread = random() % 8 == 0 ? 200 : 32;
        p.left = normal(random, offset(random, spread), (random() & 1) != 0);
        p.right = normal(random, offset(random, spread), (random() & 1) != 0);
        if (random() % 16 == 0) {
            p.right = {p.left.significand ^ (random() >> (1 + random() % 63)), static_cast<std::uint16_t>(p.left.signExponent ^ 0x8000)};
            p.right.significand |= 0x8000000000000000ULL;
        }
    }
    return pool;
}

// The square root's operands: positive, of both exponent parities, up to 2^+-200.
std::vector<Pair> positiveMix() {
    std::mt19937_64 random(20261225);
    std::vector<Pair> pool(kPool);
    for (Pair& p : pool) {
        p.left = normal(random, offset(random, 200), false);
        p.right = p.left;
    }
    return pool;
}

// Values a Single can hold, of both signs, up to 2^+-100: for the store and the power.
std::vector<Pair> singleRangeMix() {
    std::mt19937_64 random(20261226);
    std::vector<Pair> pool(kPool);
    for (Pair& p : pool) {
        p.left = normal(random, offset(random, 100), (random() & 1) != 0);
        p.right = p.left;
    }
    return pool;
}

const std::vector<Pair>& arithmeticPool() {
    static const std::vector<Pair> pool = arithmeticMix();
    return pool;
}
const std::vector<Pair>& positivePool() {
    static const std::vector<Pair> pool = positiveMix();
    return pool;
}
const std::vector<Pair>& singleRangePool() {
    static const std::vector<Pair> pool = singleRangeMix();
    return pool;
}

// op(pair, result) writes its result straight into the ring.
template <typename Result, typename Op>
void runOverPool(benchmark::State& state, const std::vector<Pair>& pool, Op op) {
    std::array<Result, kResults> results{};
    std::size_t i = 0;
    for (auto _ : state) {
        op(pool[i], results[i % kResults]);
        i = (i + 1) % kPool;
    }
    benchmark::DoNotOptimize(results);
    state.SetItemsProcessed(state.iterations());
}

template <typename Result, typename Op>
void runUnit(benchmark::State& state, Backend backend, const std::vector<Pair>& pool, Op op) {
    Unit unit(backend);
    if (unit.backend() != backend) {
        state.SkipWithError("no coprocessor backend in this build");
        return;
    }
    runOverPool<Result>(state, pool, [&unit, op](const Pair& p, Result& out) { out = op(unit, p.left, p.right); });
}

#define ROOTFIND_UNIT_BENCHMARKS(name, Result, pool, expression)                                   \
    void name##Software(benchmark::State& state) {                                                 \
        runUnit<Result>(state, Backend::Software, pool(), [](Unit& u, Extended a, Extended b) { return expression; }); \
    }                                                                                              \
    void name##Coprocessor(benchmark::State& state) {                                              \
        runUnit<Result>(state, Backend::Coprocessor, pool(), [](Unit& u, Extended a, Extended b) { return expression; }); \
    }                                                                                              \
    BENCHMARK(name##Software);                                                                     \
    BENCHMARK(name##Coprocessor);

constexpr Extended kTwo{0x8000000000000000ULL, 0x4000};

ROOTFIND_UNIT_BENCHMARKS(Add, Extended, arithmeticPool, u.add(a, b))
ROOTFIND_UNIT_BENCHMARKS(Multiply, Extended, arithmeticPool, u.multiply(a, b))
ROOTFIND_UNIT_BENCHMARKS(Divide, Extended, arithmeticPool, u.divide(a, b))
ROOTFIND_UNIT_BENCHMARKS(SquareRoot, Extended, positivePool, (static_cast<void>(b), u.squareRoot(a)))
ROOTFIND_UNIT_BENCHMARKS(StoreSingle, Single, singleRangePool, (static_cast<void>(b), u.storeSingle(a)))
ROOTFIND_UNIT_BENCHMARKS(Power, Extended, singleRangePool, (static_cast<void>(b), u.power(a, kTwo)))

// The software model's functions called directly, without the unit around them (no backend
// choice, no fatality test): what the model itself costs.
template <typename Op>
void runModel(benchmark::State& state, const std::vector<Pair>& pool, Op op) {
    soft::Context context{kSystemControlWord};
    runOverPool<Extended>(state, pool, [&context, op](const Pair& p, Extended& out) { out = op(context, p.left, p.right); });
}
void AddModel(benchmark::State& state) { runModel(state, arithmeticPool(), soft::extAdd); }
void MultiplyModel(benchmark::State& state) { runModel(state, arithmeticPool(), soft::extMultiply); }
void DivideModel(benchmark::State& state) { runModel(state, arithmeticPool(), soft::extDivide); }
void SquareRootModel(benchmark::State& state) {
    runModel(state, positivePool(), [](soft::Context& c, Extended a, Extended) { return soft::extSquareRoot(c, a); });
}
BENCHMARK(AddModel);
BENCHMARK(MultiplyModel);
BENCHMARK(DivideModel);
BENCHMARK(SquareRootModel);

#if defined(ROOTFIND_X87)
// The floor: the instruction between two loads from the pool and a store to the results, and
// nothing else.
#define ROOTFIND_BARE_BINARY(name, instruction)                                                    \
    void name##Bare(benchmark::State& state) {                                                     \
        runOverPool<Extended>(state, arithmeticPool(), [](const Pair& p, Extended& out) {          \
            asm volatile("fldt %[b]\n\tfldt %[a]\n\t" instruction "\n\tfstpt %[z]"                 \
                         : [z] "=m"(out)                                                           \
                         : [a] "m"(p.left), [b] "m"(p.right)                                       \
                         : "st", "st(1)");                                                         \
        });                                                                                        \
    }                                                                                              \
    BENCHMARK(name##Bare);
ROOTFIND_BARE_BINARY(Add, "faddp %%st, %%st(1)")
ROOTFIND_BARE_BINARY(Multiply, "fmulp %%st, %%st(1)")
ROOTFIND_BARE_BINARY(Divide, "fdivp %%st, %%st(1)")
#undef ROOTFIND_BARE_BINARY

void SquareRootBare(benchmark::State& state) {
    runOverPool<Extended>(state, positivePool(), [](const Pair& p, Extended& out) {
        asm volatile("fldt %[a]\n\tfsqrt\n\tfstpt %[z]" : [z] "=m"(out) : [a] "m"(p.left) : "st");
    });
}
void StoreSingleBare(benchmark::State& state) {
    runOverPool<Single>(state, singleRangePool(), [](const Pair& p, Single& out) {
        asm volatile("fldt %[a]\n\tfstps %[z]" : [z] "=m"(out.bits) : [a] "m"(p.left) : "st");
    });
}
// The instruction sequence of the power operation alone: t = 2 log2(x), n = round(t), 2^(t - n)
// scaled by n.
void PowerBare(benchmark::State& state) {
    runOverPool<Extended>(state, singleRangePool(), [](const Pair& p, Extended& out) {
        asm volatile("fldt %[y]\n\tfldt %[x]\n\tfyl2x\n\tfld %%st(0)\n\tfrndint\n\tfxch\n\tfsub %%st(1), %%st\n\t"
                     "f2xm1\n\tfld1\n\tfaddp\n\tfscale\n\tfstp %%st(1)\n\tfstpt %[z]"
                     : [z] "=m"(out)
                     : [x] "m"(p.left), [y] "m"(kTwo)
                     : "st", "st(1)");
    });
}
BENCHMARK(SquareRootBare);
BENCHMARK(StoreSingleBare);
BENCHMARK(PowerBare);

// What the compiler makes of the same operation on long double through the benchmark library's
// keep-alive idiom (it spills both operands and reloads them): the x87 with the usual
// overheads of C++ code around it.
static_assert(sizeof(long double) == 16, "the compiled x87 benchmarks use the x87 long double");
template <typename Op>
void runLongDouble(benchmark::State& state, Op op) {
    std::vector<long double> left(kPool);
    std::vector<long double> right(kPool);
    for (std::size_t i = 0; i < kPool; ++i) {
        __builtin_memcpy(&left[i], &arithmeticPool()[i].left, 10);
        __builtin_memcpy(&right[i], &arithmeticPool()[i].right, 10);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        long double a = left[i];
        long double b = right[i];
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        auto result = op(a, b);
        benchmark::DoNotOptimize(result);
        i = (i + 1) % kPool;
    }
}
void AddLongDouble(benchmark::State& state) { runLongDouble(state, [](long double a, long double b) { return a + b; }); }
BENCHMARK(AddLongDouble);

// The instruction alone with its operands already in registers: a chain of dependent
// instructions, so this is its latency, with no memory traffic at all (fldt and fstpt of the
// 80-bit format cost more than the arithmetic on this machine class; every operation pays them).
template <typename Step>
void runRegisters(benchmark::State& state, Step step) {
    long double x = 1.0L;
    const long double y = 1.0000001L;
    benchmark::DoNotOptimize(x);
    for (auto _ : state) x = step(x, y);
    benchmark::DoNotOptimize(x);
}
void AddRegisters(benchmark::State& state) {
    runRegisters(state, [](long double x, long double y) {
        asm volatile("fadd %%st(1), %%st" : "+t"(x) : "u"(y));
        return x;
    });
}
void MultiplyRegisters(benchmark::State& state) {
    runRegisters(state, [](long double x, long double y) {
        asm volatile("fmul %%st(1), %%st" : "+t"(x) : "u"(y));
        return x;
    });
}
void DivideRegisters(benchmark::State& state) {
    runRegisters(state, [](long double x, long double y) {
        asm volatile("fdiv %%st(1), %%st" : "+t"(x) : "u"(y));
        return x;
    });
}
void SquareRootRegisters(benchmark::State& state) {
    runRegisters(state, [](long double x, long double) {
        asm volatile("fsqrt" : "+t"(x));
        return x;
    });
}
BENCHMARK(AddRegisters);
BENCHMARK(MultiplyRegisters);
BENCHMARK(DivideRegisters);
BENCHMARK(SquareRootRegisters);
#endif

constexpr bench::Ratio kRatios[] = {
    {"software add / bare fadd", "AddSoftware", "AddBare"},
    {"software multiply / bare fmul", "MultiplySoftware", "MultiplyBare"},
    {"software divide / bare fdiv", "DivideSoftware", "DivideBare"},
    {"software square root / bare fsqrt", "SquareRootSoftware", "SquareRootBare"},
    {"software store to Single / bare fstp m32", "StoreSingleSoftware", "StoreSingleBare"},
    {"coprocessor add / bare fadd", "AddCoprocessor", "AddBare"},
    {"coprocessor multiply / bare fmul", "MultiplyCoprocessor", "MultiplyBare"},
    {"coprocessor divide / bare fdiv", "DivideCoprocessor", "DivideBare"},
    {"coprocessor square root / bare fsqrt", "SquareRootCoprocessor", "SquareRootBare"},
    {"coprocessor store to Single / bare fstp m32", "StoreSingleCoprocessor", "StoreSingleBare"},
    {"software power / its bare instruction sequence", "PowerSoftware", "PowerBare"},
    {"coprocessor power / its bare instruction sequence", "PowerCoprocessor", "PowerBare"},
    {"compiled long double add / bare fadd", "AddLongDouble", "AddBare"},
};

}  // namespace
}  // namespace rootfind::arith

int main(int argc, char** argv) { return rootfind::bench::runWithRatios(argc, argv, rootfind::arith::kRatios); }
