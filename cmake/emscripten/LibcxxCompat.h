#pragma once
// What the C++ library of Debian's emscripten (libc++ 13) lacks of the C++20 this code uses,
// given to every file of the browser build. Each piece switches itself off when the library
// has it.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace rootfind_compat {

// std::to_chars of a float without a format: the shortest digits that read back as
// the value, written fixed or scientific (printf's %e form), whichever is shorter, fixed on a
// tie. The C library rounds each precision correctly, so the first that reads back is the
// shortest and, of its length, the nearest.
template <class T>
std::to_chars_result shortestToChars(char* first, char* last, T value) {
    static_assert(sizeof(T) == sizeof(float), "the buffers hold a float's digits");
    char text[64];
    if (!std::isfinite(value)) {
        std::snprintf(text, sizeof text, "%s%s", std::signbit(value) ? "-" : "", std::isnan(value) ? "nan" : "inf");
    } else {
        char scientific[40];
        for (int precision = 0; precision < 17; ++precision) {
            std::snprintf(scientific, sizeof scientific, "%.*e", precision, static_cast<double>(value));
            const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(scientific, nullptr))
                                                       : static_cast<T>(std::strtod(scientific, nullptr));
            if (back == value) break;
        }
        // "-d.ddde+XX": the sign, the digits without the point, the exponent.
        const char* at = scientific;
        std::string_view sign = *at == '-' ? (++at, "-") : "";
        char digits[24];
        std::size_t count = 0;
        for (; *at != 'e'; ++at) {
            if (*at != '.') digits[count++] = *at;
        }
        const int exponent = std::atoi(at + 1);
        char fixed[64];
        std::size_t length = 0;
        for (char c : sign) fixed[length++] = c;
        if (exponent >= 0 && static_cast<std::size_t>(exponent) + 1 >= count) {
            // Whole digits only: of those of the same length, the nearest is the value's own.
            length = static_cast<std::size_t>(std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(value)));
        } else if (exponent >= 0) {
            for (std::size_t i = 0; i < count; ++i) {
                if (i == static_cast<std::size_t>(exponent) + 1) fixed[length++] = '.';
                fixed[length++] = digits[i];
            }
        } else {
            fixed[length++] = '0';
            fixed[length++] = '.';
            for (int i = -1; i > exponent; --i) fixed[length++] = '0';
            for (std::size_t i = 0; i < count; ++i) fixed[length++] = digits[i];
        }
        fixed[length] = '\0';
        std::strcpy(text, length <= std::strlen(scientific) ? fixed : scientific);
    }
    const std::size_t size = std::strlen(text);
    if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc{}};
}

}  // namespace rootfind_compat

namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
    return rootfind_compat::shortestToChars(first, last, value);
}
}  // namespace std
#endif

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
#endif

#if !defined(__cpp_lib_three_way_comparison)
// libc++ 13 has is_lt, is_lteq, is_gt and is_gteq, not these two.
constexpr bool is_eq(partial_ordering order) noexcept { return order == 0; }
constexpr bool is_neq(partial_ordering order) noexcept { return order != 0; }

template <class Left, class Right>
constexpr auto lexicographical_compare_three_way(Left first1, Left last1, Right first2, Right last2)
    -> decltype(*first1 <=> *first2) {
    for (; first1 != last1 && first2 != last2; ++first1, ++first2) {
        if (auto order = *first1 <=> *first2; order != 0) return order;
    }
    if (first1 != last1) return strong_ordering::greater;
    if (first2 != last2) return strong_ordering::less;
    return strong_ordering::equal;
}

template <class Char, class Traits>
constexpr strong_ordering operator<=>(basic_string_view<Char, Traits> left,
                                      basic_string_view<Char, Traits> right) noexcept {
    const int order = left.compare(right);
    return order < 0 ? strong_ordering::less : order > 0 ? strong_ordering::greater : strong_ordering::equal;
}
#endif

}  // namespace std
