#pragma once
// The sixteen colours of the PC's text modes, as the VGA's standard palette shows them.

#include <array>
#include <cstdint>

namespace rootfind::platform {

// Indexed by the colour number of an attribute's four foreground bits (the background's three
// select the first eight), as 0xRRGGBB: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown (the dark yellow's green halved), 7 light grey, and the bright eight after them.
inline constexpr std::array<std::uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
static_assert(kPcPalette.size() == 16);

}  // namespace rootfind::platform
