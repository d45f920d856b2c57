// Line breaking of wrapped text with the bundled font (FreeSans through
// the distribution's fonts): tables of texts and box widths with the lines
// they make, the whole-pixel corrections from the glyphs' hinting deltas,
// long words, blank runs and line feeds, and boxes far wider than 16.16
// fixed point can hold in 32 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/sk_wrapped_text.h"
#include "tests/case_name.h"

namespace {

std::vector<std::string> lines_of(const SkPaint& paint, const std::string& text, SkScalar width) {
  std::vector<std::string> out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    size_t n = SkWrappedText::breakLine(p, end, paint, width);
    if (n == 0) break;
    out.emplace_back(p, n);
    p += n;
  }
  return out;
}

// The width a text needs on one line as the breaker adds it up: advances
// plus the whole-pixel corrections between neighbours, in 16.16.
int64_t fixed_width(const SkPaint& paint, const std::string& text) {
  auto strike = paint.strike();
  int64_t w = 0;
  int previous_rsb = 0;
  for (uint32_t u : decodeUtf8(text.data(), text.size())) {
    const SkGlyph& g = strike->glyphForChar(u);
    w += int64_t((g.fLsbDelta - previous_rsb + 32) >> 6) * 65536 + g.fAdvanceX;
    previous_rsb = g.fRsbDelta;
  }
  return w;
}

struct break_case {
  const char* source;
  const char* text;
  // The box: the one-line width of `fits` plus `extra` pixels.
  const char* fits;
  SkScalar extra;
  std::vector<std::string> lines;
};

void PrintTo(const break_case& c, std::ostream* os) { *os << c.source; }

class WrappedTextBreaks : public testing::TestWithParam<break_case> {
 protected:
  static void SetUpTestSuite() { use_test_fonts(); }
  void SetUp() override { paint.setTextSize(16); }
  SkPaint paint;
};

TEST_P(WrappedTextBreaks, MakesTheLines) {
  const break_case& c = GetParam();
  SkScalar width = SkScalar(double(fixed_width(paint, c.fits)) / 65536) + c.extra;
  EXPECT_EQ(lines_of(paint, c.text, width), c.lines);
  EXPECT_EQ(SkWrappedText::countLinesIn(c.text, std::strlen(c.text), paint, width), int(std::max<size_t>(c.lines.size(), 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrappedTextBreaks,
    testing::Values(
        break_case{"words that fit stay on one line", "one two", "one two", 0, {"one two"}},
        break_case{"the exact width still fits", "abc", "abc", 0, {"abc"}},
        break_case{"a quarter pixel less splits the word", "abc", "abc", -0.25f, {"ab", "c"}},
        break_case{"the blank stays at the end of the line", "ab cd", "ab ", 0.5f, {"ab ", "cd"}},
        break_case{"a run of blanks stays whole", "ab    cd", "ab", 0.5f, {"ab    ", "cd"}},
        break_case{"the second word moves down whole", "ab cdef", "ab cd", 0.5f, {"ab ", "cdef"}},
        break_case{"a long word is split where it overflows", "abcdefgh", "abcd", 0.5f, {"abcd", "efgh"}},
        // The second line is as wide as "a bcd", so it takes more of the word.
        break_case{"a long word after a short one", "a bcdefgh", "a bcd", 0.5f, {"a ", "bcdef", "gh"}},
        break_case{"a character wider than the box keeps its line", "WWW", "", 1, {"W", "W", "W"}},
        break_case{"line feeds are blanks, not breaks", "a\nb\n\nc", "a\nb\n\nc", 0, {"a\nb\n\nc"}},
        break_case{"line feeds at a break stay with the line", "ab\n\ncd", "ab", 0.5f, {"ab\n\n", "cd"}},
        break_case{"leading blanks start the first line", "  ab cd", "  ab ", 0.5f, {"  ab ", "cd"}},
        break_case{"multi-byte letters stay whole", "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9 ", 0.5f,
                   {"\xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"}},
        break_case{"a supplementary character is one character", "\xF0\x9F\x98\x80" "a", "", 1,
                   {"\xF0\x9F\x98\x80", "a"}},
        break_case{"an empty text makes no line", "", "", 10, {}}),
    [](const testing::TestParamInfo<break_case>& info) { return qvtest::case_name(info.param.source, info.index); });

struct delta_case {
  const char* source;
  int lsb, previous_rsb;  // 1/64 pixel
  int pixels;
};

void PrintTo(const delta_case& c, std::ostream* os) { *os << c.source; }

class HintCorrection : public testing::TestWithParam<delta_case> {};

TEST_P(HintCorrection, RoundsToWholePixels) {
  const delta_case& c = GetParam();
  EXPECT_EQ(SkWrappedText::hintCorrection(c.lsb, c.previous_rsb), int64_t(c.pixels) * 65536);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HintCorrection,
    testing::Values(delta_case{"no deltas", 0, 0, 0}, delta_case{"just under half a pixel", 31, 0, 0},
                    delta_case{"half a pixel rounds up", 32, 0, 1}, delta_case{"the previous right delta pulls left", 0, 33, -1},
                    delta_case{"deltas that cancel", 40, 40, 0}, delta_case{"negative rounds down", -33, 0, -1},
                    delta_case{"the extremes of signed bytes", -128, 127, -4}, delta_case{"the other extremes", 127, -128, 4}),
    [](const testing::TestParamInfo<delta_case>& info) { return qvtest::case_name(info.param.source, info.index); });

TEST_F(WrappedTextBreaks, TextFitsExactlyAtItsCorrectedWidth) {
  // Measured with light hinting too, whose deltas the breaker adds.
  for (bool antiAlias : {false, true}) {
    paint.setAntiAlias(antiAlias);
    for (std::string text : {"Typewriter", "AVATAR WAVE", "fjord", "\xC3\x89t\xC3\xA9"}) {
      SkScalar w = SkScalar(double(fixed_width(paint, text)) / 65536);
      EXPECT_EQ(lines_of(paint, text, w).size(), 1u) << text;
      EXPECT_GT(lines_of(paint, text, w - 0.25f).size(), 1u) << text;
    }
  }
}

TEST_F(WrappedTextBreaks, WideBoxesNeverOverflow) {
  std::string text = "a few words on one line";
  for (SkScalar width : {32767.0f, 32768.0f, 100000.0f, 3.0e9f, 1.0e30f, INFINITY}) {
    EXPECT_EQ(lines_of(paint, text, width), std::vector<std::string>{text}) << width;
    EXPECT_EQ(SkWrappedText::countLinesIn(text.data(), text.size(), paint, width), 1) << width;
  }
  // Widths that are no number make no lines to count.
  EXPECT_EQ(SkWrappedText::countLinesIn(text.data(), text.size(), paint, NAN), 0);
}

// The code point 0 is a character like a letter, not a blank: "x\0yz" is
// one word, split where it overflows, not a word "x" and a word "yz".
TEST_F(WrappedTextBreaks, NulIsPartOfAWord) {
  const std::string text("x\0yz", 4), fits("x\0y", 3);
  SkScalar width = SkScalar(double(fixed_width(paint, fits)) / 65536) + 0.5f;
  EXPECT_EQ(lines_of(paint, text, width), (std::vector<std::string>{fits, "z"}));
}

TEST_F(WrappedTextBreaks, IllFormedBytesAreOneCharacterEach) {
  std::string text = "a\xC3\xFF\x80 b";
  std::vector<std::string> lines = lines_of(paint, text, 10000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], text);
  // At a width of nothing every character takes a line; the line break
  // never cuts into a well-formed sequence.
  std::string euro = "\xE2\x82\xAC\xE2\x82\xAC";
  EXPECT_EQ(lines_of(paint, euro, 0), (std::vector<std::string>{"\xE2\x82\xAC", "\xE2\x82\xAC"}));
}

// A stray byte, the lowest continuation byte 0x80 included, is measured as
// the replacement character, which is wider in this font than U+0080: a
// box that would just hold "x" and U+0080 does not hold "x" and the stray.
TEST_F(WrappedTextBreaks, StrayBytesMeasureAsTheReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD", u0080 = "\xC2\x80";
  ASSERT_GT(fixed_width(paint, replacement), fixed_width(paint, u0080) + 65536 / 2);
  SkScalar width = SkScalar(double(fixed_width(paint, "x" + u0080)) / 65536) + 0.25f;
  for (const char* stray : {"\x80", "\xBF", "\xFF"}) {
    SCOPED_TRACE(testing::PrintToString(stray));
    EXPECT_EQ(lines_of(paint, "x" + std::string(stray), width), (std::vector<std::string>{"x", stray}));
  }
  EXPECT_EQ(lines_of(paint, "x" + u0080, width), (std::vector<std::string>{"x" + u0080}));
}

}  // namespace
