#pragma once
// ItemList: the constant record that describes an input statement's items, laid out byte by
// byte as the calling module stores it: a 16-bit little-endian count (items + 1, the number of
// bytes that follow), the InputFlags byte, then one ItemType byte per item.

#include <cstddef>
#include <cstdint>
#include <span>

namespace rootfind::input {

namespace inputFlag {
inline constexpr std::uint8_t kNoQuestionMark = 0x01;  // the prompt alone, without "? "
inline constexpr std::uint8_t kKeepLine = 0x02;        // the cursor stays on the input line
}  // namespace inputFlag

enum class ItemType : std::uint8_t { Integer = 2, Text = 3, Single = 4, Double = 8, Long = 20 };

class ItemList {
public:
    constexpr explicit ItemList(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    constexpr std::size_t itemCount() const {
        return static_cast<std::size_t>(bytes_[0] | (bytes_[1] << 8)) - 1U;
    }
    constexpr std::uint8_t flags() const { return bytes_[2]; }
    constexpr bool noQuestionMark() const { return (flags() & inputFlag::kNoQuestionMark) != 0; }
    constexpr bool keepLine() const { return (flags() & inputFlag::kKeepLine) != 0; }
    constexpr ItemType itemType(std::size_t index) const { return static_cast<ItemType>(bytes_[3 + index]); }
    constexpr std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::span<const std::uint8_t> bytes_;
};

}  // namespace rootfind::input
