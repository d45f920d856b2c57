// Locale texts and zone queries of the Date class over the C library's
// zone data (localtime_r) and a time-only locale object (strftime_l).
#include "core/date_locale.h"

#include <locale.h>
#include <time.h>

#include "core/date_time.h"

namespace tool {

namespace {

// The user's time locale, made once; "C" when the environment names one
// that is not installed. Kept for the life of the process.
locale_t time_locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_TIME_MASK, "", locale_t(0));
    return l ? l : newlocale(LC_TIME_MASK, "C", locale_t(0));
  }();
  return loc;
}

// The system formats write at most this many bytes per part.
constexpr size_t part_limit = 64;

string format_tm(const char* picture, const struct tm& tm) {
  char buf[part_limit + 1];
  locale_t loc = time_locale();
  size_t n = loc ? strftime_l(buf, sizeof buf, picture, &tm, loc) : strftime(buf, sizeof buf, picture, &tm);
  return string(buf, int(n));
}

bool local_tm(int64 utc_ticks, struct tm& out) {
  int64 seconds = utc_ticks / date_time::TICKS_PER_SECOND;
  if (utc_ticks % date_time::TICKS_PER_SECOND < 0) --seconds;
  time_t t = time_t(seconds - date_time::UNIX_EPOCH / date_time::TICKS_PER_SECOND);
  return localtime_r(&t, &out) != nullptr;
}

}  // namespace

string locale_date_text(int64 utc_ticks, bool long_date, locale_part part) {
  struct tm tm = {};
  if (!local_tm(utc_ticks, tm)) return string();
  // The C library has no long date form of its own; this one names the
  // weekday and month in the locale's words.
  string date = format_tm(long_date ? "%A, %-d %B %Y" : "%x", tm);
  switch (part) {
    case locale_part::date: return date;
    case locale_part::time: return format_tm("%X", tm);
    case locale_part::both: break;
  }
  string both = date;
  both += " ";
  both += format_tm("%X", tm);
  return both;
}

string locale_month_name(int64 utc_ticks, bool long_name) {
  return format_tm(long_name ? "%B" : "%b", date_time::utc_tm(utc_ticks));
}

string locale_weekday_name(int64 utc_ticks, bool long_name) {
  return format_tm(long_name ? "%A" : "%a", date_time::utc_tm(utc_ticks));
}

zone_state current_zone_state() {
  tzset();
  if (!daylight) return zone_state::none;
  time_t now = time(nullptr);
  struct tm tm = {};
  if (!localtime_r(&now, &tm)) return zone_state::none;
  return tm.tm_isdst > 0 ? zone_state::daylight : zone_state::standard;
}

string current_zone_name() {
  if (current_zone_state() == zone_state::none) return string();
  time_t now = time(nullptr);
  struct tm tm = {};
  if (!localtime_r(&now, &tm) || !tm.tm_zone) return string();
  return string(tm.tm_zone);
}

}  // namespace tool
