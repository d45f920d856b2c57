// The ISO 8601 reader of tool::date_time.
#include <cstring>

#include "core/chars.h"
#include "core/date_time.h"
#include "core/number_parse.h"
#include "core/trim.h"

namespace tool {

namespace {

// Walks NUL-terminated text; numbers are read as the C library's strtoul.
struct iso_cursor {
  const char* p;
  const char* end;
  int digits = 0;  // decimal digits of the last number

  explicit iso_cursor(const char* text) : p(text), end(text + strlen(text)) {}

  int number() {
    const char* stop;
    int n = int(parse_ulong(p, end, &stop, 10));
    digits = 0;
    for (const char* q = p; q < stop; ++q) digits += is_decimal_digit(char16_t(*q));
    p = stop;
    return n;
  }
  bool at_end() const { return p == end; }
  char peek() const { return *p; }
  bool take(char c) {
    if (*p != c) return false;
    ++p;
    return true;
  }
  bool take_either(char a, char b) { return take(a) || take(b); }
};

// An offset of more than two digits per field would be read as hours of
// the wrong magnitude ("+0200" as 200 hours), so it is refused.
bool read_offset(iso_cursor& c, int64& seconds) {
  int sign = c.take('-') ? -1 : (c.take('+'), 1);
  int hours = c.number();
  if (c.digits > 2) return false;
  int minutes = 0;
  if (!c.at_end()) {
    if (!c.take(':')) return false;
    minutes = c.number();
    if (c.digits > 2 || !c.at_end()) return false;
  }
  seconds = sign * (int64(hours) * 3600 + int64(minutes) * 60);
  return true;
}

// What follows the minutes or the seconds: the end, 'Z' (anything after it
// is ignored), a numeric offset, or something else.
enum class zone { none, utc, offset, other };

zone zone_after(iso_cursor& c) {
  if (c.at_end()) return zone::none;
  if (c.take_either('Z', 'z')) return zone::utc;
  if (c.peek() == '+' || c.peek() == '-') return zone::offset;
  return zone::other;
}

}  // namespace

date_time date_time::parse_iso(const char* text, int& flags) {
  iso_cursor c(text);
  parts p;
  int f = 0;
  int64 offset = 0;
  date_time t;

  auto done = [&]() {
    // A year the calendar cannot hold is a failed parse, not day 0.
    if (!t.set_parts(p) || __builtin_sub_overflow(t.value, offset * TICKS_PER_SECOND, &t.value)) {
      flags = 0;
      return date_time();
    }
    flags = f;
    return t;
  };
  auto fail = [&]() {
    flags = 0;
    return date_time();
  };

  int n = c.number();
  if (c.peek() == ':') {
    p.hour = n;
  } else {
    p.year = n;
    if (!c.take('-')) return fail();
    p.month = c.number();
    if (!c.take('-')) return fail();
    p.day = c.number();
    f |= HAS_DATE;
    if (c.at_end()) return done();
    if (!c.take_either('T', 't') && !c.take(' ')) return fail();
    p.hour = c.number();
  }

  if (!c.take(':')) return fail();
  p.minute = c.number();
  f |= HAS_TIME;
  zone z = zone_after(c);
  if (z == zone::other) {
    if (!c.take(':')) return fail();
    p.second = c.number();
    f |= HAS_SECONDS;
    if ((z = zone_after(c)) == zone::other) return fail();
  }
  if (z == zone::offset && !read_offset(c, offset)) return fail();
  if (z != zone::none) f |= IS_UTC;
  return done();
}

date_time date_time::parse(slice<char16_t> text, int& flags) {
  text = trim(text);
  const char16_t* s = text.begin();
  const char16_t* e = text.end();

  // Units beyond ASCII become a byte that no part of the reader accepts, so
  // that none of them aliases a digit or a separator by its low 8 bits.
  char buf[64];
  int n = 0;
  for (; s < e && n < 63; ++s) buf[n++] = *s < 0x80 ? char(*s) : char(0x80);
  buf[n] = 0;
  return parse_iso(buf, flags);
}

}  // namespace tool
