// The mail-style date reader at the edges of each field: every month name in
// each case, the digits a field takes (one more is left to the next field),
// the smallest and largest values and one past them, two-digit years, the
// zone letters at the ends of their runs, and texts that stop short. Then the
// date-only form of the ISO 8601 fall-back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/date_class.h"
#include "tests/case_name.h"

namespace qvtest {

namespace {

// What the reader answers for a text: its fields as "year-month-day
// hour:minute:second zone", or "refused".
struct edge_case {
  const char* source;  // names the case
  std::u16string text;
  const char* read;
};

void PrintTo(const edge_case& c, std::ostream* os) { print_source(c.source, os); }

std::string read_back(const std::u16string& text) {
  nlv::rfc_date d;
  if (!nlv::parse_rfc_date(text.c_str(), d)) return "refused";
  char out[64];
  std::snprintf(out, sizeof out, "%d-%d-%d %d:%d:%d %+d", d.year, d.month, d.day, d.hour, d.minute, d.second,
                d.zone_minutes);
  return out;
}

class RfcDateEdges : public ::testing::TestWithParam<edge_case> {};

TEST_P(RfcDateEdges, ReadsTheFieldsOrRefuses) { EXPECT_EQ(read_back(GetParam().text), GetParam().read); }

INSTANTIATE_TEST_SUITE_P(
    Fields, RfcDateEdges,
    ::testing::Values(
        // Days: two digits at most, 1 to 31.
        edge_case{"day 0 refused", u"0 Jan 2000 00:00 GMT", "refused"},
        edge_case{"day 31", u"31 Jan 2000 00:00 GMT", "2000-1-31 0:0:0 +0"},
        edge_case{"third day digit starts the month search", u"011 Jan 2000 00:00 GMT", "2000-1-1 0:0:0 +0"},
        // Years: four digits at most; below 50 in this century, 50 to 99 in the last.
        edge_case{"year 00", u"1 Jan 00 GMT", "2000-1-1 0:0:0 +0"},
        edge_case{"year 99", u"1 Jan 99 GMT", "1999-1-1 0:0:0 +0"},
        edge_case{"year 100 as written", u"1 Jan 100 GMT", "100-1-1 0:0:0 +0"},
        edge_case{"fifth year digit refused", u"1 Jan 20001 GMT", "refused"},
        // Time: two digits per field, a colon between hour and minute.
        edge_case{"hour 23 minute 59 second 59", u"1 Jan 2000 23:59:59 GMT", "2000-1-1 23:59:59 +0"},
        edge_case{"hour and minute without a colon refused", u"1 Jan 2000 10 30 GMT", "refused"},
        edge_case{"third hour digit passed over", u"1 Jan 2000 100:00 GMT", "2000-1-1 10:0:0 +0"},
        edge_case{"third minute digit passed over", u"1 Jan 2000 10:300 GMT", "2000-1-1 10:30:0 +0"},
        edge_case{"third second digit passed over", u"1 Jan 2000 1:02:034 GMT", "2000-1-1 1:2:3 +0"},
        // Texts that end inside a field.
        edge_case{"text ends inside the month", u"1 De", "refused"},
        edge_case{"text ends after one letter", u"1 J", "refused"},
        // A word that names no zone is not passed over to reach one.
        edge_case{"am before the zone refused", u"1 Jan 2000 10:00 am GMT", "refused"},
        edge_case{"z before the zone refused", u"1 Jan 2000 10:00 z GMT", "refused"},
        // North American names: standard, daylight, and the letter alone.
        edge_case{"CST", u"1 Jan 2000 00:00 CST", "2000-1-1 0:0:0 -360"},
        edge_case{"CDT", u"1 Jan 2000 00:00 CDT", "2000-1-1 0:0:0 -300"},
        edge_case{"MST", u"1 Jan 2000 00:00 MST", "2000-1-1 0:0:0 -420"},
        edge_case{"PST", u"1 Jan 2000 00:00 PST", "2000-1-1 0:0:0 -480"},
        edge_case{"M alone", u"1 Jan 2000 00:00 M", "2000-1-1 0:0:0 -720"},
        edge_case{"G without MT", u"1 Jan 2000 00:00 G", "2000-1-1 0:0:0 -420"},
        edge_case{"U without T", u"1 Jan 2000 00:00 U", "2000-1-1 0:0:0 +480"},
        // Military letters at the ends of their runs.
        edge_case{"military I", u"1 Jan 2000 00:00 I", "2000-1-1 0:0:0 -540"},
        edge_case{"military L", u"1 Jan 2000 00:00 L", "2000-1-1 0:0:0 -660"},
        edge_case{"military N", u"1 Jan 2000 00:00 N", "2000-1-1 0:0:0 +60"},
        edge_case{"offset +2359", u"1 Jan 2000 00:00 +2359", "2000-1-1 0:0:0 +1439"}),
    by_source{});

// Every month by its name in capitals, in lower case and as usually written.
TEST(RfcDateEdges, ReadsEveryMonthNameInAnyCase) {
  static const char* const names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    for (int spelling = 0; spelling < 3; ++spelling) {
      std::u16string name;
      for (const char* p = names[m]; *p; ++p) {
        char c = *p;
        if (spelling == 1 && c >= 'a') c = char(c - 32);
        if (spelling == 2 && c < 'a') c = char(c + 32);
        name += char16_t(c);
      }
      std::string expected = "2001-" + std::to_string(m + 1) + "-2 0:0:0 +0";
      EXPECT_EQ(read_back(u"2 " + name + u" 2001 00:00 GMT"), expected) << names[m] << " spelling " << spelling;
    }
  }
}

// Three units that spell none of the twelve names, in any case, are no
// month: every first letter the month search stops at, with every printable
// ASCII unit after it. The text is refused unless the three spell a name.
TEST(RfcDateEdges, TakesNoOtherThreeUnitsForAMonth) {
  static const char* const names[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
  int wrong = 0;
  std::string first_wrong;
  for (char16_t first = u'A'; first <= u's'; ++first) {
    if (first > u'S' && first < u'a') continue;
    for (char16_t second = 32; second < 127; ++second) {
      for (char16_t third = 32; third < 127; ++third) {
        int expected = 0;
        for (int m = 0; m < 12; ++m)
          if (upper(first) == names[m][0] && upper(second) == names[m][1] && upper(third) == names[m][2])
            expected = m + 1;
        std::u16string text = u"1 ";
        text += {first, second, third};
        text += u" 2000 00:00 GMT";
        nlv::rfc_date d;
        int month = nlv::parse_rfc_date(text.c_str(), d) ? d.month : 0;
        if (month != expected && wrong++ == 0) first_wrong = {char(first), char(second), char(third)};
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first: \"" << first_wrong << "\"";
}

TEST(DateTextEdges, TakesAnIsoDateWithoutATime) {
  std::u16string text = u"2000-01-02";
  int64_t ticks = 0;
  ASSERT_TRUE(nlv::parse_date_text(text.data(), int32_t(text.size()), ticks));
  EXPECT_EQ(ticks / 10'000 - nlv::date_epoch_ms, 946771200000);  // in UTC, as the tests run
}

}  // namespace

}  // namespace qvtest
