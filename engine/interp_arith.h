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
// Two Floats as they are stored (engine/value.h), combined by + - * / into
// the stored Float of the result: what float_value(float_of(a) op
// float_of(b)) gives, bit for bit. On x86-64 the decode of one operand (a
// shift left by one, whose carry out is its set bit 63) leaves the carry
// that the encode of the result (a rotate right through the carry) moves
// into bit 63: one instruction where a shift and a bit set took two. The
// operand the shift is done on is given up (stored_float); the other one
// (held_float, the accumulator) is read where it stays.
struct stored_float {
  uint64_t bits;
};
struct held_float {
  uint64_t bits;
};
#if defined(__x86_64__) && defined(__GNUC__)
#define QV_STORED_FLOAT_OP(op, insn)                                        \
  inline value operator op(held_float a, stored_float b) {                  \
    uint64_t x, y = b.bits, result;                                         \
    double dx, dy;                                                          \
    asm("lea (%[a],%[a]), %[x]\n\t"                                         \
        "add %[y], %[y]\n\t"                                                \
        "movq %[x], %[dx]\n\t"                                              \
        "movq %[y], %[dy]\n\t" insn " %[dy], %[dx]\n\t"                    \
        "movq %[dx], %[result]\n\t"                                         \
        "rcr $1, %[result]"                                                 \
        : [result] "=r"(result), [x] "=&r"(x), [y] "+r"(y), [dx] "=&x"(dx), \
          [dy] "=&x"(dy)                                                    \
        : [a] "r"(a.bits)                                                   \
        : "cc");                                                            \
    return value{result};                                                   \
  }                                                                         \
  inline value operator op(stored_float a, held_float b) {                  \
    uint64_t x = a.bits, y, result;                                         \
    double dx, dy;                                                          \
    asm("lea (%[b],%[b]), %[y]\n\t"                                         \
        "add %[x], %[x]\n\t"                                                \
        "movq %[y], %[dy]\n\t"                                              \
        "movq %[x], %[dx]\n\t" insn " %[dy], %[dx]\n\t"                    \
        "movq %[dx], %[result]\n\t"                                         \
        "rcr $1, %[result]"                                                 \
        : [result] "=r"(result), [x] "+r"(x), [y] "=&r"(y), [dx] "=&x"(dx), \
          [dy] "=&x"(dy)                                                    \
        : [b] "r"(b.bits)                                                   \
        : "cc");                                                            \
    return value{result};                                                   \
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
