/*
 * Checks the text-to-number parsers, and a few small text helpers, on both the value and the place
 * where parsing stopped. The double and int parsers report that place through an end pointer,
 * while the integer parser narrows the slice it was given. The long parsers take an explicit end
 * of text and clamp to 32 bits.
 */
#include "core/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/chars.h"
#include "core/limit.h"
#include "core/text_find.h"
#include "core/trim.h"

namespace qvtest {

namespace {

using namespace tool;

struct double_case {
  const char16_t* text;
  double value;
  int end;  // index where parsing stopped
};

// In "  -12.5e2" two blanks and seven characters are consumed, so the end is 9 and the value is
// -12.5 * 100. An exponent letter without digits does not spoil the number before it: "1e" stops
// at 1.
TEST(ParseDouble, Forms) {
  const double_case cases[] = {
      {u"  -12.5e2", -1250, 9}, {u"1e", 1, 1},          {u"1e+", 1, 2},      {u".5", 0.5, 2},
      {u"-", 0, 1},             {u"", 0, 0},            {u"  +7x", 7, 4},    {u"abc", 0, 0},
      {u"5.", 5, 2},            {u".", 0, 0},           {u"1E3", 1000, 3},   {u"2.5e-1", 0.25, 6},
      {u"0.1", 0.1, 3},         {u"123456789", 123456789, 9},             {u"\t\n3", 3, 3},
      {u"1e400", HUGE_VAL, 5},  {u"-1e400", -HUGE_VAL, 6},                {u"1e-400", 0, 6},
  };
  for (const auto& c : cases) {
    const char16_t* end = nullptr;
    EXPECT_EQ(parse_double(c.text, &end), c.value) << c.end;
    EXPECT_EQ(end - c.text, c.end) << c.value;
  }
  EXPECT_EQ(parse_double(u"3.25", nullptr), 3.25);
}

// Exponents beyond the double's range give a zero or an infinity with the
// number's own sign.
TEST(ParseDouble, OutOfRangeKeepsTheSign) {
  const char16_t* end = nullptr;
  double v = parse_double(u"1e-1022", &end);
  EXPECT_EQ(v, 0);
  // Negative zero compares equal to 0, so only the sign bit tells the two results apart.
  EXPECT_FALSE(std::signbit(v));
  v = parse_double(u"-1e-1022", &end);
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(std::signbit(v));
  EXPECT_EQ(parse_double(u"-1e1025", &end), -HUGE_VAL);
  EXPECT_EQ(end - u"-1e1025", 0 + 7);
  EXPECT_EQ(parse_double(u"1e1025", nullptr), HUGE_VAL);
  // These exponents do not fit 32 bits. If they wrapped around, the result could turn finite or
  // change direction.
  EXPECT_EQ(parse_double(u"1e99999999999999", nullptr), HUGE_VAL);
  EXPECT_EQ(parse_double(u"-1e-99999999999999", nullptr), 0);
  // A zero mantissa stays zero under any exponent; multiplying it by an infinite power of ten
  // would give NaN.
  EXPECT_EQ(parse_double(u"0e5000", nullptr), 0);
  EXPECT_TRUE(std::signbit(parse_double(u"-0", nullptr)));
}

// Digit runs longer than a double can hold keep their value (to the
// precision of the power-of-ten scaling).
TEST(ParseDouble, LongDigitRuns) {
  std::u16string ones = u"1." + std::u16string(1100, u'0') + u"1";
  EXPECT_NEAR(parse_double(ones.c_str(), nullptr), 1.0, 1e-13);
  std::u16string fraction = u"0." + std::u16string(400, u'3');
  EXPECT_NEAR(parse_double(fraction.c_str(), nullptr), 1.0 / 3, 1e-13);
  // The digits alone are worth 2e400, beyond a double, and the exponent brings them back to 2.
  // Turning to infinity before the exponent is applied would lose the value.
  std::u16string big = u"2" + std::u16string(400, u'0') + u"e-400";
  EXPECT_NEAR(parse_double(big.c_str(), nullptr), 2.0, 1e-13);
  std::u16string huge = u"-" + std::u16string(400, u'9');
  const char16_t* end = nullptr;
  EXPECT_EQ(parse_double(huge.c_str(), &end), -HUGE_VAL);
  EXPECT_EQ(end, huge.c_str() + huge.size());
}

struct int_case {
  const char16_t* text;
  int32_t value;
  int end;
};

// Blanks may follow the sign, so "- 5" is -5, but a lone "+" consumes nothing. Overflow wraps
// modulo 2^32: 4294967297 is 2^32 + 1 and yields 1.
TEST(ParseInt, Decimal) {
  const int_case cases[] = {
      {u" 42abc", 42, 3}, {u"-7", -7, 2},    {u"abc", 0, 0},          {u"- 5", -5, 3},
      {u"", 0, 0},        {u"+", 0, 0},      {u"0x10", 0, 1},         {u"4294967297", 1, 10},
      {u"\u3000" u"9", 9, 2},  // ideographic space is white space
  };
  for (const auto& c : cases) {
    const char16_t* end = nullptr;
    EXPECT_EQ(parse_int(c.text, &end), c.value);
    EXPECT_EQ(end - c.text, c.end) << c.value;
  }
}

// Base 0 chooses by prefix: "0x" means 16 and a leading '0' means 8, so "017" is 15 and "09" stops
// after the zero. Afterwards the slice leaves out blanks and sign but keeps a hex prefix: " - 12"
// ends up covering the two digits from index 3.
TEST(ParseInteger, Bases) {
  const struct {
    const char16_t* text;
    int base;
    bool ok;
    int32_t value;
    int first, length;  // what the slice covers afterwards
  } cases[] = {
      {u"0x1F", 0, true, 31, 0, 4},  {u"017", 0, true, 15, 0, 3},   {u"0", 0, true, 0, 0, 1},
      {u"09", 0, true, 0, 0, 1},     {u"0xg", 0, true, 0, 0, 1},    {u"ff", 16, true, 255, 0, 2},
      {u"0XfF", 16, true, 255, 0, 4}, {u" - 12", 10, true, -12, 3, 2}, {u"   ", 10, false, 0, 0, 0},
      {u"z", 10, false, 0, 0, 0},    {u"0x", 16, false, 0, 0, 0},    {u"19", 8, true, 1, 0, 1},
      {u"\uFF11", 10, false, 0, 0, 0},  // full-width digits are not digits here
  };
  for (const auto& c : cases) {
    slice<char16_t> s(c.text);
    // No row expects -99, so a parser that reports success without storing a value is caught.
    int32_t value = -99;
    ASSERT_EQ(parse_integer(s, c.base, value), c.ok) << c.value;
    // After a failure neither the value nor the slice is checked, so the zeros in those rows mean
    // nothing.
    if (!c.ok) continue;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(s.start - c.text, c.first);
    EXPECT_EQ(s.length, c.length);
  }
}

TEST(ParseLong, ThirtyTwoBitLong) {
  const char* stop = nullptr;
  // Each call overwrites `stop`, so a check of it belongs directly after the call it is about.
  auto parse = [&](const char* t, int base) { return parse_long(t, t + std::strlen(t), &stop, base); };
  EXPECT_EQ(parse(" -42x", 10), -42);
  EXPECT_STREQ(stop, "x");
  EXPECT_EQ(parse("99999999999", 10), INT32_MAX);
  EXPECT_EQ(parse("-99999999999", 10), INT32_MIN);
  EXPECT_EQ(parse("-2147483648", 10), INT32_MIN);
  EXPECT_EQ(parse("0x1f", 16), 31);
  EXPECT_EQ(parse("0x", 16), 0);
  EXPECT_STREQ(stop, "x");
  EXPECT_EQ(parse("zz", 36), 36 * 35 + 35);
  EXPECT_EQ(parse("q", 10), 0);
  EXPECT_STREQ(stop, "q");
  const char* t = "-1";
  // The minus sign is applied modulo 2^32, so -1 becomes the largest value. The next case reaches
  // the same value by clamping 2^32.
  EXPECT_EQ(parse_ulong(t, t + 2, &stop, 10), UINT32_MAX);
  t = "4294967296";
  EXPECT_EQ(parse_ulong(t, t + 10, &stop, 10), UINT32_MAX);
  t = "4294967295";
  EXPECT_EQ(parse_ulong(t, t + 10, nullptr, 10), UINT32_MAX);
  t = "12345";
  // The given end cuts the digits off after "123", although more follow in memory.
  EXPECT_EQ(parse_ulong(t, t + 3, &stop, 10), 123u);
  EXPECT_EQ(stop, t + 3);
}

TEST(TextHelpers, TrimLimitAndFind) {
  slice<char16_t> t = trim(slice<char16_t>(u" \t ab c\u3000\n"));
  EXPECT_EQ(t.length, 4);
  EXPECT_EQ(t.start[0], u'a');
  EXPECT_EQ(trim(slice<char16_t>(u"   ")).length, 0);
  EXPECT_EQ(trim(slice<char16_t>()).length, 0);

  // With the bounds crossed, the lower one wins.
  EXPECT_EQ(limit(5, 10, 0), 10);
  EXPECT_EQ(limit(15, 0, 10), 10);
  EXPECT_EQ(limit(-1, 0, 10), 0);
  EXPECT_EQ(limit(4, 0, 10), 4);
  EXPECT_EQ(limit(4, 3, 3), 3);

  EXPECT_TRUE(is_decimal_digit(u'7'));
  EXPECT_FALSE(is_decimal_digit(0x0663));  // Arabic-Indic digit
  EXPECT_TRUE(is_hex_digit(u'f'));
  EXPECT_FALSE(is_hex_digit(u'g'));

  const char* s = "a=b";
  EXPECT_EQ(find_char(s, '='), s + 1);
  EXPECT_EQ(find_char(s, 'x'), nullptr);
  const char16_t* w = u"hello world";
  EXPECT_EQ(find_substring(w, u"world"), w + 6);
  EXPECT_EQ(find_substring(w, u"worlds"), nullptr);
  EXPECT_EQ(find_substring(w, u""), w);
}

}  // namespace

}  // namespace qvtest
