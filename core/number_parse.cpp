/*
 * Reads numbers by hand from wide and narrow text and reports where reading stopped.
 * Floating-point text is gathered in one pass into a whole number and a decimal exponent, which
 * scale then joins. Wide integers wrap modulo 2^32, with parse_int a shell around parse_integer;
 * narrow ones share read_long, and parse_long and parse_ulong each apply their own limits to its
 * result. No state outlives a call. parse_double takes no length, so its text must be closed by a
 * character that stops its loops, such as 0.
 */
#include "core/number_parse.h"

#include <cmath>
#include <limits>

#include "core/chars.h"

namespace tool {

namespace {

// Larger exponents are out of range anyway; this only keeps the sum bounded.
constexpr int exponent_cap = 100000;
constexpr double digit_cap = 1e300;

const char16_t* skip_space(const char16_t* p, const char16_t* end) {
  while (p < end && is_space(*p)) ++p;
  return p;
}

// d * 10^e by repeated squaring of the power; p overflowing to infinity
// takes huge and tiny results to infinity and zero.
double scale(double d, int e) {
  // Each set bit of the exponent picks one power: 5 takes 10 and 10^4. Negative exponents divide,
  // because 10 is exact in binary and 0.1 is not: 25 with -1 gives 2.5.
  double p = 10;
  bool down = e < 0;
  for (unsigned k = unsigned(down ? -e : e); k != 0; k /= 2, p *= p)
    if (k & 1) d = down ? d / p : d * p;
  return d;
}

}  // namespace

double parse_double(const char16_t* text, const char16_t** end) {
  if (end) *end = text;
  if (!text) return 0;
  const char16_t* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  double d = 0;
  int digits = 0, e = 0;
  // Past digit_cap further digits cannot change d; they only move the
  // exponent, so long digit runs never overflow d to infinity.
  for (; is_decimal_digit(*p); ++p, ++digits) {
    if (d < digit_cap)
      d = d * 10 + (*p - u'0');
    else
      ++e;
  }
  // A dot counts only next to a digit: "5." and ".5" are read whole, a lone "." is not taken.
  if (*p == u'.' && (digits > 0 || is_decimal_digit(p[1]))) {
    for (++p; is_decimal_digit(*p); ++p, ++digits) {
      if (d < digit_cap) {
        d = d * 10 + (*p - u'0');
        --e;
      }
    }
  }
  if (digits == 0) {
    if (end) *end = p;
    return 0;
  }
  if (negative) d = -d;
  if (*p == u'e' || *p == u'E') {
    const char16_t* mark = p++;
    int sign = 1;
    if (*p == u'-' || *p == u'+') {
      mark = p;
      sign = *p++ == u'-' ? -1 : 1;
    }
    if (is_decimal_digit(*p)) {
      int x = 0;
      for (; is_decimal_digit(*p); ++p)
        if (x < exponent_cap) x = x * 10 + (*p - u'0');
      e += sign * x;
    } else {
      p = mark;
    }
  }
  if (end) *end = p;
  // Out of the double's range whatever the digits: zero or infinity, signed
  // like the number.
  if (d == 0 || e < -1021) return negative ? -0.0 : 0.0;
  // Zero had to be returned first, as scaling it by an infinite power would give NaN. What is left
  // has a magnitude of at least 1, so an exponent above 1024 surely overflows.
  if (e > 1024) return negative ? -HUGE_VAL : HUGE_VAL;
  return scale(d, e);
}

bool parse_integer(slice<char16_t>& text, int base, int32_t& value) {
  const char16_t* p = text.start;
  const char16_t* end = text.start + text.length;
  p = skip_space(p, end);
  if (p == end) return false;
  bool negative = false;
  if (*p == u'-' || *p == u'+') {
    negative = *p++ == u'-';
    p = skip_space(p, end);
  }
  // Marked before any prefix is skipped, so text ends up covering "0x1F" whole, without the sign
  // or leading spaces.
  const char16_t* first = p;
  bool any = false;
  auto hex_after_prefix = [&] { return end - p > 2 && p[0] == u'0' && (p[1] | 0x20) == u'x' && is_hex_digit(p[2]); };
  if (base == 0) {
    if (p < end && *p == u'0') {
      base = 8;
      if (hex_after_prefix()) {
        base = 16;
        p += 2;
      }
    } else {
      base = 10;
    }
  } else if (base == 16 && end - p >= 2 && p[0] == u'0' && (p[1] | 0x20) == u'x') {
    p += 2;
  }
  uint32_t v = 0;
  for (; p < end; ++p) {
    int digit = hex_value(*p);
    if (digit >= base) break;
    v = v * uint32_t(base) + uint32_t(digit);
    any = true;
  }
  if (!any) return false;
  // Unsigned arithmetic wraps without undefined behaviour: "4294967297" gives 1, and "-1" becomes
  // 0xFFFFFFFF, which converts to -1.
  value = int32_t(negative ? 0u - v : v);
  text = slice<char16_t>(first, p);
  return true;
}

int32_t parse_int(const char16_t* text, const char16_t** end) {
  slice<char16_t> s(text);
  int32_t value = 0;
  if (!parse_integer(s, 10, value)) {
    if (end) *end = text;
    return 0;
  }
  if (end) *end = s.start + s.length;
  return value;
}

namespace {

int narrow_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The common part of strtol and strtoul: magnitude, sign and overflow.
struct long_parse {
  uint64_t magnitude = 0;
  bool negative = false;
  bool overflow = false;
};

long_parse read_long(const char* text, const char* end, const char** stop, int base) {
  long_parse r;
  const char* p = text;
  if (stop) *stop = text;
  if (!text || (base != 0 && (base < 2 || base > 36))) return r;
  while (p < end && is_ascii_space(*p)) ++p;
  if (p < end && (*p == '-' || *p == '+')) r.negative = *p++ == '-';
  bool prefix = end - p > 2 && p[0] == '0' && (p[1] | 0x20) == 'x' && narrow_digit(p[2]) < 16;
  if ((base == 0 || base == 16) && prefix) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p < end && *p == '0' ? 8 : 10;
  }
  const char* digits = p;
  for (; p < end; ++p) {
    int d = narrow_digit(*p);
    if (d >= base) break;
    r.magnitude = r.magnitude * unsigned(base) + unsigned(d);
    // The magnitude is at most 2^32 - 1 before each step, so 64 bits hold the product in any
    // accepted base. Once clamped it stays clamped, while the loop still passes the remaining
    // digits so that stop lands after them.
    if (r.magnitude > UINT32_MAX) {
      r.overflow = true;
      r.magnitude = UINT32_MAX;
    }
  }
  if (p != digits && stop) *stop = p;
  if (p == digits) r.magnitude = 0, r.negative = false;
  return r;
}

}  // namespace

int32_t parse_long(const char* text, const char* end, const char** stop, int base) {
  long_parse r = read_long(text, end, stop, base);
  // The negative side reaches one further: a magnitude of 2147483648 is allowed, and it is negated
  // in 64 bits because int32_t cannot hold it.
  if (r.negative) return r.magnitude > uint64_t(INT32_MAX) + 1 ? INT32_MIN : int32_t(-int64_t(r.magnitude));
  return r.magnitude > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(r.magnitude);
}

uint32_t parse_ulong(const char* text, const char* end, const char** stop, int base) {
  long_parse r = read_long(text, end, stop, base);
  // The flag is needed because a clamped magnitude looks like a genuine 4294967295: "-4294967295"
  // gives 1, "-4294967296" gives the limit.
  if (r.overflow) return UINT32_MAX;
  return r.negative ? 0u - uint32_t(r.magnitude) : uint32_t(r.magnitude);
}

}  // namespace tool
