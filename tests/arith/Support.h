#pragma once
// Helpers shared by the arithmetic tests: hex forms of the values, the backends to run on, and
// values written as the 20 hex digits of the x87 memory layout.

#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "arith/Extended.h"
#include "arith/Unit.h"

namespace rootfind::arith {

inline std::ostream& operator<<(std::ostream& out, Extended value) {
    std::ostringstream text;
    text << std::hex << std::uppercase << std::setfill('0') << std::setw(4) << value.signExponent << std::setw(16)
         << value.significand;
    return out << text.str();
}

inline std::ostream& operator<<(std::ostream& out, Single value) {
    std::ostringstream text;
    text << std::hex << std::uppercase << std::setfill('0') << std::setw(8) << value.bits;
    return out << text.str();
}

inline std::ostream& operator<<(std::ostream& out, Backend backend) {
    return out << (backend == Backend::Coprocessor ? "Coprocessor" : "Software");
}

}  // namespace rootfind::arith

namespace rootfind::arith::test {

// "3FFF8000000000000000" -> 1.0
inline Extended ext(std::string_view hex20) {
    const std::string text(hex20);
    return {std::stoull(text.substr(4), nullptr, 16), static_cast<std::uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16))};
}

inline std::string hexFlags(std::uint16_t flags) {
    std::ostringstream text;
    text << std::hex << std::uppercase << std::setfill('0') << std::setw(4) << flags;
    return text.str();
}

inline std::vector<Backend> availableBackends() {
    if (Unit::coprocessorAvailable()) return {Backend::Software, Backend::Coprocessor};
    return {Backend::Software};
}

inline std::string backendName(Backend backend) { return backend == Backend::Coprocessor ? "Coprocessor" : "Software"; }

}  // namespace rootfind::arith::test
