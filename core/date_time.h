#pragma once
// tool::date_time: a point in time as signed 100-ns ticks since 1601-01-01
// 00:00:00, the file-time scale. Calendar arithmetic is our own proleptic
// Gregorian; local time is UTC plus one fixed offset.
#include <ctime>

#include "core/slice.h"
#include "core/str.h"
#include "core/types.h"

namespace tool {

bool is_leap_year(int year);

// The locale's first day of the week, 0 = Monday .. 6 = Sunday.
int first_day_of_week();
// The same for a named locale ("" reads the environment); Monday when the
// locale is unknown or says nothing.
int first_day_of_week_of(const char* locale_name);

// Local time minus UTC, in ticks, on 1 January of the current year: the
// zone's standard rules as they stand now, asked afresh of the C library.
int64 zone_standard_offset();

class date_time {
 public:
  static constexpr int64 TICKS_PER_SECOND = 10'000'000;
  static constexpr int64 TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
  // Ticks from 1601-01-01 to 1970-01-01, the Unix epoch.
  static constexpr int64 UNIX_EPOCH = 116'444'736'000'000'000;

  // Flags of parse and emit.
  enum : int {
    HAS_DATE = 1,     // year, month and day
    HAS_TIME = 2,     // hours and minutes
    HAS_SECONDS = 4,
    IS_UTC = 0x10,
  };

  struct parts {
    int year = 0;
    int month = 0;  // 1-12
    int day = 0;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int microsecond = 0;
    int nanosecond = 0;   // a multiple of 100 when split from a value
    int day_of_year = 0;  // 0-based
    int day_of_week = 0;  // 0 = Monday
  };

  int64 value = 0;

  date_time() = default;
  explicit date_time(int64 ticks) : value(ticks) {}
  date_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
            int millisecond = 0, int microsecond = 0, int nanosecond = 0) {
    set(year, month, day, hour, minute, second, millisecond, microsecond, nanosecond);
  }

  void clear() { value = 0; }
  void assign(const date_time& o) { value = o.value; }
  bool operator==(const date_time& o) const { return value == o.value; }

  bool set(int year, int month, int day, int hour, int minute, int second, int millisecond,
           int microsecond, int nanosecond);
  // A zero day, or a zero year and month, take the current UTC time.
  bool set_date(int year, int month, int day);
  void set_ms(int64 ms) { value = ms * 10'000; }
  int64 ms() const { return value / 10'000; }

  static parts get_parts(int64 ticks);
  parts get_parts() const { return get_parts(value); }
  // False, leaving the value, for a year outside -29,000..29,000 or a sum
  // of fields that no tick count holds. Fields out of range carry.
  bool set_parts(const parts& p);

  int year() const { return get_parts().year; }
  int month() const { return get_parts().month; }
  int day() const { return get_parts().day; }
  int hour() const { return get_parts().hour; }
  int minute() const { return get_parts().minute; }
  int second() const { return get_parts().second; }
  int millisecond() const { return get_parts().millisecond; }
  int day_of_week() const { return get_parts().day_of_week; }

  bool set_year(int n);
  // n is read as unsigned: 13 is January of the next year, 0 December of
  // the year before, and a negative n fails on the year limit.
  bool set_month(int n);
  bool set_day(int n);
  bool set_hour(int n);
  bool set_minute(int n);
  bool set_second(int n);
  bool set_millisecond(int n);

  bool has_time() const { return value % TICKS_PER_DAY != 0; }
  bool has_date() const { return value >= TICKS_PER_DAY || value <= -TICKS_PER_DAY; }

  // The clock, to the millisecond, as UTC or as local time.
  static date_time now(bool utc);
  // zone_standard_offset, taken once per process.
  static int64 local_offset();
  static int local_offset_ms() { return int(local_offset() / 10'000); }
  void to_utc() { value -= local_offset(); }
  void to_local() { value += local_offset(); }

  // ISO 8601: 'YYYY-MM-DD', 'YYYY-MM-DD[T| ]HH:MM[:SS]', 'HH:MM[:SS]', a
  // time optionally followed by 'Z', '+hh', '-hh', '+hh:mm' or '-hh:mm'.
  // Unreadable text gives flags 0 and the value 0.
  static date_time parse(slice<char16_t> text, int& flags);
  static date_time parse_iso(const char* text, int& flags);
  string emit(int flags) const;
  // strftime over the fields; "" when the text needs 128 bytes or more.
  string format(const char* fmt) const;
  // The C library's broken-down time of the ticks read as UTC (no summer
  // time, no zone name).
  static struct tm utc_tm(int64 ticks);
};

}  // namespace tool
