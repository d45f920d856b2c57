#pragma once
// Integer conversions of the printf engine (core/printf.h), inline so that a
// writer with its own buffer of units runs them without a call: lay_out_int
// measures the conversion, write_int then fills exactly its length() units,
// in order spaces (before the rest, or after it when left-aligned), the sign,
// zeros, the digits. Bases 8 and 16 as asked, any other as 10; widths and
// precisions held to printf_max_width; zero has the one digit "0" even where
// the precision is 0; the '0' flag turns the padding into zeros, also when
// left-aligned or with a precision.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/printf.h"

namespace tool {

namespace printf_int {

inline int clamp_width(int width) { return width > printf_max_width ? printf_max_width : width; }

inline char sign_of(bool negative, unsigned flags) {
  if (negative) return '-';
  if (flags & fmt_plus) return '+';
  if (flags & fmt_space) return ' ';
  return 0;
}

// 2^64 - 1 in octal has 22 digits.
inline constexpr int int_digits_max = 22;

inline constexpr uint64_t powers_of_ten[20] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,
    100000ull,      1000000ull,      10000000ull,      100000000ull,      1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull, 100000000000000000ull, 1000000000000000000ull,
    10000000000000000000ull};

// How many digits the magnitude has in base 8, 10 or 16 (one for zero), found
// from its bit width without a division.
inline int digit_count(uint64_t magnitude, unsigned base) {
  int bits = std::bit_width(magnitude | 1);
  if (base == 16) return (bits + 3) / 4;
  if (base == 8) return (bits + 2) / 3;
  // bits * 1233 / 4096 is floor(log10(2^bits)): the count or one more.
  int t = (bits * 1233) >> 12;
  return t + 1 - ((magnitude | 1) < powers_of_ten[t] ? 1 : 0);
}

// "00" to "99" in units of the output: decimal digits are made two a
// division and stored two in one move.
template <class C>
inline constexpr std::array<C, 200> digit_pairs = [] {
  std::array<C, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[size_t(2 * i)] = C('0' + i / 10);
    pairs[size_t(2 * i + 1)] = C('0' + i % 10);
  }
  return pairs;
}();

template <class C>
inline void put_pair(C* to, unsigned pair) {
  std::memcpy(to, &digit_pairs<C>[2 * pair], 2 * sizeof(C));
}

// Inlined with a constant divisor, each division becomes a multiplication.
template <class word, class C>
inline void decimal_digits_before(C* end, word magnitude) {
  while (magnitude >= 100) {
    unsigned pair = unsigned(magnitude % 100);
    magnitude /= 100;
    end -= 2;
    put_pair(end, pair);
  }
  if (magnitude >= 10)
    put_pair(end - 2, unsigned(magnitude));
  else
    end[-1] = C('0' + magnitude);
}

// The magnitude's digits written so that the last one lands just before
// `end`; exactly digit_count(magnitude, base) of them.
template <class C>
inline void write_digits_before(C* end, uint64_t magnitude, unsigned base, bool upper) {
  if (base == 10) {
    if (magnitude <= UINT32_MAX) decimal_digits_before(end, uint32_t(magnitude));
    else decimal_digits_before(end, magnitude);
    return;
  }
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  unsigned shift = base == 16 ? 4 : 3;
  do {
    *--end = C(set[magnitude & (base - 1)]);
    magnitude >>= shift;
  } while (magnitude != 0);
}

}  // namespace printf_int

struct int_conversion {
  uint64_t magnitude = 0;
  unsigned base = 10;
  bool upper = false;
  bool left = false;
  char sign = 0;
  int count = 0;  // digits
  int zeros = 0;
  int spaces = 0;

  int length() const { return spaces + (sign ? 1 : 0) + zeros + count; }
};

inline int_conversion lay_out_int(int64_t value, int base, int width, int precision, unsigned flags) {
  using namespace printf_int;
  int_conversion l;
  l.base = base == 8 || base == 16 ? unsigned(base) : 10u;
  l.upper = flags & fmt_upper;
  width = clamp_width(width);
  precision = precision < 0 ? 0 : clamp_width(precision);
  l.magnitude = static_cast<uint64_t>(value);
  if (!(flags & fmt_unsigned)) {
    if (value < 0) l.magnitude = 0 - l.magnitude;
    l.sign = sign_of(value < 0, flags);
  }
  l.count = digit_count(l.magnitude, l.base);
  l.zeros = precision > l.count ? precision - l.count : 0;
  l.spaces = width - (precision > l.count ? precision : l.count) - (l.sign ? 1 : 0);
  if (l.spaces < 0) l.spaces = 0;
  if (flags & fmt_zero) {
    if (l.spaces > l.zeros) l.zeros = l.spaces;
    l.spaces = 0;
  }
  l.left = flags & fmt_left;
  return l;
}

template <class C>
inline void write_int(const int_conversion& l, C* to) {
  auto repeat = [&to](C c, int n) {
    for (int i = 0; i < n; ++i) *to++ = c;
  };
  if (!l.left) repeat(C(' '), l.spaces);
  if (l.sign) *to++ = C(l.sign);
  repeat(C('0'), l.zeros);
  to += l.count;
  printf_int::write_digits_before(to, l.magnitude, l.base, l.upper);
  if (l.left) repeat(C(' '), l.spaces);
}

}  // namespace tool
