// Conversion writers of the printf engine: integers, fixed-point doubles and
// text. Digits are built in fixed stack buffers; nothing is allocated.
#include "core/printf.h"

#include "core/printf_int.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace tool {

using namespace printf_int;

namespace {

// Turns integers, doubles and text into padded characters and hands them one at a time to a
// caller-supplied put function. Each vformat function wraps put, out, count and size in an
// emitter, works out sign, digits and padding first, then emits strictly from left to right. The
// count is held by reference, so put is given the caller's own counter. format_int_units goes
// without the emitter and writes UTF-16 units straight into a buffer.
struct emitter {
  vformat_output put;
  void* out;
  unsigned& count;
  unsigned size;

  void ch(int c) { put(out, count, size, c); }
  void repeat(int c, int n) {
    for (int i = 0; i < n; ++i) ch(c);
  }
  void forward(const char* digits, int n) {
    for (int i = 0; i < n; ++i) ch(digits[i]);
  }
};

// The decimal digits of a magnitude, most significant first; their count.
int decimal_digits(uint64_t magnitude, char* digits) {
  int n = digit_count(magnitude, 10);
  write_digits_before(digits + n, magnitude, 10, false);
  return n;
}

// At 16 digits the scaled fraction is at most 10^16, which fits uint64_t and which a double holds
// exactly.
constexpr int float_precision_max = 16;

// Infinities and NaN: the words, with sign and space padding only.
void write_special(emitter& e, double value, int width, unsigned flags) {
  const char* word = std::isnan(value) ? "nan" : "inf";
  // NaN never shows a sign, whatever the flags ask for. With width 6, negative infinity gets 6 - 3
  // - 1 = 2 spaces.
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
  // 0.125 at precision 2 scales to 12.5 and gives 13. 0.999 scales to 99.9 and gives 100, one
  // digit too many, which the caller has to carry into the integer part.
  if (scaled - static_cast<double>(digits) >= 0.5) ++digits;
  return digits;
}

// The integer part printed exactly, most significant digit first: up to 309
// digits for the largest double.
int whole_to_digits(double whole, char* digits, size_t room) {
  // The bound is 2^64: casting a double that large to uint64_t would be undefined.
  if (whole < 18446744073709551616.0) return decimal_digits(static_cast<uint64_t>(whole), digits);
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
  // Padding and text share this one budget, and a larger width raises it. For "abcdef", precision
  // 3 alone emits "abc", while width 5 with precision 3 emits "abcde". The text must be
  // zero-terminated even when a precision is given, because its whole length is measured.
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
    // Going through the unsigned type keeps a char such as 0xE9 from being sign-extended and then
    // taken for a value above 0xFF.
    unsigned c = static_cast<std::make_unsigned_t<C>>(*text);
    // This test must agree with output_length, or the padding would be computed for a different
    // number of characters.
    if (narrow && c > 0xFF) continue;
    if (!emit(static_cast<int>(c))) return;
  }
  if (flags & fmt_left)
    for (int i = 0; i < padding; ++i)
      if (!emit(' ')) return;
}

}  // namespace

void vformat_int(vformat_output put, void* out, unsigned& count, unsigned size, int64_t value,
                 int base, int width, int precision, unsigned flags) {
  emitter e{put, out, count, size};
  int_conversion l = lay_out_int(value, base, width, precision, flags);
  char digits[int_digits_max];
  write_digits_before(digits + l.count, l.magnitude, l.base, l.upper);
  if (!l.left) e.repeat(' ', l.spaces);
  if (l.sign) e.ch(l.sign);
  // Zeros go between the sign and the digits, so the sign stays in front of a zero-filled number.
  e.repeat('0', l.zeros);
  e.forward(digits, l.count);
  if (l.left) e.repeat(' ', l.spaces);
}

int format_int_units(char16_t* buffer, int room, int64_t value, int base, int width, int precision,
                     unsigned flags) {
  int_conversion l = lay_out_int(value, base, width, precision, flags);
  // Checked before anything is written, so a number that does not fit leaves the buffer untouched.
  if (l.length() > room) return -1;
  write_int(l, buffer);
  return l.length();
}

void vformat_float(vformat_output put, void* out, unsigned& count, unsigned size, double value,
                   int width, int precision, unsigned flags) {
  emitter e{put, out, count, size};
  width = clamp_width(width);
  if (!std::isfinite(value)) return write_special(e, value, width, flags);
  if (precision < 0) precision = 6;
  if (precision > float_precision_max) precision = float_precision_max;
  // Negative zero is not below 0 and counts as non-negative here, while -0.001 at precision 2
  // keeps its sign and prints -0.00.
  char sign = sign_of(value < 0, flags);
  double magnitude = std::fabs(value);
  double whole = std::trunc(magnitude);
  uint64_t fraction = scaled_fraction(magnitude - whole, precision);
  // Carries a fraction that rounded up to a full unit: 9.996 at precision 2 gives 100, so whole
  // becomes 10 and the output is 10.00. At precision 0 this is what rounds 2.5 to 3.
  if (fraction >= powers_of_ten[precision]) {
    whole += 1;
    fraction -= powers_of_ten[precision];
  }
  char whole_digits[320];
  int whole_count = whole_to_digits(whole, whole_digits, sizeof whole_digits);
  char fraction_digits[int_digits_max];
  int fraction_count = decimal_digits(fraction, fraction_digits);
  int padding = width - (sign ? 1 : 0) - whole_count - precision - (precision > 0 ? 1 : 0);
  if (padding < 0) padding = 0;
  bool zero_pad = (flags & fmt_zero) && !(flags & fmt_left);
  if (zero_pad) {
    // The sign precedes the zeros: -1.5 with width 8 and precision 2 has padding 8 - 1 - 1 - 2 - 1
    // = 3 and prints -0001.50.
    if (sign) e.ch(sign);
    e.repeat('0', padding);
  } else {
    if (!(flags & fmt_left)) e.repeat(' ', padding);
    if (sign) e.ch(sign);
  }
  e.forward(whole_digits, whole_count);
  if (precision > 0) {
    e.ch('.');
    // Restores the leading zeros that the integer form of the fraction lost: 1.05 at precision 3
    // holds 50, so one zero is put before it.
    e.repeat('0', precision - fraction_count);
    e.forward(fraction_digits, fraction_count);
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
