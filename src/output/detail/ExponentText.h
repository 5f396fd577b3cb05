#pragma once
// The exponent part of a number in exponential notation, shared by the plain print text and
// the numeric fields' fallback: "E", the sign, two digits, three from 100 on.

namespace rootfind::output::detail {

// Hands the characters to put one by one: 8 -> "E+08"; -45 -> "E-45"; 100 -> "E+100".
template <typename Put>
constexpr void putExponent(int power, Put put) {
    const int magnitude = power < 0 ? -power : power;
    put('E');
    put(power < 0 ? '-' : '+');
    if (magnitude >= 100) put(static_cast<char>('0' + magnitude / 100));
    put(static_cast<char>('0' + magnitude / 10 % 10));
    put(static_cast<char>('0' + magnitude % 10));
}

}  // namespace rootfind::output::detail
