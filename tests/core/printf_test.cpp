/*
 * Pins down the output of the project's own printf family, including where it departs from the C
 * library. Small variadic wrappers turn a call into a va_list and pass it to the narrow, wide or
 * stream formatter; the buffer wrappers also compare the returned count with the text. A sink that
 * can refuse characters covers output that is cut short or too long for a fixed buffer. The
 * integer writers are also checked directly against each other.
 */
#include "core/printf.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvtest {

namespace {

// Formats into a large narrow buffer and checks that the count matches.
std::string fmt(const char* format, ...) {
  std::vector<char> buffer(4096);
  va_list args;
  va_start(args, format);
  int n = tool::vsnprintf(buffer.data(), static_cast<int>(buffer.size()), format, args);
  va_end(args);
  std::string text(buffer.data());
  // The count is the full length even when the output is cut, so a result too long for the buffer
  // fails here too.
  EXPECT_EQ(static_cast<size_t>(n), text.size()) << format;
  return text;
}

std::u16string wfmt(const char16_t* format, ...) {
  std::vector<char16_t> buffer(4096);
  va_list args;
  va_start(args, format);
  int n = tool::vswprintf(buffer.data(), static_cast<int>(buffer.size()), format, args);
  va_end(args);
  std::u16string text(buffer.data());
  EXPECT_EQ(static_cast<size_t>(n), text.size());
  return text;
}

int into_wide(char16_t* buffer, int size, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = tool::vswprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

// A sink that counts characters and may refuse them.
class counting_sink : public tool::printf_output_stream {
public:
  explicit counting_sink(size_t accept = SIZE_MAX) : accept_(accept) {}
  bool put(int ch) override {
    // A refused character is not stored, so the text holds exactly what was accepted.
    if (text.size() >= accept_) return false;
    text.push_back(static_cast<char16_t>(ch));
    return true;
  }
  std::u16string text;

private:
  size_t accept_;
};

int to_sink(tool::printf_output_stream& sink, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = tool::vprintf(sink, format, args);
  va_end(args);
  return n;
}

// The size includes the terminator: 4 leaves room for "abc", and 7 just holds all of "abcdef". A
// size of 0 writes nothing, not even the terminator, but the count is still 6.
TEST(PrintfBuffer, ReturnsFullCountAndTerminatesWithinSize) {
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(tool::snprintf(small, 4, "abcdef"), 6);
  EXPECT_STREQ(small, "abc");

  char untouched[2] = {'x', 'x'};
  EXPECT_EQ(tool::snprintf(untouched, 0, "abcdef"), 6);
  EXPECT_EQ(untouched[0], 'x');

  char exact[7];
  EXPECT_EQ(tool::snprintf(exact, 7, "abcdef"), 6);
  EXPECT_STREQ(exact, "abcdef");
}

TEST(PrintfBuffer, WideBufferKeepsSizeMinusOneUnits) {
  char16_t wide[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(into_wide(wide, 3, u"abc%s", u"def"), 6);
  EXPECT_EQ(std::u16string(wide), u"ab");
}

// Several results differ from C: '#' adds no prefix, "h" does not narrow the value, and a zero
// with precision 0 still prints "0". In "%08.3d" with -7, the precision asks for 2 zeros and the
// width leaves 4 spaces (8 minus sign, digit and 2 zeros). The larger count, 4, becomes the zeros,
// which gives the six characters "-00007".
TEST(PrintfInteger, Conversions) {
  EXPECT_EQ(fmt("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042");
  EXPECT_EQ(fmt("%+d", 5), "+5");
  EXPECT_EQ(fmt("% d", 5), " 5");
  EXPECT_EQ(fmt("%.3d", 7), "007");
  EXPECT_EQ(fmt("%x", -1), "ffffffff");
  EXPECT_EQ(fmt("%X", 255), "FF");
  EXPECT_EQ(fmt("%llx", int64_t{1} << 40), "10000000000");
  EXPECT_EQ(fmt("%u", -1), "4294967295");
  EXPECT_EQ(fmt("%hd", 70000), "70000");
  EXPECT_EQ(fmt("%o", 8), "10");
  EXPECT_EQ(fmt("%d", INT32_MIN), "-2147483648");
  EXPECT_EQ(fmt("%.0d", 0), "0");
  EXPECT_EQ(fmt("%-05d|", 42), "00042|");  // '0' wins over '-' for integers
  EXPECT_EQ(fmt("%08.3d", -7), "-00007");  // zeros = max(zeros, spaces)
  EXPECT_EQ(fmt("%#x", 255), "ff");
}

// The buffer writer of integer conversions writes what the walk's writer
// writes, and refuses (writing nothing) what does not fit its room.
TEST(PrintfInteger, BufferWriterMatchesTheWalk) {
  struct int_case {
    const char* name;
    int64_t value;
    int base;
    int width;
    int precision;
    unsigned flags;
  };
  const int_case cases[] = {
      {"plain", 42, 10, 0, -1, 0},
      {"zero", 0, 10, 0, -1, 0},
      {"negative zero-padded", -7, 10, 8, 3, tool::fmt_zero},
      {"int32 minimum", INT32_MIN, 10, 0, -1, 0},
      {"int64 minimum", INT64_MIN, 10, 0, -1, 0},
      {"unsigned beyond 32 bits", int64_t(UINT32_MAX) + 5, 10, 0, -1, tool::fmt_unsigned},
      {"hex upper", 0xBEEF, 16, 6, -1, tool::fmt_unsigned | tool::fmt_upper},
      {"octal", 8, 8, 0, 4, tool::fmt_unsigned},
      {"left aligned plus", 5, 10, 4, -1, tool::fmt_left | tool::fmt_plus},
      {"space sign", 5, 10, 0, -1, tool::fmt_space},
      {"odd base reads as ten", 99, 7, 0, -1, 0},
  };
  for (const int_case& c : cases) {
    std::vector<char16_t> walk(200);
    unsigned count = 0;
    tool::vformat_int(tool::vformat_put_wide, walk.data(), count, 200, c.value, c.base, c.width, c.precision,
                      c.flags);
    char16_t units[64];
    int made = tool::format_int_units(units, 64, c.value, c.base, c.width, c.precision, c.flags);
    // A refusal returns a negative count. Mapping it to an empty string makes it a mismatch; cast
    // directly, it would be a huge length.
    EXPECT_EQ(std::u16string(units, size_t(made > 0 ? made : 0)), std::u16string(walk.data(), count)) << c.name;
  }
  char16_t room[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  // Width 9 does not fit 8 units, so the first unit must still hold its 'x'.
  EXPECT_EQ(tool::format_int_units(room, 8, 42, 10, 9, -1, 0), -1);
  EXPECT_EQ(room[0], u'x');
  // Filling all 8 units is accepted, since this writer needs no room for a terminator.
  EXPECT_EQ(tool::format_int_units(room, 8, 42, 10, 8, -1, 0), 8);
  EXPECT_EQ(tool::format_int_units(room, 8, 0, 10, 0, 1000000000, 0), -1);  // bounded, then refused
}

// Digits are counted before they are written, so each count must hold at
// both sides of every power of the base: all 64-bit values b^k - 1, b^k and
// b^k + 1, in both writers, against the standard library's digits.
TEST(PrintfInteger, DigitCountsAtEveryPowerOfTheBase) {
  for (int base : {8, 10, 16}) {
    std::vector<uint64_t> values = {0, UINT64_MAX, UINT64_MAX - 1, uint64_t(INT64_MAX), uint64_t(INT64_MAX) + 1};
    for (uint64_t power = 1;; power *= uint64_t(base)) {
      values.insert(values.end(), {power - 1, power, power + 1});
      // Leaves before the next multiplication would overflow. For base 10 the last power is 10^19,
      // which is already greater than UINT64_MAX / 10.
      if (power > UINT64_MAX / uint64_t(base)) break;
    }
    const char* format = base == 8 ? "%llo" : base == 10 ? "%llu" : "%llx";
    for (uint64_t v : values) {
      char expected[32];
      // std::to_chars writes no terminator, so the string is built from the end pointer it
      // returns.
      std::string digits(expected, std::to_chars(expected, expected + 32, v, base).ptr);
      EXPECT_EQ(fmt(format, v), digits) << base << " " << v;
      char16_t units[64];
      int made = tool::format_int_units(units, 64, int64_t(v), base, 0, -1, tool::fmt_unsigned);
      EXPECT_EQ(std::u16string(units, size_t(made > 0 ? made : 0)), std::u16string(digits.begin(), digits.end()))
          << base << " " << v;
      // Only values up to INT64_MAX can be negated here, and zero must print without a minus sign.
      if (base == 10 && v <= uint64_t(INT64_MAX))
        EXPECT_EQ(fmt("%lld", -int64_t(v)), v == 0 ? digits : "-" + digits);
    }
  }
}

// "l" is the 32-bit length here: the argument is an int even though long is
// 64 bits on this platform.
TEST(PrintfInteger, LengthLIsThirtyTwoBits) {
  EXPECT_EQ(fmt("%ld|%d", -3, 4), "-3|4");
  EXPECT_EQ(fmt("%lx", -1), "ffffffff");
}

// The largest value takes 22 octal digits, a leading 1 and 21 sevens, because 64 bits are 1 + 21 *
// 3. Ten to the 19th lies above INT64_MAX, so it also checks that the value is not read as signed.
TEST(PrintfInteger, SixtyFourBitValuesPrintAllDigits) {
  EXPECT_EQ(fmt("%llu", UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(fmt("%llu", uint64_t{10000000000000000000u}), "10000000000000000000");
  EXPECT_EQ(fmt("%llo", UINT64_MAX), "1777777777777777777777");
  EXPECT_EQ(fmt("%lld", INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(fmt("%llX", UINT64_MAX), "FFFFFFFFFFFFFFFF");
}

// Pointers print as plain lowercase hex without prefix or padding. The number after it shows that
// the argument list is still in step.
TEST(PrintfInteger, PointerIsPointerSized) {
  int object = 0;
  const void* p = &object;
  char expected[32];
  std::snprintf(expected, sizeof expected, "%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  EXPECT_EQ(fmt("%p|%d", p, 9), std::string(expected) + "|9");
}

// The e and g letters print in fixed notation too, and decimals stop at 16 even if 20 are
// requested. Halves round away from zero, so 2.5 gives "3", and a carry may reach the integer
// part, as 0.999 giving "1.00" shows. Negative zero prints no sign, but -0.001 keeps its minus
// after rounding to "-0.00".
TEST(PrintfFloat, FixedPointForEveryLetter) {
  EXPECT_EQ(fmt("%f", 3.14159), "3.141590");
  EXPECT_EQ(fmt("%.2f", 0.999), "1.00");
  EXPECT_EQ(fmt("%.0f", 2.5), "3");
  EXPECT_EQ(fmt("%e|%g|%E|%G", 1234.5, 1234.5, 1234.5, 1234.5),
            "1234.500000|1234.500000|1234.500000|1234.500000");
  EXPECT_EQ(fmt("%.20f", 0.5), "0.5000000000000000");
  EXPECT_EQ(fmt("%8.2f", -1.5), "   -1.50");
  EXPECT_EQ(fmt("%08.2f", -1.5), "-0001.50");
  EXPECT_EQ(fmt("%-8.2fX", -1.5), "-1.50   X");
  EXPECT_EQ(fmt("%5.0f", 3.0), "    3");
  EXPECT_EQ(fmt("%f", -0.0), "0.000000");
  EXPECT_EQ(fmt("%.2f", -0.001), "-0.00");
  EXPECT_EQ(fmt("%+.1f|% .1f", 2.0, 2.0), "+2.0| 2.0");
  EXPECT_EQ(fmt("%.f", 1.25), "1.250000");  // a bare '.' leaves the precision unset
  EXPECT_EQ(fmt("%Lf", 1.0), "1.000000");
  EXPECT_EQ(fmt("%.3f", 0.0625), "0.063");  // half up
}

TEST(PrintfFloat, LargeAndSpecialValues) {
  EXPECT_EQ(fmt("%.1f", 4294967296.25), "4294967296.3");
  EXPECT_EQ(fmt("%.0f", 1e20), "100000000000000000000");
  // The literal is 2^53 + 1, which a double cannot hold, so the value is already ...992 before it
  // is formatted.
  EXPECT_EQ(fmt("%.0f", -9007199254740993.0), "-9007199254740992");
  std::string biggest = fmt("%.0f", 1.7976931348623157e308);
  EXPECT_EQ(biggest.size(), 309u);
  EXPECT_EQ(biggest.substr(0, 6), "179769");
  EXPECT_EQ(fmt("%5f|%-5f|%+f", HUGE_VAL, -HUGE_VAL, HUGE_VAL), "  inf|-inf |+inf");
  EXPECT_EQ(fmt("%f", NAN), "nan");
}

// With both numbers given, the larger one limits the text: "%5.3s" writes five characters, and
// "%10.3s" writes all six and pads them to ten. "%S" takes text of the other character width, and
// a null pointer prints as "<NULL>".
TEST(PrintfText, WidthPrecisionAndNull) {
  EXPECT_EQ(fmt("%s", static_cast<const char*>(nullptr)), "<NULL>");
  EXPECT_EQ(fmt("%5s", "ab"), "   ab");
  EXPECT_EQ(fmt("%-5s|", "ab"), "ab   |");
  EXPECT_EQ(fmt("%.3s", "abcdef"), "abc");
  EXPECT_EQ(fmt("%5.3s", "abcdef"), "abcde");
  EXPECT_EQ(fmt("%10.3s", "abcdef"), "    abcdef");
  EXPECT_EQ(wfmt(u"%s|%S", u"wide", "narrow"), u"wide|narrow");
  EXPECT_EQ(wfmt(u"%S", "\xe9"), u"\u00e9");
  EXPECT_EQ(wfmt(u"%S", static_cast<const char*>(nullptr)), u"<NULL>");
}

// Wide text written narrow drops characters without a one-byte form and pads
// by what is actually written.
TEST(PrintfText, WideIntoNarrow) {
  // The expected literal is split because 'b' is a hex digit and would otherwise join the escape.
  EXPECT_EQ(fmt("%S", u"a\u00e9\u4e2db"), "a\xe9" "b");
  // Only "a" and "b" have a one-byte form, so two characters are written and three spaces fill the
  // width.
  EXPECT_EQ(fmt("%5S|", u"a\u4e2db"), "   ab|");
  EXPECT_EQ(fmt("%C%C", 0x41, 0x4e2d), "A");
}

TEST(PrintfText, Characters) {
  EXPECT_EQ(fmt("%c%c", 'h', 'i'), "hi");
  EXPECT_EQ(wfmt(u"%c|%C", 0x4e2d, 0x1e9), u"\u4e2d|\u00e9");
  EXPECT_EQ(wfmt(u"\u00e9\u4e2d %d", 1), u"\u00e9\u4e2d 1");
}

TEST(PrintfWalk, SpecialConversions) {
  EXPECT_EQ(fmt("%%|%5%"), "%|%");
  EXPECT_EQ(fmt("a%kb%d", 3), "ab3");  // unknown letters take no argument
  int count = -1;
  short small_count = -1;
  int64_t big_count = -1;
  // "%n" stores the count so far and prints nothing, so the first two both store 3, and the '|'
  // brings the third to 4. The length letters select how wide an integer is written through the
  // pointer.
  EXPECT_EQ(fmt("abc%n%hn|%lln%d", &count, &small_count, &big_count, 7), "abc|7");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(small_count, 3);
  EXPECT_EQ(big_count, 4);
  EXPECT_EQ(fmt("%*d|%.*d|%-*d|", 4, 1, 3, 2, 3, 5), "   1|002|5  |");
  EXPECT_EQ(fmt("%.*f", -1, 1.0), "1.000000");  // negative precision: unset
  // "%w" swallows the character after it, here the 'X'.
  EXPECT_EQ(fmt("a%wXb"), "ab");
}

// Since "%w" swallows the next character, a trailing one could step over the terminator and go on
// to a "%d" that has no argument.
TEST(PrintfWalk, TrailingPercentWStopsAtTheEnd) {
  // The buffer holds the format followed by a marker that must never be read.
  char text[] = {'a', '%', 'w', 0, '%', 'd', 0};
  EXPECT_EQ(fmt(text), "a");
  char16_t wide[] = {u'a', u'%', u'w', 0, u'%', u'd', 0};
  EXPECT_EQ(wfmt(wide), u"a");
  EXPECT_EQ(fmt("x%"), "x");
}

TEST(PrintfWalk, HugeWidthAndPrecisionAreBounded) {
  counting_sink sink;
  // The width has 20 digits, more than an int can hold, so it has to be bounded while it is being
  // read.
  EXPECT_EQ(to_sink(sink, u"%99999999999999999999d", 1), tool::printf_max_width);
  EXPECT_EQ(sink.text.size(), static_cast<size_t>(tool::printf_max_width));
  EXPECT_EQ(sink.text.back(), u'1');

  counting_sink precise;
  to_sink(precise, u"%.99999999999999d", 1);
  EXPECT_EQ(precise.text.size(), static_cast<size_t>(tool::printf_max_width));

  counting_sink starred;
  to_sink(starred, u"%*s|%.*f", INT32_MAX, u"x", INT32_MAX, 1.5);
  // The bounded width is followed by one '|' and 18 characters of number: "1." and the 16 decimals
  // that the precision is cut to.
  EXPECT_EQ(starred.text.size(), static_cast<size_t>(tool::printf_max_width) + 1 + 18);
  EXPECT_EQ(starred.text.substr(starred.text.size() - 18), u"1.5000000000000000");
}

TEST(PrintfWalk, NegativeStarWidthAlignsLeft) {
  EXPECT_EQ(fmt("%*d|", -4, 1), "1   |");
  EXPECT_EQ(fmt("%*s|%-*s|", -3, "ab", -3, "c"), "ab |c  |");
  // Digits after a negative '*' width, and the most negative width: bounded,
  // left-aligned, and no arithmetic overflows.
  counting_sink digits;
  to_sink(digits, u"%*5d|", -1000000000, 7);
  EXPECT_EQ(digits.text.size(), static_cast<size_t>(tool::printf_max_width) + 1);
  EXPECT_EQ(digits.text.substr(0, 2), u"7 ");
  counting_sink lowest;
  // INT32_MIN has no positive counterpart in an int, so the width cannot simply be negated.
  to_sink(lowest, u"%*d", INT32_MIN, 7);
  EXPECT_EQ(lowest.text.size(), static_cast<size_t>(tool::printf_max_width));
  EXPECT_EQ(lowest.text.front(), u'7');
}

// The whole text would be "12345-ab". The sink refuses from the fourth character on, and the
// result counts only the three it took.
TEST(PrintfSink, CountsOnlyAcceptedCharacters) {
  counting_sink sink(3);
  EXPECT_EQ(to_sink(sink, u"%d-%s", 12345, u"ab"), 3);
  EXPECT_EQ(sink.text, u"123");
}

}  // namespace

}  // namespace qvtest
