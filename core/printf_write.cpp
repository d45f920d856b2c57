// Conversion writers of the printf engine: integers, fixed-point doubles and
// text. Digits are built in fixed stack buffers; nothing is allocated.
#include "core/printf.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace tool {

namespace {

struct emitter {
  vformat_output put;
  void* out;
  unsigned& count;
  unsigned size;

  void ch(int c) { put(out, count, size, c); }
  void repeat(int c, int n) {
    for (int i = 0; i < n; ++i) ch(c);
  }
  // Digits stored least significant first.
  void reversed(const char* digits, int n) {
    while (n > 0) ch(digits[--n]);
  }
  void forward(const char* digits, int n) {
    for (int i = 0; i < n; ++i) ch(digits[i]);
  }
};

int clamp_width(int width) { return width > printf_max_width ? printf_max_width : width; }

char sign_of(bool negative, unsigned flags) {
  if (negative) return '-';
  if (flags & fmt_plus) return '+';
  if (flags & fmt_space) return ' ';
  return 0;
}

// 2^64 - 1 in octal has 22 digits.
constexpr int int_digits_max = 22;

// Inlined with a constant base, the division becomes a multiplication.
template <class word>
inline int digits_in_base(word magnitude, unsigned base, const char* set, char* digits) {
  int n = 0;
  do {
    digits[n++] = set[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0 && n < int_digits_max);
  return n;
}

int make_digits(uint64_t magnitude, unsigned base, bool upper, char* digits) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  switch (base) {
    case 10:
      if (magnitude <= UINT32_MAX) return digits_in_base(uint32_t(magnitude), 10u, set, digits);
      return digits_in_base(magnitude, 10u, set, digits);
    case 16: return digits_in_base(magnitude, 16u, set, digits);
    case 8: return digits_in_base(magnitude, 8u, set, digits);
    default: return digits_in_base(magnitude, base, set, digits);
  }
}

constexpr uint64_t powers_of_ten[17] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,
    100000ull,      1000000ull,      10000000ull,      100000000ull,      1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull, 100000000000000ull,
    1000000000000000ull, 10000000000000000ull};

constexpr int float_precision_max = 16;

// Infinities and NaN: the words, with sign and space padding only.
void write_special(emitter& e, double value, int width, unsigned flags) {
  const char* word = std::isnan(value) ? "nan" : "inf";
  char sign = std::isnan(value) ? 0 : sign_of(std::signbit(value), flags);
  int padding = width - 3 - (sign ? 1 : 0);
  if (padding < 0) padding = 0;
  if (!(flags & fmt_left)) e.repeat(' ', padding);
  if (sign) e.ch(sign);
  e.forward(word, 3);
  if (flags & fmt_left) e.repeat(' ', padding);
}

// The fraction scaled to precision digits, rounded half up.
uint64_t scaled_fraction(double fraction, int precision) {
  double scaled = fraction * static_cast<double>(powers_of_ten[precision]);
  uint64_t digits = static_cast<uint64_t>(scaled);
  if (scaled - static_cast<double>(digits) >= 0.5) ++digits;
  return digits;
}

// The integer part printed exactly, most significant digit first: up to 309
// digits for the largest double.
int whole_to_digits(double whole, char* digits, size_t room) {
  if (whole < 18446744073709551616.0) {
    char reversed[int_digits_max];
    int n = make_digits(static_cast<uint64_t>(whole), 10, false, reversed);
    for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
    return n;
  }
  auto made = std::to_chars(digits, digits + room, whole, std::chars_format::fixed, 0);
  return static_cast<int>(made.ptr - digits);
}

template <class C>
int text_length(const C* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Characters the text yields in the output: wide text written narrow loses
// the characters above U+00FF.
template <class C>
int output_length(const C* text, bool narrow) {
  if constexpr (sizeof(C) == 1) {
    return text_length(text);
  } else {
    if (!narrow) return text_length(text);
    int n = 0;
    for (; *text != 0; ++text)
      if (*text <= 0xFF) ++n;
    return n;
  }
}

template <class C>
void write_text(emitter& e, const C* text, bool narrow, int width, int precision, unsigned flags) {
  static constexpr C null_text[] = {'<', 'N', 'U', 'L', 'L', '>', 0};
  if (text == nullptr) text = null_text;
  width = clamp_width(width);
  int shown = output_length(text, narrow);
  int limit = precision >= 0 ? precision : text_length(text);
  if (width > 0 && limit < width) limit = width;
  int padding = width - shown;
  if (padding < 0) padding = 0;
  int left = limit;
  auto emit = [&](int c) {
    if (left <= 0) return false;
    e.ch(c);
    --left;
    return true;
  };
  if (!(flags & fmt_left))
    for (int i = 0; i < padding; ++i)
      if (!emit(' ')) return;
  for (; *text != 0; ++text) {
    unsigned c = static_cast<std::make_unsigned_t<C>>(*text);
    if (narrow && c > 0xFF) continue;
    if (!emit(static_cast<int>(c))) return;
  }
  if (flags & fmt_left)
    for (int i = 0; i < padding; ++i)
      if (!emit(' ')) return;
}

}  // namespace

namespace {

// What an integer conversion writes, in order: spaces (before the rest, or
// after it when left-aligned), the sign, zeros, then the digits.
struct int_layout {
  char digits[int_digits_max];
  int count = 0;
  int zeros = 0;
  int spaces = 0;
  char sign = 0;
  bool left = false;

  int length() const { return spaces + (sign ? 1 : 0) + zeros + count; }
};

int_layout lay_out_int(int64_t value, int base, int width, int precision, unsigned flags) {
  int_layout l;
  if (base != 8 && base != 16) base = 10;
  width = clamp_width(width);
  precision = precision < 0 ? 0 : clamp_width(precision);
  uint64_t magnitude = static_cast<uint64_t>(value);
  if (!(flags & fmt_unsigned)) {
    if (value < 0) magnitude = 0 - magnitude;
    l.sign = sign_of(value < 0, flags);
  }
  l.count = make_digits(magnitude, static_cast<unsigned>(base), flags & fmt_upper, l.digits);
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

}  // namespace

void vformat_int(vformat_output put, void* out, unsigned& count, unsigned size, int64_t value,
                 int base, int width, int precision, unsigned flags) {
  emitter e{put, out, count, size};
  int_layout l = lay_out_int(value, base, width, precision, flags);
  if (!l.left) e.repeat(' ', l.spaces);
  if (l.sign) e.ch(l.sign);
  e.repeat('0', l.zeros);
  e.reversed(l.digits, l.count);
  if (l.left) e.repeat(' ', l.spaces);
}

int format_int_units(char16_t* buffer, int room, int64_t value, int base, int width, int precision,
                     unsigned flags) {
  int_layout l = lay_out_int(value, base, width, precision, flags);
  if (l.length() > room) return -1;
  char16_t* p = buffer;
  auto repeat = [&p](char16_t c, int n) {
    for (int i = 0; i < n; ++i) *p++ = c;
  };
  if (!l.left) repeat(u' ', l.spaces);
  if (l.sign) *p++ = char16_t(l.sign);
  repeat(u'0', l.zeros);
  for (int i = l.count; i > 0;) *p++ = char16_t(l.digits[--i]);
  if (l.left) repeat(u' ', l.spaces);
  return int(p - buffer);
}

void vformat_float(vformat_output put, void* out, unsigned& count, unsigned size, double value,
                   int width, int precision, unsigned flags) {
  emitter e{put, out, count, size};
  width = clamp_width(width);
  if (!std::isfinite(value)) return write_special(e, value, width, flags);
  if (precision < 0) precision = 6;
  if (precision > float_precision_max) precision = float_precision_max;
  char sign = sign_of(value < 0, flags);
  double magnitude = std::fabs(value);
  double whole = std::trunc(magnitude);
  uint64_t fraction = scaled_fraction(magnitude - whole, precision);
  if (fraction >= powers_of_ten[precision]) {
    whole += 1;
    fraction -= powers_of_ten[precision];
  }
  char whole_digits[320];
  int whole_count = whole_to_digits(whole, whole_digits, sizeof whole_digits);
  char fraction_digits[int_digits_max];
  int fraction_count = make_digits(fraction, 10, false, fraction_digits);
  int padding = width - (sign ? 1 : 0) - whole_count - precision - (precision > 0 ? 1 : 0);
  if (padding < 0) padding = 0;
  bool zero_pad = (flags & fmt_zero) && !(flags & fmt_left);
  if (zero_pad) {
    if (sign) e.ch(sign);
    e.repeat('0', padding);
  } else {
    if (!(flags & fmt_left)) e.repeat(' ', padding);
    if (sign) e.ch(sign);
  }
  e.forward(whole_digits, whole_count);
  if (precision > 0) {
    e.ch('.');
    e.repeat('0', precision - fraction_count);
    e.reversed(fraction_digits, fraction_count);
  }
  if (flags & fmt_left) e.repeat(' ', padding);
}

void vformat_text(vformat_output put, void* out, unsigned& count, unsigned size, const char* text,
                  bool narrow, int width, int precision, unsigned flags) {
  emitter e{put, out, count, size};
  write_text(e, text, narrow, width, precision, flags);
}

void vformat_text(vformat_output put, void* out, unsigned& count, unsigned size,
                  const char16_t* text, bool narrow, int width, int precision, unsigned flags) {
  emitter e{put, out, count, size};
  write_text(e, text, narrow, width, precision, flags);
}

}  // namespace tool
