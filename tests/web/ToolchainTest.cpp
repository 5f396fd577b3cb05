// What the program needs of the browser toolchain, together in one module built with
// Asyncify: C++20, exceptions that cross a suspension, and __int128 arithmetic.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <compare>
#include <cstdint>
#include <span>
#include <stdexcept>

// A wait for a real timer: the module suspends and resumes after it.
EM_ASYNC_JS(int, waitForTimer, (int milliseconds), {
    const start = Date.now();
    await new Promise(resolve => setTimeout(resolve, milliseconds));
    return Date.now() - start;
});

namespace {

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int suspendThenThrow() {
    waitForTimer(1);
    throw Fault("after the wait");
}

TEST(BrowserToolchain, SuspendsOnATimerAndResumes) {
    EXPECT_GE(waitForTimer(20), 15);
}

TEST(BrowserToolchain, ExceptionsCrossASuspension) {
    EXPECT_THROW(suspendThenThrow(), Fault);
}

TEST(BrowserToolchain, Int128AndThreeWayComparisonWork) {
    const unsigned __int128 product = static_cast<unsigned __int128>(0xFFFFFFFFFFFFFFFFULL) * 0xFFFFFFFFFFFFFFFFULL;
    EXPECT_EQ(static_cast<std::uint64_t>(product >> 64), 0xFFFFFFFFFFFFFFFEULL);
    EXPECT_EQ(static_cast<std::uint64_t>(product), 1U);
    EXPECT_TRUE((std::uint64_t{1} <=> std::uint64_t{2}) < 0);
    const int values[] = {1, 2, 3};
    EXPECT_EQ(std::span<const int>(values).subspan(1).front(), 2);
}

}  // namespace
