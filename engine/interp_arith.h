// Integer rules of the interpreter: 32-bit two's-complement with wrap-around,
// computed in unsigned arithmetic so that no case is undefined in C++.
#pragma once

#include <cstdint>

#include "engine/value.h"

namespace nlv {

inline int32_t int_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t int_sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t int_mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// The divisor is not 0. INT32_MIN / -1 wraps to INT32_MIN, its remainder is 0.
inline int32_t int_div(int32_t a, int32_t b) { return b == -1 ? int_sub(0, a) : a / b; }
inline int32_t int_rem(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
// The Integer value of l + r (both Integers), wrapping: the 32-bit add
// clears the upper half itself, where the compiler, meeting the sum from
// paths it does not follow, clears it again before adding the tag.
inline value int_sum_value(value l, value r) {
#if defined(__x86_64__) && defined(__GNUC__)
  uint64_t bits = l.bits;
  asm("addl %k1, %k0" : "+r"(bits) : "r"(r.bits) : "cc");
  return value{bits | (uint64_t(int_tag) << 32)};
#else
  return int_value(int_add(int_of(l), int_of(r)));
#endif
}
// Shift counts use their low 5 bits.
inline int32_t int_shl(int32_t a, int32_t n) { return int32_t(uint32_t(a) << (n & 31)); }
inline int32_t int_shr(int32_t a, int32_t n) { return a >> (n & 31); }
inline int32_t int_ushr(int32_t a, int32_t n) { return int32_t(uint32_t(a) >> (n & 31)); }

}  // namespace nlv
