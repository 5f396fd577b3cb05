#pragma once
// What the C++ library of Debian's emscripten (libc++ 13) lacks of the C++20 this code uses,
// given to every file of the browser build. Each piece switches itself off when the library
// has it.

#include <algorithm>
#include <bit>
#include <compare>
#include <string_view>
#include <version>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}
#endif

#if !defined(__cpp_lib_three_way_comparison)
constexpr bool is_eq(partial_ordering order) noexcept { return order == 0; }
constexpr bool is_neq(partial_ordering order) noexcept { return order != 0; }
constexpr bool is_lt(partial_ordering order) noexcept { return order < 0; }
constexpr bool is_lteq(partial_ordering order) noexcept { return order <= 0; }
constexpr bool is_gt(partial_ordering order) noexcept { return order > 0; }
constexpr bool is_gteq(partial_ordering order) noexcept { return order >= 0; }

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
