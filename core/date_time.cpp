// Gregorian split and compose of tick counts, field setters and strftime.
#include "core/date_time.h"

#include <ctime>

namespace tool {

namespace {

constexpr int DAYS_BEFORE_MONTH[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
// Day number of 0000-01-01 counted from 1601-01-01.
constexpr int64 DAY_OF_YEAR_ZERO = -584'754;
constexpr int64 MAX_YEAR = 29'000;

// Division and remainder rounded toward minus infinity, so that values
// before 1601 split into fields as meaningful as those after it.
int64 floor_div(int64 a, int64 b) {
  int64 q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64 floor_mod(int64 a, int64 b) {
  int64 r = a % b;
  return r != 0 && (r < 0) != (b < 0) ? r + b : r;
}

// Days from 0000-01-01 to January 1 of year y, less one unless y is a leap
// year: the 1-based day adds the one back, and January and February of a
// leap year give up the leap day again. Floor division keeps years before 0
// on the same count.
int64 year_days(int64 y) { return y * 365 + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400); }

struct civil {
  int64 year;
  int month;
  int day;
};

// The civil date of a day number counted from 0000-03-01 (a leap day ends
// each 4-year block there, which keeps the arithmetic free of exceptions).
civil civil_from_march_days(int64 n) {
  int64 era = floor_div(n, 146'097);
  int64 doe = n - era * 146'097;
  int64 yoe = (doe - doe / 1'460 + doe / 36'524 - doe / 146'096) / 365;
  int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64 mp = (5 * doy + 2) / 153;
  int day = int(doy - (153 * mp + 2) / 5 + 1);
  int month = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

}  // namespace

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

date_time::parts date_time::get_parts(int64 ticks) {
  parts p;
  int64 s = floor_div(ticks, TICKS_PER_SECOND);
  int64 sub = floor_mod(ticks, TICKS_PER_SECOND);
  int64 d = floor_div(s, 86'400);
  int64 sec = floor_mod(s, 86'400);

  p.day_of_week = int(floor_mod(d + 584'752, 7));
  // 0000-03-01 is 60 days after 0000-01-01 (year 0 is a leap year).
  civil c = civil_from_march_days(d - DAY_OF_YEAR_ZERO - 60);
  p.year = int(c.year);
  p.month = c.month;
  p.day = c.day;
  p.day_of_year = DAYS_BEFORE_MONTH[c.month - 1] + c.day - 1 + (c.month > 2 && is_leap_year(p.year));

  p.hour = int(sec / 3600);
  p.minute = int(sec / 60 % 60);
  p.second = int(sec % 60);
  p.millisecond = int(sub / 10 / 1000);
  p.microsecond = int(sub / 10 % 1000);
  p.nanosecond = int(sub % 10 * 100);
  return p;
}

bool date_time::set_parts(const parts& p) {
  if (p.year > MAX_YEAR || p.year < -MAX_YEAR) return false;
  int month = p.month < 1 ? 1 : p.month > 12 ? 12 : p.month;

  // Each unit carries whole into the next; the sums are kept in 64 bits so
  // that no field a script may set can overflow them.
  int64 hundreds = uint32_t(int64(p.nanosecond) + 50) / 100;
  int64 micro = p.microsecond + hundreds / 10;
  int64 milli = p.millisecond + micro / 1000;
  int64 second = p.second + milli / 1000;
  int64 minute = p.minute + second / 60;
  int64 hour = p.hour + minute / 60;

  int64 days = year_days(p.year) + DAYS_BEFORE_MONTH[month - 1] + hour / 24 + p.day;
  if (p.month != 0) {
    // A month of 0 leaves the count from day 0: a time without a date.
    if (month <= 2 && is_leap_year(p.year)) days -= 1;
    days += DAY_OF_YEAR_ZERO;
  }
  int64 seconds = days * 86'400 + hour % 24 * 3600 + minute % 60 * 60 + second % 60;
  int64 ticks;
  if (__builtin_mul_overflow(seconds, TICKS_PER_SECOND, &ticks) ||
      __builtin_add_overflow(ticks, milli % 1000 * 10'000 + micro % 1000 * 10 + hundreds % 10, &ticks))
    return false;
  value = ticks;
  return true;
}

bool date_time::set(int year, int month, int day, int hour, int minute, int second, int millisecond,
                    int microsecond, int nanosecond) {
  parts p;
  p.year = year;
  p.month = month;
  p.day = day;
  p.hour = hour;
  p.minute = minute;
  p.second = second;
  p.millisecond = millisecond;
  p.microsecond = microsecond;
  p.nanosecond = nanosecond;
  return set_parts(p);
}

bool date_time::set_date(int year, int month, int day) {
  if ((year != 0 || month != 0) && day != 0) return set(year, month, day, 0, 0, 0, 0, 0, 0);
  *this = now(true);
  return true;
}

namespace {

template <int date_time::parts::*field>
bool replace_field(date_time& t, int n) {
  date_time::parts p = t.get_parts();
  p.*field = n;
  return t.set_parts(p);
}

}  // namespace

bool date_time::set_year(int n) { return replace_field<&parts::year>(*this, n); }
bool date_time::set_day(int n) { return replace_field<&parts::day>(*this, n); }
bool date_time::set_hour(int n) { return replace_field<&parts::hour>(*this, n); }
bool date_time::set_minute(int n) { return replace_field<&parts::minute>(*this, n); }
bool date_time::set_second(int n) { return replace_field<&parts::second>(*this, n); }
bool date_time::set_millisecond(int n) { return replace_field<&parts::millisecond>(*this, n); }

bool date_time::set_month(int n) {
  parts p = get_parts();
  uint32_t u = uint32_t(n);
  int64 year = p.year + int64(u / 12);
  int month = int(u % 12);
  if (month == 0) {
    month = 12;
    year -= 1;
  }
  if (year > MAX_YEAR || year < -MAX_YEAR) return false;
  p.year = int(year);
  p.month = month;
  return set_parts(p);
}

struct tm date_time::utc_tm(int64 ticks) {
  parts p = get_parts(ticks);
  struct tm tm = {};
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  tm.tm_hour = p.hour;
  tm.tm_min = p.minute;
  tm.tm_sec = p.second;
  tm.tm_wday = (p.day_of_week + 1) % 7;  // the C library counts from Sunday
  tm.tm_yday = p.day_of_year;
  tm.tm_isdst = 0;
  tm.tm_zone = "";
  return tm;
}

string date_time::format(const char* fmt) const {
  struct tm tm = utc_tm(value);
  char buf[128];
  size_t n = strftime(buf, sizeof buf, fmt, &tm);
  return string(buf, int(n));
}

string date_time::emit(int flags) const {
  bool utc = flags & IS_UTC;
  const char* fmt;
  switch (flags & 0xF) {
    case 2: fmt = utc ? "%H:%MZ" : "%H:%M"; break;
    case 3: fmt = utc ? "%Y-%m-%dT%H:%MZ" : "%Y-%m-%dT%H:%M"; break;
    case 6: fmt = utc ? "%H:%M:%SZ" : "%H:%M:%S"; break;
    case 7: fmt = utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%dT%H:%M:%S"; break;
    default: fmt = utc ? "%Y-%m-%dZ" : "%Y-%m-%d"; break;
  }
  return format(fmt);
}

}  // namespace tool
