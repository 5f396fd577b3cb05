#pragma once
// The text operations on a typed answer: an upper-case copy and a byte-wise comparison. Both
// consume the TempText operands they are given and never release a borrowed text.

#include <compare>

#include "lifetime/TextStore.h"

namespace rootfind::input {

// A TempText of the same length with a..z made A..Z; every other byte (all from 80h up, too)
// unchanged, whatever the code page. An empty operand is returned as it is, with no new text.
// Raises "Out of string space" (14) when the copy does not fit the store; a TempText operand
// is released once copied.
lifetime::Text upperCase(lifetime::TextStore& store, lifetime::TextOperand text);

// Unsigned bytes over the shorter length decide; then the shorter text is the smaller. Equal
// means the same length and the same bytes. TempText operands are released afterwards.
std::strong_ordering compareText(lifetime::TextOperand left, lifetime::TextOperand right);

}  // namespace rootfind::input
