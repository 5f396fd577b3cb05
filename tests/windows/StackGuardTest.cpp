// The stack protector's guard of a Windows program: set before the program runs to a value
// that differs each time it is made, and an overwritten guard ends the process at once with
// the system's code for a stack overrun.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <set>

#include "platform/windows/StackGuard.h"

namespace rootfind::platform::windows {
namespace {

constexpr int kStackBufferOverrun = static_cast<int>(0xC0000409U);

TEST(StackGuard, IsSetBeforeTheProgramRunsAndHasAZeroLowByte) {
    const std::uint64_t guard = stackGuard();
    EXPECT_EQ(guard & 0xFFU, 0U) << "a string copy cannot write the guard back";
    EXPECT_NE(guard >> 8, 0U);
    EXPECT_NE(guard, freshStackGuard()) << "the guard in force was made when the process started";
}

// Made again and again, the guard never repeats: a constant, a clock read too coarsely or a
// source giving the same value would.
TEST(StackGuard, FreshGuardsDoNotRepeat) {
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t guard = freshStackGuard();
        EXPECT_EQ(guard & 0xFFU, 0U);
        seen.insert(guard);
    }
    EXPECT_EQ(seen.size(), 1000U);
}

// Each source gives a new value each time it is asked; the processor's may be missing (an old
// processor, or one a virtual machine hides it on), the system's is always there.
TEST(StackGuard, TheSourcesGiveNewValues) {
    const std::optional<std::uint64_t> system1 = systemRandom();
    const std::optional<std::uint64_t> system2 = systemRandom();
    ASSERT_TRUE(system1.has_value());
    ASSERT_TRUE(system2.has_value());
    EXPECT_NE(*system1, *system2);
    if (const std::optional<std::uint64_t> first = processorRandom()) {
        const std::optional<std::uint64_t> second = processorRandom();
        ASSERT_TRUE(second.has_value());
        EXPECT_NE(*first, *second);
    }
}

// Writes past the end of an array of its own; the guard beside it is overwritten before the
// function returns.
__attribute__((noinline)) void overrun(std::size_t length) {
    char buffer[8];
    char* at = buffer;
    asm volatile("" : "+r"(at), "+r"(length));  // the compiler no longer knows either length
    for (std::size_t i = 0; i < length; ++i) at[i] = 'x';
    asm volatile("" : : "r"(at) : "memory");
}

TEST(StackGuardDeathTest, AnOverrunArrayEndsTheProcessWithTheOverrunCode) {
    EXPECT_EXIT(
        {
            overrun(sizeof(void*) * 6);
            std::exit(0);
        },
        [](int code) { return code == kStackBufferOverrun; }, "");
}

}  // namespace
}  // namespace rootfind::platform::windows
