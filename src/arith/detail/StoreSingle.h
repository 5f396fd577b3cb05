#pragma once
// The system's own rounding of an Extended into a Single, the same for both backends (the x87's
// own store keeps the sign of a zero and rounds magnitudes just below 2^-149 up, which this
// system does not).

#include <cstdint>

#include "arith/Extended.h"
#include "arith/Unit.h"

namespace rootfind::arith::detail {

// Rounds by the rounding field of word and adds the raised flags to raised:
//   zero of either sign -> +0, no flag;
//   infinity -> the signed infinity; NaN -> the sign, exponent 255, the top 23 fraction bits with
//     the quiet bit set (a signalling NaN must not turn into an infinity), no flag;
//   unsupported encodings -> the indefinite single FFC00000h and invalid;
//   2^e <= |value| with e >= 128, or a rounding carry to 2^128 -> overflow and precision, the
//     masked response (infinity when rounding to nearest);
//   e <= -127 -> underflow and precision (even when exact), +0 below 2^-149 whatever the sign and
//     the distance, otherwise the signed denormal (a carry may give 2^-126);
//   otherwise precision when bits were dropped.
Single roundToSingle(Extended value, ControlWord word, std::uint16_t& raised);

}  // namespace rootfind::arith::detail
