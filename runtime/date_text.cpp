// The date-text readers of the Date class: mail-header dates with their
// comments and zone names, and the fall-back to ISO 8601.
#include <string>

#include "core/date_time.h"
#include "runtime/date_class.h"

namespace nlv {

namespace {

constexpr bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool is_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
constexpr char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

struct cursor {
  const char16_t* p;

  // Steps over a comment at p: nested parentheses count, a backslash makes
  // the next unit ordinary, and an open comment runs to the end.
  void skip_comment() {
    int depth = 0;
    for (; *p; ++p) {
      if (*p == u'\\') {
        if (!*++p) return;
      } else if (*p == u'(') {
        ++depth;
      } else if (*p == u')' && --depth == 0) {
        ++p;
        return;
      }
    }
  }
  // Advances to the first unit that answers `stop`, or the end, stepping
  // over each comment whole.
  template <class F>
  void skip_to(F stop) {
    while (*p && !stop(*p)) {
      if (*p == u'(')
        skip_comment();
      else
        ++p;
    }
  }
  // Up to max_digits decimal digits; -1 for none.
  int number(int max_digits) {
    int n = -1;
    for (int k = 0; k < max_digits && is_digit(*p); ++k, ++p) n = (n < 0 ? 0 : n * 10) + (*p - u'0');
    return n;
  }
};

int month_of(const char16_t* p) {
  static constexpr char names[12][4] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (!p[0] || !p[1] || !p[2]) return 0;
  for (int m = 0; m < 12; ++m)
    if (upper(p[0]) == names[m][0] && upper(p[1]) == names[m][1] && upper(p[2]) == names[m][2])
      return m + 1;
  return 0;
}

// Whether the units at p spell `rest`, each letter in either case.
bool spells(const char16_t* p, const char* rest) {
  for (; *rest; ++rest, ++p)
    if (upper(*p) != char16_t(*rest)) return false;
  return true;
}

// A zone name at p: North American names, GMT, UT, Z and the military
// letters; false for anything else.
bool zone_name(const char16_t* p, int& minutes) {
  const char16_t first = *p;
  struct named {
    char letter;
    int standard, daylight, alone;
  };
  static constexpr named american[] = {
      {'C', -360, -300, -180}, {'E', -300, -240, -300}, {'M', -420, -360, -720}, {'P', -480, -420, 180}};
  for (const named& n : american) {
    if (upper(first) != char16_t(n.letter)) continue;
    minutes = spells(p + 1, "ST") ? n.standard : spells(p + 1, "DT") ? n.daylight : n.alone;
    return true;
  }
  if (upper(first) == u'G') {
    minutes = spells(p + 1, "MT") ? 0 : -420;
    return true;
  }
  if (upper(first) == u'U') {
    minutes = spells(p + 1, "T") ? 0 : 480;
    return true;
  }
  if (first == u'Z') {
    minutes = 0;
    return true;
  }
  if (first >= u'A' && first <= u'I') return minutes = -60 * (first - u'A' + 1), true;
  if (first >= u'K' && first <= u'M') return minutes = -60 * (first - u'K' + 10), true;
  if (first >= u'N' && first <= u'Y') return minutes = 60 * (first - u'N' + 1), true;
  return false;
}

}  // namespace

bool parse_rfc_date(const char16_t* text, rfc_date& out) {
  out = rfc_date();
  if (!text) return false;
  cursor c{text};

  c.skip_to(is_digit);
  out.day = c.number(2);
  if (out.day < 1 || out.day > 31) return false;

  c.skip_to([](char16_t u) { return (u >= u'A' && u <= u'S') || (u >= u'a' && u <= u's'); });
  out.month = month_of(c.p);
  if (out.month == 0) return false;
  c.p += 3;

  c.skip_to(is_digit);
  out.year = c.number(4);
  if (out.year < 0) return false;
  if (out.year < 50)
    out.year += 2000;
  else if (out.year < 100)
    out.year += 1900;

  while (*c.p == u' ') ++c.p;

  auto zone_or_end = [](char16_t u) { return u == u'+' || u == u'-' || is_letter(u); };
  if (is_digit(*c.p)) {
    out.hour = c.number(2);
    if (out.hour > 23) return false;
    c.skip_to([](char16_t u) { return u == u':'; });
    c.skip_to(is_digit);
    out.minute = c.number(2);
    if (out.minute < 0 || out.minute > 59) return false;
    c.skip_to([&](char16_t u) { return u == u':' || zone_or_end(u); });
    if (*c.p == u':') {
      c.skip_to(is_digit);
      out.second = c.number(2);
      if (out.second < 0 || out.second > 59) return false;
      c.skip_to(zone_or_end);
    }
  }

  if (*c.p == u'+' || *c.p == u'-') {
    bool negative = *c.p++ == u'-';
    while (*c.p && !is_digit(*c.p)) ++c.p;
    int digits[4];
    for (int& d : digits) {
      if (!is_digit(*c.p)) return false;
      d = *c.p++ - u'0';
    }
    int minutes = digits[0] * 600 + digits[1] * 60 + digits[2] * 10 + digits[3];
    out.zone_minutes = negative ? -minutes : minutes;
    return true;
  }
  return zone_name(c.p, out.zone_minutes);
}

bool parse_date_text(const char16_t* text, int32_t length, int64_t& ticks) {
  // The readers walk to a zero unit: a String's own units may hold none.
  std::u16string copy(text, size_t(length > 0 ? length : 0));
  rfc_date d;
  if (parse_rfc_date(copy.c_str(), d)) {
    tool::date_time t;
    if (!t.set(d.year, d.month, d.day, d.hour, d.minute, d.second, 0, 0, 0)) return false;
    ticks = t.value - int64_t(d.zone_minutes) * 600'000'000;
    return true;
  }
  int flags = 0;
  tool::date_time t = tool::date_time::parse(tool::slice<char16_t>(copy.data(), int(copy.size())), flags);
  if (flags == 0) return false;
  if (!(flags & tool::date_time::IS_UTC)) t.to_utc();
  if (t.value > max_date_ticks || t.value < -max_date_ticks) return false;
  ticks = t.value;
  return true;
}

}  // namespace nlv
