#pragma once
// Integer conversions of the printf engine (core/printf.h), inline so that a
// writer with its own buffer of units runs them without a call: lay_out_int
// measures the conversion, write_int then fills exactly its length() units,
// in order spaces (before the rest, or after it when left-aligned), the sign,
// zeros, the digits. Bases 8 and 16 as asked, any other as 10; widths and
// precisions held to printf_max_width; zero has the one digit "0" even where
// the precision is 0; the '0' flag turns the padding into zeros, also when
// left-aligned or with a precision.
#include <bit>
#include <cstdint>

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

// "00" to "99": decimal digits are made two a division.
inline constexpr char digit_pairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Inlined with a constant divisor, each division becomes a multiplication.
template <class word, class C>
inline void decimal_digits_before(C* end, word magnitude) {
  while (magnitude >= 100) {
    unsigned pair = unsigned(magnitude % 100) * 2;
    magnitude /= 100;
    end -= 2;
    end[0] = C(digit_pairs[pair]);
    end[1] = C(digit_pairs[pair + 1]);
  }
  if (magnitude >= 10) {
    end[-2] = C(digit_pairs[magnitude * 2]);
    end[-1] = C(digit_pairs[magnitude * 2 + 1]);
  } else {
    end[-1] = C('0' + magnitude);
  }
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
