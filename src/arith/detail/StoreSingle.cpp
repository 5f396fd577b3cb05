/*
 * Narrows an Extended to 32-bit Single bits in integer arithmetic. Zeros, infinities, NaNs and
 * unsupported encodings return early; finite values then split by exponent into overflow, denormal
 * and normal paths. Both rounding paths use the same 40-bit drop mask, and flags accumulate in the
 * caller's word.
 */
#include "arith/detail/StoreSingle.h"

#include "arith/soft/Context.h"
#include "arith/soft/detail/Core.h"

namespace rootfind::arith::detail {

namespace {

using soft::Rounding;
using soft::detail::Class;
using soft::detail::overflowGivesInfinity;
using soft::detail::roundsUp;

constexpr std::uint64_t kDropped = (1ULL << 40) - 1;  // a Single keeps the top 24 of 64 bits
constexpr std::uint32_t kSignBit = 0x80000000U;
constexpr std::uint32_t kInfinity = 0x7F800000U;
constexpr std::uint32_t kLargest = 0x7F7FFFFFU;

void raise(std::uint16_t& raised, std::uint16_t flags) { raised = static_cast<std::uint16_t>(raised | flags); }

// Rounding down, for example, gives 7F7FFFFFh for a positive value but FF800000h for a negative
// one.
Single overflow(Rounding rounding, bool sign, std::uint16_t& raised) {
    raise(raised, flag::kOverflow | flag::kPrecision);
    return {(sign ? kSignBit : 0U) | (overflowGivesInfinity(rounding, sign) ? kInfinity : kLargest)};
}

}  // namespace

Single roundToSingle(Extended value, ControlWord word, std::uint16_t& raised) {
    const bool sign = value.sign();
    const std::uint32_t signBit = sign ? kSignBit : 0U;
    switch (soft::detail::classify(value)) {
    case Class::Zero: return {0};
    case Class::Infinity: return {signBit | kInfinity};
    case Class::QuietNaN:
    case Class::SignalingNaN:
        return {signBit | kInfinity | 0x400000U | static_cast<std::uint32_t>((value.significand >> 40) & 0x7FFFFFU)};
    case Class::Unsupported: raise(raised, flag::kInvalid); return kSingleIndefinite;
    case Class::Denormal:
    case Class::Normal: break;
    }

    // Only the rounding field matters: the result keeps at most 24 bits whatever the precision
    // field says.
    const Rounding rounding = soft::Context{word}.rounding();
    // value = 1.f * 2^e with the significand as it is encoded (an extended denormal has e = -16382
    // and no integer bit, and goes to zero below).
    const std::int32_t e = (value.exponent() == 0 ? 1 : value.exponent()) - Extended::kBias;
    if (e >= 128) return overflow(rounding, sign, raised);

    std::uint64_t significand = value.significand;
    if (e <= -127) {
        // Raised before the distance test so that the +0 exit reports them too.
        raise(raised, flag::kUnderflow | flag::kPrecision);
        const std::int32_t k = -126 - e;
        if (k >= 24) return {0};
        // The sticky bit keeps near-ties apart from ties: at e = -148, A000000000000001h shifts by
        // 22 to 2.5 units plus a tail and rounds to nearest as 3, not to even 2.
        significand = soft::detail::shiftRightJam(significand, static_cast<std::uint32_t>(k));
        const std::uint64_t kept = (significand >> 40) + (roundsUp(rounding, sign, significand, kDropped) ? 1 : 0);
        return {signBit | static_cast<std::uint32_t>(kept)};  // a carry gives exponent field 1
    }

    if ((significand & kDropped) != 0) raise(raised, flag::kPrecision);
    std::uint64_t kept = (significand >> 40) + (roundsUp(rounding, sign, significand, kDropped) ? 1 : 0);
    auto field = static_cast<std::uint32_t>(e + 127);
    // FFFFFFh rounded up becomes 2^24; halving it loses nothing, since the low bit is zero.
    if (kept == (1ULL << 24)) {
        kept >>= 1;
        ++field;
    }
    // Tested after the carry, which can lift e = 127 from field 254 to 255.
    if (field >= 255) return overflow(rounding, sign, raised);
    return {signBit | (field << 23) | static_cast<std::uint32_t>(kept & 0x7FFFFFU)};
}

}  // namespace rootfind::arith::detail
