// Each operation on the software model, on the coprocessor backend (with its status-word
// handling and fatality test), and as the bare long double operation (the x87 instruction the
// compiler emits: the floor), on the same operands in one run. Compare the three per operation.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>

#include "arith/Unit.h"
#include "arith/soft/Soft.h"

namespace rootfind::arith {
namespace {

constexpr std::size_t kOperands = 1024;

// Normal numbers around 1 (the solver's values lie well inside the range), both signs for the
// additions, positive ones for the square root.
struct Operands {
    std::array<Extended, kOperands> left{};
    std::array<Extended, kOperands> right{};
    Operands() {
        std::mt19937_64 random(42);
        for (std::size_t i = 0; i < kOperands; ++i) {
            left[i] = {random() | 0x8000000000000000ULL, static_cast<std::uint16_t>(0x3FFF + random() % 64 - 32)};
            right[i] = {random() | 0x8000000000000000ULL,
                        static_cast<std::uint16_t>((0x3FFF + random() % 64 - 32) | ((random() & 1) != 0 ? 0x8000 : 0))};
        }
    }
};
const Operands& operands() {
    static const Operands instance;
    return instance;
}

template <typename Op>
void runUnit(benchmark::State& state, Backend backend, Op op) {
    Unit unit(backend);
    if (unit.backend() != backend) {
        state.SkipWithError("backend not built");
        return;
    }
    const Operands& o = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(unit, o.left[i], o.right[i]));
        i = (i + 1) % kOperands;
    }
}

#define ROOTFIND_UNIT_BENCHMARKS(name, expression)                                                 \
    void name##Software(benchmark::State& state) {                                                 \
        runUnit(state, Backend::Software, [](Unit& u, Extended a, Extended b) { return expression; }); \
    }                                                                                              \
    void name##Coprocessor(benchmark::State& state) {                                              \
        runUnit(state, Backend::Coprocessor, [](Unit& u, Extended a, Extended b) { return expression; }); \
    }                                                                                              \
    BENCHMARK(name##Software);                                                                     \
    BENCHMARK(name##Coprocessor);

ROOTFIND_UNIT_BENCHMARKS(Add, u.add(a, b))
ROOTFIND_UNIT_BENCHMARKS(Multiply, u.multiply(a, b))
ROOTFIND_UNIT_BENCHMARKS(Divide, u.divide(a, b))
ROOTFIND_UNIT_BENCHMARKS(SquareRoot, (static_cast<void>(b), u.squareRoot(a)))
ROOTFIND_UNIT_BENCHMARKS(StoreSingle, (static_cast<void>(b), u.storeSingle(a)))
ROOTFIND_UNIT_BENCHMARKS(Power, (static_cast<void>(b), u.power(a, Extended{0x8000000000000000ULL, 0x4000})))

// The software model's functions called directly, without the unit around them (no backend
// choice, no fatality test): what the model itself costs.
template <typename Op>
void runModel(benchmark::State& state, Op op) {
    const Operands& o = operands();
    soft::Context context{kSystemControlWord};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(context, o.left[i], o.right[i]));
        i = (i + 1) % kOperands;
    }
}
void AddModel(benchmark::State& state) { runModel(state, soft::extAdd); }
void MultiplyModel(benchmark::State& state) { runModel(state, soft::extMultiply); }
void DivideModel(benchmark::State& state) { runModel(state, soft::extDivide); }
BENCHMARK(AddModel);
BENCHMARK(MultiplyModel);
BENCHMARK(DivideModel);

#if defined(ROOTFIND_X87)
static_assert(sizeof(long double) == 16, "the bare benchmarks use the x87 long double");

std::array<long double, kOperands> bareOperands(const std::array<Extended, kOperands>& values) {
    std::array<long double, kOperands> out{};
    for (std::size_t i = 0; i < kOperands; ++i) {
        std::memset(&out[i], 0, sizeof(long double));
        std::memcpy(&out[i], &values[i], 10);
    }
    return out;
}

template <typename Op>
void runBare(benchmark::State& state, Op op) {
    const auto left = bareOperands(operands().left);
    const auto right = bareOperands(operands().right);
    std::size_t i = 0;
    for (auto _ : state) {
        long double a = left[i];
        long double b = right[i];
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        auto result = op(a, b);
        benchmark::DoNotOptimize(result);
        i = (i + 1) % kOperands;
    }
}

void AddBare(benchmark::State& state) { runBare(state, [](long double a, long double b) { return a + b; }); }
void MultiplyBare(benchmark::State& state) { runBare(state, [](long double a, long double b) { return a * b; }); }
void DivideBare(benchmark::State& state) { runBare(state, [](long double a, long double b) { return a / b; }); }
void SquareRootBare(benchmark::State& state) {
    runBare(state, [](long double a, long double) {
        long double r;
        asm("fsqrt" : "=t"(r) : "0"(a));
        return r;
    });
}
void StoreSingleBare(benchmark::State& state) { runBare(state, [](long double a, long double) { return static_cast<float>(a); }); }
// The instruction sequence of the power operation alone: t = 2 log2(x), n = round(t), 2^(t - n) scaled by n.
void PowerBare(benchmark::State& state) {
    runBare(state, [](long double a, long double) {
        long double r;
        const long double two = 2.0L;
        asm("fldt %[y]\n\tfxch\n\tfyl2x\n\tfld %%st(0)\n\tfrndint\n\tfxch\n\tfsub %%st(1), %%st\n\t"
            "f2xm1\n\tfld1\n\tfaddp\n\tfscale\n\tfstp %%st(1)"
            : "=t"(r)
            : "0"(a), [y] "m"(two));
        return r;
    });
}
// The instruction alone with its operands already in registers: a chain of dependent
// instructions, so this is the latency, with no memory traffic at all (fldt/fstpt of the 80-bit
// format cost more than the arithmetic on this machine class; every Unit operation pays them).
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
BENCHMARK(AddBare);
BENCHMARK(MultiplyBare);
BENCHMARK(DivideBare);
BENCHMARK(SquareRootBare);
BENCHMARK(StoreSingleBare);
BENCHMARK(PowerBare);
#endif

}  // namespace
}  // namespace rootfind::arith
