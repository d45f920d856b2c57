// The clock, the zone offset and the locale's week start of tool::date_time.
#include <langinfo.h>
#include <locale.h>

#include <ctime>

#include "core/date_time.h"

namespace tool {

namespace {

int64 unix_seconds_to_ticks(int64 s) { return s * date_time::TICKS_PER_SECOND + date_time::UNIX_EPOCH; }

}  // namespace

// Not the zone's history: a zone that used another offset in some earlier
// year still answers the one it uses today, all year round.
int64 zone_standard_offset() {
  time_t now = time(nullptr);
  struct tm tm = {};
  gmtime_r(&now, &tm);
  struct tm jan1 = {};
  jan1.tm_year = tm.tm_year;
  jan1.tm_mday = 1;
  time_t start = timegm(&jan1);
  struct tm local = {};
  if (!localtime_r(&start, &local)) return 0;
  return int64(local.tm_gmtoff) * date_time::TICKS_PER_SECOND;
}

date_time date_time::now(bool utc) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  int64 ticks = unix_seconds_to_ticks(ts.tv_sec) + int64(ts.tv_nsec / 1'000'000) * 10'000;
  if (!utc) {
    time_t s = ts.tv_sec;
    struct tm local = {};
    if (localtime_r(&s, &local)) ticks += int64(local.tm_gmtoff) * TICKS_PER_SECOND;
  }
  return date_time(ticks);
}

int64 date_time::local_offset() {
  // The zone does not change while the program runs; asking the C library
  // on every local field read would cost two conversions each time.
  static const int64 offset = zone_standard_offset();
  return offset;
}

int first_day_of_week_of(const char* locale_name) {
  locale_t loc = newlocale(LC_TIME_MASK, locale_name, locale_t(0));
  if (!loc) return 0;
  // The locale names its first weekday as 1..7 counted from the day of a
  // reference date it also gives (YYYYMMDD, usually a Sunday).
  const char* first = nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);
  uint32_t ref = uint32_t(uintptr_t(nl_langinfo_l(_NL_TIME_WEEK_1STDAY, loc)));
  int result = 0;
  if (first && first[0] >= 1 && first[0] <= 7 && ref != 0) {
    date_time day(int(ref / 10000), int(ref / 100 % 100), int(ref % 100));
    result = (day.day_of_week() + first[0] - 1) % 7;
  }
  freelocale(loc);
  return result;
}

int first_day_of_week() {
  static const int first = first_day_of_week_of("");
  return first;
}

}  // namespace tool
