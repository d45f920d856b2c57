/*
 * Checks a date and time type that keeps an instant as a signed 64-bit count of 100-nanosecond
 * ticks from the start of 1601. Calendar fields are composed into ticks and split back, and
 * setters that cannot give a valid count return false and leave the value alone. Text is parsed
 * and emitted with a flag word that says which parts are present. The clock tests expect the
 * process to run in UTC, and the zone test changes TZ for itself and then restores it.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace qvtest {

using tool::date_time;
using tool::int64;

namespace {

constexpr int64 DAY = date_time::TICKS_PER_DAY;
constexpr int64 SEC = date_time::TICKS_PER_SECOND;

// Many expected values below are built with this, so they rest on the constructor;
// ComposeKnownInstants ties it to absolute tick counts.
date_time ymd(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return date_time(y, m, d, h, mi, s); }

// day_of_year counts from 0, so 1 January is 0. day_of_week runs from Monday as 0 to Sunday as 6.
struct fields {
  int year, month, day, hour, minute, second, day_of_year, day_of_week;
};

void expect_fields(int64 ticks, const fields& f) {
  date_time::parts p = date_time::get_parts(ticks);
  EXPECT_EQ(p.year, f.year);
  EXPECT_EQ(p.month, f.month);
  EXPECT_EQ(p.day, f.day);
  EXPECT_EQ(p.hour, f.hour);
  EXPECT_EQ(p.minute, f.minute);
  EXPECT_EQ(p.second, f.second);
  EXPECT_EQ(p.day_of_year, f.day_of_year);
  EXPECT_EQ(p.day_of_week, f.day_of_week);
}

}  // namespace

TEST(DateTime, ComposeKnownInstants) {
  EXPECT_EQ(ymd(1601, 1, 1).value, 0);
  EXPECT_EQ(ymd(1601, 1, 2).value, 864'000'000'000);
  EXPECT_EQ(ymd(1970, 1, 1).value, date_time::UNIX_EPOCH);
  // 1970 to 2000 is 10,957 days, seven of them leap days, and 10,957 * 86,400 is 946,684,800
  // seconds.
  EXPECT_EQ(ymd(2000, 1, 1).value, date_time::UNIX_EPOCH + 946'684'800 * SEC);
  // 0000-01-01 of the proleptic calendar is day -584,754.
  EXPECT_EQ(ymd(0, 1, 1).value, -584'754 * DAY);
}

// Rows before 1601 have negative ticks and must round down to the earlier day: one second before
// the start is 23:59:59 on 31 December 1600, day 365 because 1600 is a leap year.
TEST(DateTime, SplitGivesCalendarFields) {
  struct row {
    int64 ticks;
    fields f;
  } rows[] = {
      {0, {1601, 1, 1, 0, 0, 0, 0, 0}},
      {ymd(2000, 2, 29, 12).value, {2000, 2, 29, 12, 0, 0, 59, 1}},  // a Tuesday
      {ymd(2000, 3, 1).value, {2000, 3, 1, 0, 0, 0, 60, 2}},
      {ymd(1900, 3, 1).value, {1900, 3, 1, 0, 0, 0, 59, 3}},  // 1900 is no leap year
      {ymd(2012, 12, 31, 23, 59, 59).value, {2012, 12, 31, 23, 59, 59, 365, 0}},
      {ymd(1970, 1, 1).value, {1970, 1, 1, 0, 0, 0, 0, 3}},  // a Thursday
      {-DAY, {1600, 12, 31, 0, 0, 0, 365, 6}},
      // Before 1601 the fields count down like any other day.
      {-SEC, {1600, 12, 31, 23, 59, 59, 365, 6}},
      {ymd(0, 1, 1).value, {0, 1, 1, 0, 0, 0, 0, 5}},
      {ymd(-1, 12, 31).value, {-1, 12, 31, 0, 0, 0, 364, 4}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.ticks);
    expect_fields(r.ticks, r.f);
  }
}

TEST(DateTime, ComposeAndSplitRoundTripOverManyYears) {
  for (int y = -2000; y <= 3000; y += 7)
    for (int m = 1; m <= 12; m += 5) {
      // Day 28 exists in every month, so no field carries and each must come back unchanged.
      date_time t(y, m, 28, 13, 14, 15, 16);
      date_time::parts p = t.get_parts();
      ASSERT_EQ(p.year, y);
      ASSERT_EQ(p.month, m);
      ASSERT_EQ(p.day, 28);
      ASSERT_EQ(p.hour, 13);
      ASSERT_EQ(p.millisecond, 16);
    }
  // Consecutive days follow one another across a 400-year cycle.
  for (int64 d = -146'097 - 10; d < 146'097 * 2; d += 97) {
    date_time::parts a = date_time::get_parts(d * DAY);
    date_time::parts b = date_time::get_parts((d + 1) * DAY);
    // The remainder wraps Sunday, 6, to Monday, 0.
    ASSERT_EQ((a.day_of_week + 1) % 7, b.day_of_week);
    date_time back;
    ASSERT_TRUE(back.set(a.year, a.month, a.day, 0, 0, 0, 0, 0, 0));
    ASSERT_EQ(back.value, d * DAY);
  }
}

// Splitting works for any 64-bit count, even where the year, 30828, is beyond the limit of 29,000
// that the setters accept.
TEST(DateTime, ExtremeValuesSplitAndFormat) {
  date_time::parts hi = date_time::get_parts(INT64_MAX);
  EXPECT_EQ(hi.year, 30828);
  EXPECT_EQ(hi.month, 9);
  EXPECT_EQ(hi.day, 14);
  date_time::parts lo = date_time::get_parts(INT64_MIN);
  EXPECT_EQ(lo.year, -27627);
  EXPECT_STREQ(date_time(INT64_MAX).emit(0x17).c_str(), "30828-09-14T02:48:05Z");
  date_time t(INT64_MIN);
  // The year is within the limit, but its ticks do not fit in 64 bits, so the setter still fails.
  EXPECT_FALSE(t.set_year(-29'000));
  date_time u(INT64_MIN + DAY);
  // Composing a date this close to the lowest count must not overflow on the way to a result that
  // fits.
  ASSERT_TRUE(u.set_parts(u.get_parts()));
  EXPECT_EQ(u.value, INT64_MIN + DAY);
}

// Days and smaller units may be out of range in either direction: day 0 is the last day of the
// month before, and minute -1 is 23:59 of the previous day. 1500 milliseconds become one second
// and 500 * 10,000 ticks.
TEST(DateTime, FieldsOutOfRangeCarry) {
  EXPECT_EQ(ymd(2001, 2, 29).value, ymd(2001, 3, 1).value);
  EXPECT_EQ(ymd(2012, 1, 0).value, ymd(2011, 12, 31).value);
  EXPECT_EQ(ymd(2012, 1, 32).value, ymd(2012, 2, 1).value);
  EXPECT_EQ(ymd(2012, 1, 1, 25).value, ymd(2012, 1, 2, 1).value);
  EXPECT_EQ(date_time(2012, 1, 1, 0, -1, 0).value, ymd(2011, 12, 31, 23, 59).value);
  EXPECT_EQ(date_time(2012, 1, 1, 0, 0, 0, 1500).value, ymd(2012, 1, 1, 0, 0, 1).value + 500 * 10'000);
  // A month out of 1..12 is clamped, not carried.
  EXPECT_EQ(ymd(2012, 13, 1).value, ymd(2012, 12, 1).value);
}

TEST(DateTime, NanosecondsRoundToTicks) {
  date_time t(1601, 1, 1, 0, 0, 0, 0, 0, 149);
  // 149 nanoseconds are 1.49 ticks and round to 1, which reads back as 100.
  EXPECT_EQ(t.value, 1);
  EXPECT_EQ(t.get_parts().nanosecond, 100);
  date_time u(1601, 1, 1, 0, 0, 0, 1, 2, 300);
  date_time::parts p = u.get_parts();
  EXPECT_EQ(p.millisecond, 1);
  EXPECT_EQ(p.microsecond, 2);
  EXPECT_EQ(p.nanosecond, 300);
}

// The limit itself is allowed: year 29,000 passes, 29,001 and -29,001 fail. The value 42 is a
// marker that shows whether a failed call wrote anything.
TEST(DateTime, YearLimitAndOverflowLeaveTheValue) {
  date_time t(42);
  date_time::parts p;
  p.year = 29'001;
  p.month = 1;
  p.day = 1;
  EXPECT_FALSE(t.set_parts(p));
  EXPECT_EQ(t.value, 42);
  p.year = -29'001;
  EXPECT_FALSE(t.set_parts(p));
  EXPECT_TRUE(t.set(29'000, 1, 1, 0, 0, 0, 0, 0, 0));
  // Early years within the limit may still lie beyond what 64 bits of
  // ticks reach (about 27,600 years before 1601).
  EXPECT_TRUE(t.set(-27'000, 1, 1, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(t.year(), -27'000);
  t.value = 42;
  EXPECT_FALSE(t.set(-29'000, 1, 1, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(t.value, 42);
  // Field values that push the count past 64 bits fail instead of wrapping.
  t.value = 42;
  // That many hours are about 7.7e19 ticks, while 64 bits with a sign reach about 9.2e18.
  EXPECT_FALSE(t.set_hour(2'147'483'647));
  EXPECT_EQ(t.value, 42);
  date_time big(ymd(2000, 1, 1));
  EXPECT_FALSE(big.set_day(2'147'483'647));
  EXPECT_EQ(big.value, ymd(2000, 1, 1).value);
}

TEST(DateTime, FieldSetters) {
  date_time t = ymd(2012, 5, 10, 8, 30);
  // Unlike the constructor, which clamps the month, set_month() carries into the year: 13 in 2012
  // is January 2013, and 0 is December 2011.
  ASSERT_TRUE(t.set_month(13));
  EXPECT_EQ(t.value, ymd(2013, 1, 10, 8, 30).value);
  t = ymd(2012, 5, 10);
  ASSERT_TRUE(t.set_month(0));
  EXPECT_EQ(t.value, ymd(2011, 12, 10).value);
  t = ymd(2012, 5, 10);
  ASSERT_TRUE(t.set_month(12));
  EXPECT_EQ(t.value, ymd(2012, 12, 10).value);
  t = ymd(2012, 5, 10);
  EXPECT_FALSE(t.set_month(-1));  // read as unsigned: far beyond the year limit
  EXPECT_EQ(t.value, ymd(2012, 5, 10).value);

  struct row {
    // A pointer to the setter, so that one loop can run them all from the same starting instant.
    bool (date_time::*set)(int);
    int n;
    date_time want;
  } rows[] = {
      {&date_time::set_year, 2000, ymd(2000, 5, 10, 8, 30, 15)},
      {&date_time::set_day, 0, ymd(2012, 4, 30, 8, 30, 15)},
      {&date_time::set_hour, 24, ymd(2012, 5, 11, 0, 30, 15)},
      {&date_time::set_minute, -30, ymd(2012, 5, 10, 7, 30, 15)},
      {&date_time::set_second, 75, ymd(2012, 5, 10, 8, 31, 15)},
      {&date_time::set_millisecond, 2500, ymd(2012, 5, 10, 8, 30, 17)},
  };
  for (const row& r : rows) {
    date_time u = ymd(2012, 5, 10, 8, 30, 15);
    ASSERT_TRUE((u.*r.set)(r.n));
    // Drops the part below a second: 2500 milliseconds set on 8:30:15 give 8:30:17.5, which is
    // compared as 8:30:17.
    EXPECT_EQ(u.value - u.value % SEC, r.want.value) << r.n;
  }
}

// An instant less than one day from tick 0, on either side, counts as a bare time of day. So
// 1601-01-01 itself has no date, and 1601-01-02 is the first later day that does.
TEST(DateTime, DateAndTimePresence) {
  EXPECT_FALSE(date_time(DAY - 1).has_date());
  EXPECT_FALSE(date_time(-DAY + 1).has_date());
  EXPECT_TRUE(date_time(DAY).has_date());
  EXPECT_TRUE(date_time(-DAY).has_date());
  EXPECT_FALSE(ymd(1601, 1, 2).has_time());
  EXPECT_TRUE(ymd(1601, 1, 2, 0, 0, 1).has_time());
}

TEST(DateTime, SetDateWithoutDayTakesTheClock) {
  date_time t;
  ASSERT_TRUE(t.set_date(2012, 6, 1));
  EXPECT_EQ(t.value, ymd(2012, 6, 1).value);
  // Day 0 asks for the current time, which cannot be known exactly, so the result is held between
  // two readings of the UTC clock.
  int64 before = date_time::now(true).value;
  ASSERT_TRUE(t.set_date(2012, 6, 0));
  EXPECT_GE(t.value, before);
  EXPECT_LE(t.value, date_time::now(true).value);
}

TEST(DateTime, MillisecondCount) {
  date_time t;
  t.set_ms(-1500);
  EXPECT_EQ(t.value, -15'000'000);
  t.value = -15'009'999;
  // -15,009,999 ticks are -1500.9999 milliseconds; rounding down would give -1501.
  EXPECT_EQ(t.ms(), -1500);  // truncated toward zero
}

// Seconds of the precise real-time clock: time() reads a coarse clock that
// may still show the previous second when the precise one has passed it.
static int64 precise_unix_seconds() {
  return int64(std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count());
}

TEST(DateTime, ClockIsUtcToTheMillisecond) {
  int64 before = precise_unix_seconds();
  date_time t = date_time::now(true);
  int64 after = precise_unix_seconds();
  // A millisecond is 10,000 ticks, so no remainder means the clock gives whole milliseconds.
  EXPECT_EQ(t.value % 10'000, 0);
  int64 unix = (t.value - date_time::UNIX_EPOCH) / SEC;
  EXPECT_GE(unix, before);
  EXPECT_LE(unix, after);
  // Tests run in UTC, where local time is UTC.
  EXPECT_EQ(date_time::local_offset(), 0);
  EXPECT_EQ(date_time::local_offset_ms(), 0);
  // The two calls read the clock at different moments, so up to one second between them is
  // allowed.
  EXPECT_LE(date_time::now(false).value - date_time::now(true).value, 1000 * 10'000);
}

TEST(DateTime, FirstDayOfWeekFromTheLocale) {
  EXPECT_EQ(tool::first_day_of_week_of("C"), 6);  // Sunday
  // A locale that cannot be found falls back to 0, Monday.
  EXPECT_EQ(tool::first_day_of_week_of("xx_NOWHERE.NONE"), 0);
  int d = tool::first_day_of_week();
  EXPECT_GE(d, 0);
  EXPECT_LE(d, 6);
}

// The rows show the flags: 0x01 for a date, 0x02 for a time, 0x04 for seconds and 0x10 for a "Z"
// or an offset. An offset is subtracted to give UTC, so 10:30+02:00 becomes 8:30 and 10:30-02
// becomes 12:30. A time without a date counts from tick 0. Text after "Z" is ignored, but text
// after an offset makes the whole parse fail, with flags and value both 0.
TEST(DateTime, ParseIso) {
  struct row {
    const char* text;
    int flags;
    int64 value;
  } rows[] = {
      {"2012-06-01", 0x01, ymd(2012, 6, 1).value},
      {"2012-06-01T10:30", 0x03, ymd(2012, 6, 1, 10, 30).value},
      {"2012-06-01t10:30", 0x03, ymd(2012, 6, 1, 10, 30).value},
      {"2012-06-01 10:30:15Z", 0x17, ymd(2012, 6, 1, 10, 30, 15).value},
      {"2012-06-01T10:30Zjunk", 0x13, ymd(2012, 6, 1, 10, 30).value},
      {"10:30", 0x02, (10 * 3600 + 30 * 60) * SEC},
      {"10:30:15z", 0x16, (10 * 3600 + 30 * 60 + 15) * SEC},
      {"2012-06-01T10:30+02:00", 0x13, ymd(2012, 6, 1, 8, 30).value},
      {"2012-06-01T10:30-02", 0x13, ymd(2012, 6, 1, 12, 30).value},
      {"2012-06-01T10:30:15-05:30", 0x17, ymd(2012, 6, 1, 16, 0, 15).value},
      {"2012-06-01T10:30:15.5", 0, 0},
      {"2012/06/01", 0, 0},
      {"20120601", 0, 0},
      {"2012-06-01X10:30", 0, 0},
      {"2012-06-01T10", 0, 0},
      {"2012-06-01T10:30+02:00x", 0, 0},
      {"2012-06-01T10:30+02x", 0, 0},
      // Offsets with more than two digits are the compact form, refused
      // rather than read as 200 hours.
      {"2012-06-01T10:30+0200", 0, 0},
      {"2012-06-01T10:30:00-0500", 0, 0},
      {"2012-06-01T10:30+02:300", 0, 0},
      // A year the calendar cannot hold fails instead of giving 1601-01-01.
      {"30000-01-01", 0, 0},
      {"-30000-01-01T00:00Z", 0, 0},
      {"29000-01-01", 0x01, ymd(29000, 1, 1).value},
  };
  for (const row& r : rows) {
    // Starts at a value no row expects, so a 0 proves that the parser wrote it on failure.
    int flags = -1;
    date_time t = date_time::parse_iso(r.text, flags);
    EXPECT_EQ(flags, r.flags) << r.text;
    EXPECT_EQ(t.value, r.value) << r.text;
  }
}

TEST(DateTime, ParseWideTrimsAndRejectsNonAscii) {
  int flags = -1;
  EXPECT_EQ(date_time::parse(u"  2012-06-01T10:30Z\n", flags).value, ymd(2012, 6, 1, 10, 30).value);
  EXPECT_EQ(flags, 0x13);
  // U+0130 and U+012D would read as '0' and '-' by their low bytes.
  EXPECT_EQ(date_time::parse(u"2012\u012D06\u012D01", flags).value, 0);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(date_time::parse(u"201\u0132-06-01", flags).value, 0);
  EXPECT_EQ(flags, 0);
  // Only the first 63 units are read.
  std::u16string longer = u"2012-06-01T10:30Z" + std::u16string(60, u'x');
  date_time::parse(tool::slice<char16_t>(longer.data(), int(longer.size())), flags);
  EXPECT_EQ(flags, 0x13);
  // An empty slice is a failed parse like any other, with value and flags 0.
  EXPECT_EQ(date_time::parse(tool::slice<char16_t>(), flags).value, 0);
  EXPECT_EQ(flags, 0);
}

// Without the time flag the date is written, even for flags 0. The seconds flag matters only
// together with the time flag, so 0x05 gives the same text as 0x01, while "Z" is added to a bare
// date too.
TEST(DateTime, EmitIso) {
  date_time t = ymd(2012, 6, 1, 10, 30, 15);
  struct row {
    int flags;
    const char* text;
  } rows[] = {
      {0x17, "2012-06-01T10:30:15Z"}, {0x07, "2012-06-01T10:30:15"}, {0x03, "2012-06-01T10:30"},
      {0x13, "2012-06-01T10:30Z"},    {0x01, "2012-06-01"},          {0x11, "2012-06-01Z"},
      {0x02, "10:30"},                {0x12, "10:30Z"},              {0x06, "10:30:15"},
      {0x16, "10:30:15Z"},            {0x00, "2012-06-01"},          {0x05, "2012-06-01"},
  };
  for (const row& r : rows) EXPECT_STREQ(t.emit(r.flags).c_str(), r.text) << r.flags;
}

TEST(DateTime, FormatUsesTheCalendarFields) {
  date_time t = ymd(2000, 2, 29, 12, 5, 9);
  // %j counts days from 1, so 29 February, whose day_of_year is 59, prints as 060.
  EXPECT_STREQ(t.format("%a %d %b %Y %j %H%M%S").c_str(), "Tue 29 Feb 2000 060 120509");
  EXPECT_STREQ(t.format("").c_str(), "");
  // Output that does not fit 128 bytes gives the empty text.
  std::string wide(200, 'x');
  EXPECT_STREQ(t.format(wide.c_str()).c_str(), "");
  // 127 characters and the terminating zero just fill the 128 bytes.
  EXPECT_STREQ(t.format(std::string(127, 'y').c_str()).c_str(), std::string(127, 'y').c_str());
}

// The rule also holds for year 0 and below: -4 and -400 are leap years, -100 is not.
TEST(DateTime, LeapYears) {
  struct row {
    int year;
    bool leap;
  } rows[] = {{2000, true}, {1900, false}, {2012, true}, {2013, false}, {0, true}, {-4, true}, {-100, false}, {-400, true}};
  for (const row& r : rows) EXPECT_EQ(tool::is_leap_year(r.year), r.leap) << r.year;
}

// A TZ string gives the offset to be added to local time to reach UTC, so its sign is the reverse
// of the result: "IST-5:30" lies east and gives 5 * 3600 + 1800 seconds. The Australian zone gives
// 11 hours, not 10, because daylight time is in force there on 1 January.
TEST(DateTime, ZoneOffsetIsTheStandardOneOfThisYear) {
  struct row {
    const char* zone;
    int64 seconds;
  } rows[] = {
      {"UTC0", 0},
      {"IST-5:30", 5 * 3600 + 1800},
      // The offset of 1 January holds all year, whatever the season today.
      {"EST5EDT,M3.2.0,M11.1.0", -5 * 3600},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 11 * 3600},  // 1 January falls in summer there
  };
  const char* old = getenv("TZ");
  // Copied before setenv() runs, since that may overwrite or free the text old points to.
  // Afterwards old only tells whether TZ was set at all.
  std::string saved = old ? old : "";
  for (const row& r : rows) {
    setenv("TZ", r.zone, 1);
    // Makes the C library read the changed TZ.
    tzset();
    EXPECT_EQ(tool::zone_standard_offset(), r.seconds * SEC) << r.zone;
  }
  // An unset TZ must be unset again, because an empty TZ has a meaning of its own; later tests in
  // the process depend on the zone being back.
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace qvtest
