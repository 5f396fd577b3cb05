// The C++20 pieces that the browser build's C++ library lacks and gets from
// cmake/emscripten/LibcxxCompat.h: each against what the standard says it gives. The float
// to_chars rows are what a complete library (libstdc++) writes for the same values.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

struct Case {
    float value;
    const char* text;
};

TEST(LibcxxCompat, FloatToCharsWritesTheShortestTextTheStandardPicks) {
    const Case cases[] = {
        {0.0f, "0"}, {-0.0f, "-0"}, {1.0f, "1"}, {-2.5f, "-2.5"}, {0.1f, "0.1"}, {0.3f, "0.3"},
        {1e5f, "1e+05"},                   // scientific when shorter
        {123456.0f, "123456"}, {1234567.0f, "1234567"}, {16777216.0f, "16777216"},
        {1.5e7f, "1.5e+07"}, {1e10f, "1e+10"}, {1e21f, "1e+21"},
        {397605984.0f, "397605984"},       // whole digits are the value's own, not padded zeros
        {33554432.0f, "33554432"}, {100.0f, "100"},
        {0.001f, "0.001"},                 // fixed on a tie of length
        {0.0001f, "1e-04"}, {1e-5f, "1e-05"}, {9.999999e-5f, "9.999999e-05"},
        {3.4028235e38f, "3.4028235e+38"}, {1e-45f, "1e-45"}, {1.17549435e-38f, "1.1754944e-38"},
        {2.7182817f, "2.7182817"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, c.value);
        EXPECT_EQ(result.ec, std::errc{}) << c.text;
        EXPECT_EQ(std::string(buffer, result.ptr), c.text);
    }
    char small[4];
    EXPECT_EQ(std::to_chars(small, small + sizeof small, 123456.0f).ec, std::errc::value_too_large);
}

TEST(LibcxxCompat, ThreeWayComparisonsOfBytesAndTexts) {
    const std::array<std::uint8_t, 3> abc{'a', 'b', 'c'}, abd{'a', 'b', 'd'}, ab{'a', 'b'}, high{0xFF};
    const auto compare = [](const auto& x, const auto& y) {
        return std::lexicographical_compare_three_way(x.begin(), x.end(), y.begin(), y.end());
    };
    EXPECT_EQ(compare(abc, abd), std::strong_ordering::less);
    EXPECT_EQ(compare(abd, abc), std::strong_ordering::greater);
    EXPECT_EQ(compare(ab, abc), std::strong_ordering::less);  // a prefix comes first
    EXPECT_EQ(compare(abc, ab), std::strong_ordering::greater);
    EXPECT_EQ(compare(abc, abc), std::strong_ordering::equal);
    EXPECT_EQ(compare(high, abc), std::strong_ordering::greater);  // bytes compare unsigned

    using namespace std::string_view_literals;
    EXPECT_EQ("N"sv <=> "N"sv, std::strong_ordering::equal);
    EXPECT_EQ("N"sv <=> "n"sv, std::strong_ordering::less);
    EXPECT_EQ(""sv <=> "a"sv, std::strong_ordering::less);
    EXPECT_EQ("\xFF"sv <=> "a"sv, std::strong_ordering::greater);
    EXPECT_TRUE(std::is_eq(1 <=> 1));
    EXPECT_TRUE(std::is_lt(1 <=> 2) && std::is_lteq(1 <=> 2) && std::is_neq(1 <=> 2));
    EXPECT_TRUE(std::is_gt(2 <=> 1) && std::is_gteq(2 <=> 2));
}

TEST(LibcxxCompat, BitCastKeepsTheBits) {
    static_assert(std::bit_cast<std::uint32_t>(1.0f) == 0x3F800000U);
    EXPECT_EQ(std::bit_cast<float>(0xC0200000U), -2.5f);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(-0.0), 0x8000000000000000ULL);
}

}  // namespace
