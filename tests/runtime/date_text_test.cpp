// The mail-style date reader: fields, two-digit years, comments, zone names
// and numeric offsets, and the texts it refuses; then the fall-back to
// ISO 8601 of the date-text parser.
#include <gtest/gtest.h>

#include <string>

#include "core/date_time.h"
#include "runtime/date_class.h"
#include "tests/case_name.h"

namespace qvtest {

namespace {

// One row of the table that drives RfcDate: a text, whether parse_rfc_date must accept it, and the
// fields it must then yield. Rows for refused texts stop after `ok`; aggregate initialization sets
// their numbers to zero, and the test returns before comparing them.
struct rfc_case {
  const char* source;  // names the case
  const char16_t* text;
  bool ok;
  // The zone is in minutes, positive when local time is ahead of UTC: +0100 is 60, -0130 is -(60 +
  // 30) = -90.
  int year, month, day, hour, minute, second, zone;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of rfc_case.
void PrintTo(const rfc_case& c, std::ostream* os) { print_source(c.source, os); }

class RfcDate : public ::testing::TestWithParam<rfc_case> {};

TEST_P(RfcDate, ReadsTheFieldsAndTheZone) {
  const rfc_case& c = GetParam();
  nlv::rfc_date d;
  ASSERT_EQ(nlv::parse_rfc_date(c.text, d), c.ok);
  // What a refused text leaves in `d` is not part of the contract checked here.
  if (!c.ok) return;
  EXPECT_EQ(d.year, c.year);
  EXPECT_EQ(d.month, c.month);
  EXPECT_EQ(d.day, c.day);
  EXPECT_EQ(d.hour, c.hour);
  EXPECT_EQ(d.minute, c.minute);
  EXPECT_EQ(d.second, c.second);
  EXPECT_EQ(d.zone_minutes, c.zone);
}

// The rows sit on both sides of each boundary: year 49 becomes 2049 but 50 becomes 1950, and 999
// is kept. Single letters count hours behind UTC from A (-60); J is no zone, so K is the tenth
// hour (-600), while Y lies on the other side at +720. Upper-case Z is accepted and lower-case z
// is not, although longer names such as pdt may be in lower case.
INSTANTIATE_TEST_SUITE_P(
    Texts, RfcDate,
    ::testing::Values(
        rfc_case{"full header", u"Thu, 01 Jan 1970 00:00:00 GMT", true, 1970, 1, 1, 0, 0, 0, 0},
        rfc_case{"numeric offset", u"1 Jan 1970 01:00 +0100", true, 1970, 1, 1, 1, 0, 0, 60},
        rfc_case{"negative offset", u"1 Jan 1970 01:00 -0130", true, 1970, 1, 1, 1, 0, 0, -90},
        rfc_case{"short offset fails", u"1 Jan 1970 01:00 +010", false},
        rfc_case{"EST", u"01 Jan 2000 00:00:00 EST", true, 2000, 1, 1, 0, 0, 0, -300},
        rfc_case{"pdt lower case", u"1 Jan 2000 00:00 pdt", true, 2000, 1, 1, 0, 0, 0, -420},
        rfc_case{"C alone is military", u"1 Jan 2000 00:00 C", true, 2000, 1, 1, 0, 0, 0, -180},
        rfc_case{"UT", u"1 Jan 2000 00:00 UT", true, 2000, 1, 1, 0, 0, 0, 0},
        rfc_case{"military A", u"1 Jan 2000 00:00 A", true, 2000, 1, 1, 0, 0, 0, -60},
        rfc_case{"military K", u"1 Jan 2000 00:00 K", true, 2000, 1, 1, 0, 0, 0, -600},
        rfc_case{"military Y", u"1 Jan 2000 00:00 Y", true, 2000, 1, 1, 0, 0, 0, 720},
        rfc_case{"Z", u"1 Jan 2000 00:00Z", true, 2000, 1, 1, 0, 0, 0, 0},
        rfc_case{"lower z fails", u"1 Jan 2000 00:00 z", false},
        rfc_case{"J fails", u"1 Jan 2000 00:00 J", false},
        rfc_case{"no zone fails", u"1 Jan 2000 00:00", false},
        rfc_case{"year 49 is 2049", u"1 Jan 49 00:00 GMT", true, 2049, 1, 1, 0, 0, 0, 0},
        rfc_case{"year 50 is 1950", u"1 Jan 50 00:00 GMT", true, 1950, 1, 1, 0, 0, 0, 0},
        rfc_case{"year 999 as written", u"1 Jan 999 00:00 GMT", true, 999, 1, 1, 0, 0, 0, 0},
        rfc_case{"month in capitals", u"1 OCT 2000 00:00 GMT", true, 2000, 10, 1, 0, 0, 0, 0},
        rfc_case{"month in lower case", u"1 oct 2000 00:00 GMT", true, 2000, 10, 1, 0, 0, 0, 0},
        rfc_case{"year written against the month", u"16Dec1999 00:00 GMT", true, 1999, 12, 16, 0, 0, 0, 0},
        rfc_case{"text ends after the month", u"1 Jan", false},
        rfc_case{"comments passed over", u"1 (first) Jan (x(y)z) 2000 00:00 GMT", true, 2000, 1, 1, 0, 0, 0, 0},
        rfc_case{"escaped parenthesis in comment", u"(a\\)b) 2 Feb 2001 3:04:05 GMT", true, 2001, 2, 2, 3, 4, 5, 0},
        rfc_case{"unclosed comment fails", u"1 Jan 2000 (00:00 GMT", false},
        rfc_case{"hour 24 fails", u"1 Jan 2000 24:00 GMT", false},
        rfc_case{"day 32 fails", u"32 Jan 2000 00:00 GMT", false},
        rfc_case{"hour without minutes fails", u"1 Jan 2000 10 GMT", false},
        rfc_case{"second 60 fails", u"1 Jan 2000 10:00:60 GMT", false},
        rfc_case{"unknown month fails", u"1 Foo 2000 00:00 GMT", false},
        rfc_case{"date only with zone", u"1 Jan 2000 GMT", true, 2000, 1, 1, 0, 0, 0, 0},
        rfc_case{"empty fails", u"", false}),
    by_source{});

// A null pointer must be answered with false before any character is read.
TEST(RfcDate, AMissingTextFails) {
  nlv::rfc_date d;
  EXPECT_FALSE(nlv::parse_rfc_date(nullptr, d));
}

// Converts the parser's ticks, 10,000 to the millisecond, into Unix milliseconds by subtracting
// the epoch's own distance from tick zero. After a failed parse the result means nothing, so
// callers look at `ok`.
int64_t ms_of(const std::u16string& text, bool* ok) {
  int64_t ticks = 0;
  *ok = nlv::parse_date_text(text.data(), int32_t(text.size()), ticks);
  return ticks / 10'000 - nlv::date_epoch_ms;
}

// Midnight UTC is 946684800000. EST is five hours behind, which adds 18,000,000 ms, and the letter
// A is one hour behind, which adds 3,600,000. The last text fits neither reader: the mail style
// demands a zone, and it is not ISO 8601.
TEST(DateText, MailStyleComesFirstThenIso) {
  bool ok = false;
  EXPECT_EQ(ms_of(u"01 Jan 2000 00:00:00 EST", &ok), 946702800000);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ms_of(u"2000-01-01T00:00:00Z", &ok), 946684800000);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ms_of(u"1 Jan 2000 00:00 A", &ok), 946688400000);
  EXPECT_TRUE(ok);
  ms_of(u"1 Jan 2000", &ok);
  EXPECT_FALSE(ok);
}

// Local time minus the offset gives UTC: one hour ahead of UTC, local midnight falls 3,600,000 ms
// before midnight UTC.
TEST(DateText, IsoWithoutZoneIsLocalTime) {
  bool ok = false;
  int64_t local = ms_of(u"2000-01-01T00:00:00", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(local, 946684800000 - tool::date_time::local_offset_ms());
}

TEST(DateText, TheTextEndsAtItsLengthNotAtAZero) {
  std::u16string text = u"1 Jan 2000 00:00 GMT";
  int64_t ticks = 0;
  // Cut before the zone: the zone the rest of the buffer holds is not seen.
  EXPECT_FALSE(nlv::parse_date_text(text.data(), 16, ticks));
  // The same buffer at its full length includes GMT and is accepted, so the refusal above comes
  // from the length alone.
  EXPECT_TRUE(nlv::parse_date_text(text.data(), int32_t(text.size()), ticks));
}

}  // namespace

}  // namespace qvtest
