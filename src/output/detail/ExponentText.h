#pragma once
// The exponent part of a number in exponential notation, shared by the plain print text and
// the numeric fields' fallback: "E", the sign, two digits, three from 100 on.

#include <array>
#include <cstdint>
#include <string_view>

namespace rootfind::output::detail {

struct ExponentText {
    std::array<char, 5> chars{};
    std::uint8_t size = 0;

    std::string_view view() const { return {chars.data(), size}; }
};

// 8 -> "E+08"; -45 -> "E-45"; 100 -> "E+100".
constexpr ExponentText exponentText(int power) {
    ExponentText text;
    const int magnitude = power < 0 ? -power : power;
    const auto push = [&text](char ch) { text.chars[text.size++] = ch; };
    push('E');
    push(power < 0 ? '-' : '+');
    if (magnitude >= 100) push(static_cast<char>('0' + magnitude / 100));
    push(static_cast<char>('0' + magnitude / 10 % 10));
    push(static_cast<char>('0' + magnitude % 10));
    return text;
}

}  // namespace rootfind::output::detail
