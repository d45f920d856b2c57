// Integer rules of the interpreter: 32-bit two's-complement with wrap-around,
// computed in unsigned arithmetic so that no case is undefined in C++; and
// + - * / of two Floats done on their stored forms.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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
// A new number written into a cell that holds an Integer: the tag word is
// already the Integer's, so only the low word is stored, where making the
// whole value takes the tag set again first.
inline void set_int_in_place(value* cell, int32_t i) {
  static_assert(std::endian::native == std::endian::little, "the low word comes first");
  std::memcpy(static_cast<void*>(cell), &i, sizeof i);
}
// Two Floats as they are stored (engine/value.h), combined by + - * / into
// the stored Float of the result: what float_value(float_of(a) op
// float_of(b)) gives, bit for bit. On x86-64 the decode of one operand (a
// shift left by one, whose carry out is its set bit 63) leaves the carry
// that the encode of the result (a rotate right through the carry) moves
// into bit 63: one instruction where a shift and a bit set took two. The
// operand the shift is done on is given up (stored_float); the other one
// (held_float, mostly the accumulator) is read where it stays.
struct stored_float {
  uint64_t bits;
};
struct held_float {
  uint64_t bits;
};
#if defined(__x86_64__) && defined(__GNUC__)
// The kept operand decoded into a spare register, the given one in place
// (setting the carry), the operation from `left` and `right` (the kept and
// given operands' vector registers, xk and xg, in the script's order), and
// the result encoded through the carry.
#define QV_STORED_FLOAT_ASM(insn, left, right, kept_bits, given_bits)              \
  uint64_t given = given_bits, decoded, result;                                 \
  double xk, xg;                                                                \
  asm("lea (%[kept],%[kept]), %[decoded]\n\t"                                    \
      "add %[given], %[given]\n\t"                                               \
      "movq %[decoded], %[xk]\n\t"                                               \
      "movq %[given], %[xg]\n\t" insn " %[" right "], %[" left "]\n\t"           \
      "movq %[" left "], %[result]\n\t"                                          \
      "rcr $1, %[result]"                                                        \
      : [result] "=r"(result), [decoded] "=&r"(decoded), [given] "+r"(given),   \
        [xk] "=&x"(xk), [xg] "=&x"(xg)                                          \
      : [kept] "r"(kept_bits)                                                   \
      : "cc");                                                                  \
  return value{result};
#define QV_STORED_FLOAT_OP(op, insn)                                            \
  inline value operator op(held_float a, stored_float b) {                      \
    QV_STORED_FLOAT_ASM(insn, "xk", "xg", a.bits, b.bits)                       \
  }                                                                             \
  inline value operator op(stored_float a, held_float b) {                      \
    QV_STORED_FLOAT_ASM(insn, "xg", "xk", b.bits, a.bits)                       \
  }
#else
#define QV_STORED_FLOAT_OP(op, insn)                                        \
  inline value operator op(held_float a, stored_float b) {                  \
    return float_value(float_of(value{a.bits}) op float_of(value{b.bits})); \
  }                                                                         \
  inline value operator op(stored_float a, held_float b) {                  \
    return float_value(float_of(value{a.bits}) op float_of(value{b.bits})); \
  }
#endif
QV_STORED_FLOAT_OP(+, "addsd")
QV_STORED_FLOAT_OP(-, "subsd")
QV_STORED_FLOAT_OP(*, "mulsd")
QV_STORED_FLOAT_OP(/, "divsd")
#undef QV_STORED_FLOAT_OP
#undef QV_STORED_FLOAT_ASM
// A Float result, whichever way it was computed.
inline value float_result(value stored) { return stored; }
inline value float_result(double d) { return float_value(d); }
// A stored Float that is +0.0 or -0.0: every bit but the tag and the sign
// clear.
constexpr bool stored_float_is_zero(value v) { return (v.bits << 2) == 0; }

// Shift counts use their low 5 bits.
inline int32_t int_shl(int32_t a, int32_t n) { return int32_t(uint32_t(a) << (n & 31)); }
inline int32_t int_shr(int32_t a, int32_t n) { return a >> (n & 31); }
inline int32_t int_ushr(int32_t a, int32_t n) { return int32_t(uint32_t(a) >> (n & 31)); }

}  // namespace nlv
