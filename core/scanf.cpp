// The scanf engine: the format walk, the number readers and the text
// conversions. Every read is bounded by its width, so no input can make a
// conversion collect more than the width allows.
#include "core/scanf.h"

#include <cstdint>
#include <string>

#include "core/chars.h"
#include "core/number_parse.h"

namespace tool {

namespace {

constexpr int max_given_width = 1 << 24;

constexpr bool is_scan_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of a digit in the base, or -1.
int digit_value(int c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'z' ? c - 'a' + 10
          : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                 : 99;
  return v < base ? v : -1;
}

void append_unit(std::u16string& out, int c) {
  if (c > 0xFFFF && c <= 0x10FFFF) {
    c -= 0x10000;
    out.push_back(char16_t(0xD800 + (c >> 10)));
    out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(char16_t(c));
  }
}

class scanner {
 public:
  scanner(scanf_input_stream& in, scanf_output_stream& out) : in_(in), out_(out) {}

  int run(const char16_t* f) {
    if (!f) return 0;
    while (*f) {
      if (is_scan_space(*f)) {
        while (is_scan_space(*f)) ++f;
        skip_space();
        continue;
      }
      if (*f != '%') {
        if (take() != *f++) return assigned_;
        continue;
      }
      ++f;
      if (*f == '%') {
        ++f;
        if (take() != '%') return assigned_;
        continue;
      }
      if (!conversion(f)) return assigned_;
    }
    return assigned_;
  }

 private:
  // The next character, 0 at the end; the count follows what was taken.
  int take() {
    int c = 0;
    if (in_.pushed_back) {
      c = in_.pushed_back;
      in_.pushed_back = 0;
    } else if (!in_.read(c) || c < 0) {
      return 0;
    }
    if (c != 0) ++consumed_;
    return c;
  }
  void push_back(int c) {
    if (c == 0) return;
    in_.pushed_back = c;
    --consumed_;
  }
  // Skips input white space; the first other character stays to be taken.
  int skip_space() {
    int c;
    while (is_scan_space(c = take())) {
    }
    push_back(c);
    return c;
  }

  bool conversion(const char16_t*& f) {
    bool suppress = false;
    if (*f == '*') {
      suppress = true;
      ++f;
    }
    int width = -1;
    if (is_decimal_digit(*f)) {
      width = 0;
      for (; is_decimal_digit(*f); ++f)
        if (width < max_given_width) width = width * 10 + (*f - '0');
    }
    char size = 0;
    if (*f == 'L' || *f == 'h' || *f == 'l') size = char(*f++);
    int conv = *f;
    if (conv == 0) return false;
    ++f;
    if (conv != 'c' && conv != '[' && conv != 'n') {
      if (skip_space() == 0) return false;
    } else if (conv != 'n') {
      int c = take();
      if (c == 0) return false;
      push_back(c);
    }
    if (width == 0) return false;
    switch (conv) {
      case 'd': return integer(width, 10, true, suppress, size);
      case 'u': return integer(width, 10, false, suppress, size);
      case 'i': return integer(width, 0, true, suppress, size);
      case 'o': return integer(width, 8, false, suppress, size);
      case 'x':
      case 'X': return integer(width, 16, false, suppress, size);
      case 'b': return integer(width, 2, false, suppress, size);
      case 'e':
      case 'f':
      case 'g':
      case 'E':
      case 'G': return floating(width, suppress, size, false);
      case 'N': return floating(width, suppress, size, true);
      case 's': return word(width, suppress);
      case 'c': return chars(width, suppress);
      case '[': return set(f, width, suppress);
      case 'n':
        if (!suppress) out_.put_count(consumed_);
        return true;
      default: return false;
    }
  }

  static int number_width(int width) {
    return width < 0 || width > scanf_number_width ? scanf_number_width : width;
  }

  // The characters of a number, at most `width` of them: c is the one
  // under consideration (0 once the width is used up, so it never matches).
  struct bounded {
    scanner& s;
    int left;
    int c;
    bounded(scanner& sc, int width) : s(sc), left(width), c(sc.take()) {}
    void next() { c = --left > 0 ? s.take() : 0; }
    bool digit() const { return is_decimal_digit(char16_t(c)); }
  };

  // Accumulates in 64 bits and clamps as strtol and strtoul do, so a long
  // run of digits gives the limit instead of a wrapped value.
  bool integer(int width, int base, bool is_signed, bool suppress, char size) {
    bounded in(*this, number_width(width));
    bool negative = false;
    if (in.c == '-' || in.c == '+') {
      negative = in.c == '-';
      in.next();
    }
    bool any = false;
    if ((base == 0 || base == 16) && in.c == '0') {
      any = true;
      in.next();
      if (in.c == 'x' || in.c == 'X') {
        base = 16;
        in.next();
      } else if (base == 0) {
        base = 8;
      }
    }
    if (base == 0) base = 10;
    uint64_t magnitude = 0;
    for (int d; (d = digit_value(in.c, base)) >= 0; in.next()) {
      any = true;
      if (magnitude <= 0xFFFFFFFFull) magnitude = magnitude * unsigned(base) + unsigned(d);
    }
    push_back(in.c);
    if (!any) return false;
    uint32_t m = uint32_t(magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFull : magnitude);
    if (is_signed) {
      uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
      if (m > limit) m = limit;
    }
    uint32_t bits = negative ? uint32_t(0) - m : m;
    if (suppress) return true;
    if (size == 'h') {
      out_.put_ushort(uint16_t(bits));
    } else if (is_signed) {
      out_.put_int(int32_t(bits));
    } else {
      out_.put_ulong(bits);
    }
    ++assigned_;
    return true;
  }

  // Sign, digits, '.', digits, exponent; at least one digit before the
  // exponent. With as_number, text without '.' or exponent is an int.
  bool floating(int width, bool suppress, char size, bool as_number) {
    bounded in(*this, number_width(width));
    std::u16string text;
    auto accept = [&]() {
      text.push_back(char16_t(in.c));
      in.next();
    };
    if (in.c == '-' || in.c == '+') accept();
    int digits = 0;
    bool fraction = false, exponent = false;
    for (; in.digit(); ++digits) accept();
    if (in.c == '.') {
      fraction = true;
      accept();
      for (; in.digit(); ++digits) accept();
    }
    if (digits == 0) {
      push_back(in.c);
      return false;
    }
    if (in.c == 'e' || in.c == 'E') {
      exponent = true;
      accept();
      if (in.c == '-' || in.c == '+') accept();
      while (in.digit()) accept();
    }
    push_back(in.c);
    if (suppress) return true;
    if (as_number && !fraction && !exponent) {
      const char16_t* p = text.c_str();
      bool negative = *p == '-';
      if (*p == '-' || *p == '+') ++p;
      uint64_t m = 0;
      for (; *p; ++p)
        if (m <= 0xFFFFFFFFull) m = m * 10 + unsigned(*p - '0');
      uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
      if (m > limit) m = limit;
      out_.put_int(negative ? int32_t(uint32_t(0) - uint32_t(m)) : int32_t(m));
    } else {
      double d = parse_double(text.c_str());
      if (size == 'l' || size == 'L')
        out_.put_double(d);
      else
        out_.put_float(float(d));
    }
    ++assigned_;
    return true;
  }

  void deliver(const std::u16string& text, bool suppress) {
    if (suppress) return;
    out_.put_string(text.data(), int(text.size()));
    ++assigned_;
  }

  static int text_width(int width) { return width < 0 ? scanf_text_width : width; }

  bool word(int width, bool suppress) {
    std::u16string text;
    int c = 0;
    for (int left = text_width(width); left > 0; --left) {
      c = take();
      if (c == 0 || is_scan_space(c)) break;
      append_unit(text, c);
      c = 0;
    }
    push_back(c);
    deliver(text, suppress);
    return true;
  }

  bool chars(int width, bool suppress) {
    std::u16string text;
    for (int left = width < 0 ? 1 : width; left > 0; --left) {
      int c = take();
      if (c == 0) break;
      append_unit(text, c);
    }
    deliver(text, suppress);
    return true;
  }

  // The set is a table over character codes 0..255; a character above
  // them is outside the set (and so inside a '^' set).
  bool set(const char16_t*& f, int width, bool suppress) {
    bool member[256] = {};
    bool negate = false;
    if (*f == '^') {
      negate = true;
      ++f;
    }
    if (*f == ']') {
      member[']'] = true;
      ++f;
    }
    // A '-' between two members whose second is not below the first makes
    // a range; any other '-' is a member.
    int prev = -1;
    for (; *f != ']'; ++f) {
      if (*f == 0) return false;
      if (*f == '-' && prev >= 0 && f[1] != ']' && f[1] != 0 && f[1] >= prev) {
        for (int c = prev; c <= f[1] && c < 256; ++c) member[c] = true;
        prev = -1;
        ++f;
        continue;
      }
      if (*f < 256) member[*f] = true;
      prev = *f;
    }
    ++f;
    auto in_set = [&](int c) { return (c < 256 && c >= 0 && member[c]) != negate; };
    std::u16string text;
    int c = 0;
    for (int left = text_width(width); left > 0; --left) {
      c = take();
      if (c == 0 || !in_set(c)) break;
      append_unit(text, c);
      c = 0;
    }
    push_back(c);
    if (text.empty()) return false;
    deliver(text, suppress);
    return true;
  }

  scanf_input_stream& in_;
  scanf_output_stream& out_;
  int assigned_ = 0;
  int consumed_ = 0;
};

}  // namespace

int vscanf(scanf_input_stream& input, scanf_output_stream& output, const char16_t* format) {
  return scanner(input, output).run(format);
}

}  // namespace tool
