// The scanf engine: each conversion's accepted input and result, widths,
// suppression, the set syntax and the ways a scan ends early.
#include "core/scanf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/case_name.h"

namespace qvtest {

namespace {

// Hands out the text one unit at a time. At the end read returns false and leaves ch as it was;
// pos counts the units handed out, including one the scan has pushed back.
class text_input : public tool::scanf_input_stream {
 public:
  explicit text_input(std::u16string t) : text(std::move(t)) {}
  bool read(int& ch) override {
    if (pos >= text.size()) return false;
    ch = text[pos++];
    return true;
  }
  std::u16string text;
  size_t pos = 0;
};

// Records each value as "kind:value", space-separated.
class record_output : public tool::scanf_output_stream {
 public:
  // Units outside ASCII are recorded as '?', which keeps the record plain bytes.
  void put_string(const char16_t* chars, int length) override {
    std::string s;
    for (int i = 0; i < length; ++i) s += chars[i] < 0x80 ? char(chars[i]) : '?';
    add("s:" + s);
  }
  // Nine digits show whether a value went through single precision: 0.1 reads "0.100000001" after
  // rounding to a float and "0.1" as a double.
  void put_double(double v) override {
    char buf[64];
    std::snprintf(buf, sizeof buf, "d:%.9g", v);
    add(buf);
  }
  void put_int(int32_t v) override { add("i:" + std::to_string(v)); }
  void put_count(int32_t v) override { add("n:" + std::to_string(v)); }

  std::string text;

 private:
  void add(const std::string& s) { text += (text.empty() ? "" : " ") + s; }
};

// One scan: values is the full text record_output must hold afterwards, and assigned is what
// vscanf must return.
struct scan_case {
  const char* source;  // names the case
  const char16_t* format;
  const char16_t* input;
  const char* values;
  int assigned;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, so a
// failure shows the case's name and not its bytes.
void PrintTo(const scan_case& c, std::ostream* os) { print_source(c.source, os); }

class Scanf : public ::testing::TestWithParam<scan_case> {};

// The count and the record are checked apart because they can differ: %n delivers a value that
// isn't counted, and a suppressed conversion does neither. Values delivered before a scan ends
// early stay delivered.
TEST_P(Scanf, DeliversTheValuesAndCountsTheAssignments) {
  const scan_case& c = GetParam();
  text_input in(c.input);
  record_output out;
  EXPECT_EQ(tool::vscanf(in, out, c.format), c.assigned);
  EXPECT_EQ(out.text, c.values);
}

// Some results need working out. "1012" under %b stops at the 2 and yields 101, which is 5. -1
// under %hd keeps its low 16 bits, 65535. In "2ex" the e is used up in looking for an exponent and
// only the x is left for %s. A backward range such as c-a stands for its three characters c, - and
// a. Where a conversion can't match, the scan ends there, so later conversions deliver nothing.
INSTANTIATE_TEST_SUITE_P(
    Conversions, Scanf,
    ::testing::Values(
        scan_case{"decimal then word", u"%d %s", u"12 abc def", "i:12 s:abc", 2},
        scan_case{"negative decimal", u"%d", u"  -42x", "i:-42", 1},
        scan_case{"decimal clamps high", u"%d", u"99999999999", "i:2147483647", 1},
        scan_case{"decimal clamps low", u"%d", u"-99999999999", "i:-2147483648", 1},
        scan_case{"unsigned wraps negative", u"%u", u"-1", "i:-1", 1},
        scan_case{"hex with prefix", u"%x", u"0x1F", "i:31", 1},
        scan_case{"hex without prefix", u"%X", u"ff", "i:255", 1},
        scan_case{"octal", u"%o", u"017", "i:15", 1},
        scan_case{"binary", u"%b", u"1012", "i:5", 1},
        scan_case{"i reads hex", u"%i", u"0x10", "i:16", 1},
        scan_case{"i reads octal", u"%i", u"010", "i:8", 1},
        scan_case{"i reads decimal", u"%i", u"10", "i:10", 1},
        scan_case{"h keeps low 16 bits", u"%hd", u"-1", "i:65535", 1},
        scan_case{"width splits digits", u"%2d%d", u"1234", "i:12 i:34", 2},
        scan_case{"float rounds to single", u"%f", u"0.1", "d:0.100000001", 1},
        scan_case{"long float keeps double", u"%lf", u"0.1", "d:0.1", 1},
        scan_case{"exponent", u"%le", u"-1.5e3", "d:-1500", 1},
        scan_case{"exponent without digits stops", u"%lg%s", u"2ex", "d:2 s:x", 2},
        scan_case{"N integer and float", u"%N %N", u"3 4.5", "i:3 d:4.5", 2},
        scan_case{"N exponent is float", u"%N", u"1e2", "d:100", 1},
        scan_case{"no digits ends", u"%d", u"abc", "", 0},
        scan_case{"sign alone ends", u"%d", u"-x", "", 0},
        scan_case{"point alone ends", u"%f", u".x", "", 0},
        scan_case{"zero width ends", u"%0d", u"5", "", 0},
        scan_case{"char takes whitespace", u"%c%c", u"\ta", "s:\t s:a", 2},
        scan_case{"char width", u"%3c", u"abcd", "s:abc", 1},
        scan_case{"set with range", u"%[a-c]", u"abcd", "s:abc", 1},
        scan_case{"negated set", u"%[^,],%s", u"ab,cd", "s:ab s:cd", 2},
        scan_case{"bracket first in set", u"%[]a]", u"]a]b", "s:]a]", 1},
        scan_case{"dash last in set", u"%[a-]", u"a-a-b", "s:a-a-", 1},
        scan_case{"backward range is members", u"%[c-a]", u"-ac", "s:-ac", 1},
        scan_case{"set without match ends", u"%[0-9]%s", u"x1", "", 0},
        scan_case{"format ending inside set ends", u"%[ab", u"ab", "", 0},
        scan_case{"suppressed not counted", u"%*d %d", u"1 2", "i:2", 1},
        scan_case{"count not an assignment", u"%s%n", u"abc de", "s:abc n:3", 1},
        scan_case{"literal match", u"a=%d", u"a=7", "i:7", 1},
        scan_case{"literal mismatch ends", u"a=%d", u"b=7", "", 0},
        scan_case{"percent literal", u"%d%%%d", u"1%2", "i:1 i:2", 2},
        scan_case{"end of input ends", u"%d %d", u"1", "i:1", 1},
        scan_case{"unknown conversion ends", u"%d %q %d", u"1 2 3", "i:1", 1},
        scan_case{"word width", u"%2s%s", u"abcd", "s:ab s:cd", 2}),
    by_source{});

// %d can tell that a number is over only by reading one unit too many. Here that is the comma: it
// is kept in pushed_back, while pos is already 3, past "12,".
TEST(ScanfInput, PushesBackTheCharacterThatStoppedAConversion) {
  text_input in(u"12,34");
  record_output out;
  EXPECT_EQ(tool::vscanf(in, out, u"%d"), 1);
  EXPECT_EQ(in.pushed_back, ',');
  EXPECT_EQ(in.pos, 3u);
}

TEST(ScanfInput, AGivenTextWidthOnlyBoundsWhatTheInputHolds) {
  // A huge width reads what there is and no more.
  std::u16string long_text(100000, u'x');
  text_input in(long_text);
  record_output out;
  // The width is too large for 32 bits, so the end of the input has to be what stops the
  // conversion. Running out after some characters still counts as an assignment.
  EXPECT_EQ(tool::vscanf(in, out, u"%99999999999c"), 1);
  // The 2 is for the "s:" prefix. A single prefix also means that the text arrived in one
  // put_string call, not in pieces.
  EXPECT_EQ(out.text.size(), 2 + long_text.size());
}

}  // namespace

}  // namespace qvtest
