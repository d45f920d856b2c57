// Paint settings and text measuring with the bundled free fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "canvas_test_util.h"
#include "graphics/sk_paint.h"

namespace {

// Prepares the bundled fonts once per suite, before its first test. The parameterised suites below
// derive from it to get the same fonts, as their expected numbers depend on them.
class PaintText : public testing::Test {
 protected:
  static void SetUpTestSuite() { use_test_fonts(); }
};

TEST(Paint, DefaultsAndReset) {
  SkPaint p;
  EXPECT_EQ(p.getColor(), SK_ColorBLACK);
  EXPECT_EQ(p.getAlpha(), 255u);
  EXPECT_EQ(p.getStyle(), SkPaint::kFill_Style);
  EXPECT_EQ(p.getStrokeWidth(), 0);
  EXPECT_EQ(p.getStrokeCap(), SkPaint::kButt_Cap);
  EXPECT_EQ(p.getStrokeJoin(), SkPaint::kMiter_Join);
  EXPECT_EQ(p.getTextSize(), 12);
  EXPECT_EQ(p.getTextAlign(), SkPaint::kLeft_Align);
  EXPECT_EQ(p.getFlags(), 0u);

  p.setAntiAlias(true);
  p.setColor(0x12345678);
  // The new shader belongs to the test with a count of 1; the paint raises it to 2, and reset must
  // drop that reference as well as the pointer.
  SkShader* s = SkShader::CreateBitmapShader(blank_bitmap(1, 1), SkShader::kClamp_TileMode, SkShader::kClamp_TileMode);
  p.setShader(s);
  EXPECT_EQ(s->getRefCnt(), 2);
  p.reset();
  EXPECT_FALSE(p.isAntiAlias());
  EXPECT_EQ(p.getColor(), SK_ColorBLACK);
  EXPECT_EQ(p.getShader(), nullptr);
  EXPECT_EQ(s->getRefCnt(), 1);
  s->unref();
}

TEST(Paint, AlphaReplacesOnlyTheTopByte) {
  SkPaint p;
  p.setColor(0x11223344);
  p.setAlpha(0x80);
  // Alpha sits in the top byte: 0x11 becomes 0x80 and 223344 stays.
  EXPECT_EQ(p.getColor(), 0x80223344u);
}

TEST(Paint, RefusedSizesLeaveTheSettingAlone) {
  SkPaint p;
  p.setStrokeWidth(3);
  p.setTextSize(20);
  // NaN needs a case of its own: it compares false with everything, so a plain test for negative
  // sizes would let it through.
  for (float bad : {-1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    p.setStrokeWidth(bad);
    p.setTextSize(bad);
  }
  EXPECT_EQ(p.getStrokeWidth(), 3);
  EXPECT_EQ(p.getTextSize(), 20);
  // Zero is a valid size, the lowest one accepted.
  p.setTextSize(0);
  EXPECT_EQ(p.getTextSize(), 0);
}

TEST(Paint, CopiesShareEffects) {
  SkPaint a;
  SkColorFilter* f = new SkGrayScaleColorFilter;
  a.setColorFilter(f);
  {
    SkPaint b(a);
    EXPECT_EQ(b.getColorFilter(), f);
    // One reference each for the test, a and b; the end of the block takes b's away.
    EXPECT_EQ(f->getRefCnt(), 3);
  }
  EXPECT_EQ(f->getRefCnt(), 2);
  f->unref();
}

// One text to measure. The name also becomes part of the test's name, so it keeps to letters,
// digits and underscores; expect_ink says whether the bounds must be non-empty.
struct measure_case {
  const char* name;
  const char* text;
  float size;
  bool expect_ink;
};

// GoogleTest finds this by overload and prints the name in place of the struct's raw bytes.
void PrintTo(const measure_case& c, std::ostream* os) { *os << c.name; }

// A space advances but draws nothing, so it has no ink. The ill-formed text holds a byte that
// UTF-8 never uses and a lead byte without its continuation, yet its "a" must still be measured.
const measure_case kMeasures[] = {
    {"empty", "", 12, false},
    {"space_only", " ", 12, false},
    {"ascii", "Ag", 12, true},
    {"non_ascii_utf8", "\xC3\xA9t\xC3\xA9", 20, true},
    {"ill_formed_utf8", "a\xFF\xC3", 12, true},
    {"size_zero", "Ag", 0, false},
};

class Measure : public PaintText, public testing::WithParamInterface<measure_case> {};

TEST_P(Measure, BoundsFollowTheInk) {
  SkPaint p;
  p.setTextSize(GetParam().size);
  SkRect bounds;
  SkScalar width = p.measureText(GetParam().text, std::strlen(GetParam().text), &bounds);
  EXPECT_EQ(!bounds.isEmpty(), GetParam().expect_ink);
  if (GetParam().expect_ink) {
    EXPECT_GT(width, 0);
    // The y axis points down and the baseline is 0, so ink above it has a negative top.
    EXPECT_LT(bounds.fTop, 0);  // rises above the baseline
    EXPECT_LE(bounds.fLeft, bounds.fRight);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, Measure, testing::ValuesIn(kMeasures),
                         [](const testing::TestParamInfo<measure_case>& i) { return std::string(i.param.name); });

TEST_F(PaintText, AdvancesAddUpAndScaleWithSize) {
  SkPaint p;
  p.setTextSize(40);
  // Linear widths are needed here: hinted advances are rounded to whole pixels, so halving the
  // size would not have to halve the width.
  p.setLinearText(true);
  SkScalar a = p.measureText("a", 1), b = p.measureText("b", 1), ab = p.measureText("ab", 2);
  EXPECT_FLOAT_EQ(ab, a + b);
  p.setTextSize(20);
  EXPECT_NEAR(p.measureText("ab", 2) * 2, ab, 0.01);
}

// A size of one pixel still has a strike: linear widths shrink in
// proportion down to it; size 0 measures nothing.
TEST_F(PaintText, OnePixelSizeMeasuresInProportion) {
  SkPaint p;
  p.setLinearText(true);
  p.setTextSize(1);
  // 44.32 is the linear width of the same word at 20 pixels, listed in kAdvances below; a
  // twentieth of it is about 2.22.
  EXPECT_NEAR(p.measureText("Hello", 5), 44.32f / 20, 0.01);
  p.setTextSize(0);
  EXPECT_EQ(p.measureText("Hello", 5), 0);
}

// FreeSans at 20 pixels, anti-aliased: hinted advances are whole pixels,
// linear ones the font's own widths.
struct advance_case {
  const char* name;
  const char* text;
  bool linear;
  float width;
  // Left, top, right and bottom of the ink relative to the start of the baseline; tops are
  // negative because y points down.
  SkRect bounds;
};

void PrintTo(const advance_case& c, std::ostream* os) { *os << c.name; }

// Ink and advance are separate measures: the linear "Hello" advances 44.32 but its ink reaches
// 44.64, and the space advances 5 with empty bounds.
const advance_case kAdvances[] = {
    {"a_hinted", "a", false, 11, {0, -11, 11, 0}},
    {"W_hinted", "W", false, 19, {0, -15, 19, 0}},
    {"i_hinted", "i", false, 4, {1, -15, 3, 0}},
    {"space_hinted", " ", false, 5, {}},
    {"Hello_hinted", "Hello", false, 44, {1, -15, 44, 0}},
    {"a_linear", "a", true, 10.86f, {0, -11, 11, 0}},
    {"W_linear", "W", true, 18.74f, {0, -15, 19, 0}},
    {"Hello_linear", "Hello", true, 44.32f, {1, -15, 44.64f, 0}},
};

class Advances : public PaintText, public testing::WithParamInterface<advance_case> {};

TEST_P(Advances, MatchTheBundledFont) {
  SkPaint p;
  p.setAntiAlias(true);
  // The expected numbers in the table hold for this size with anti-aliasing on; changing either
  // means measuring them again.
  p.setTextSize(20);
  p.setLinearText(GetParam().linear);
  SkRect b;
  EXPECT_NEAR(p.measureText(GetParam().text, std::strlen(GetParam().text), &b), GetParam().width, 0.01);
  EXPECT_NEAR(b.fLeft, GetParam().bounds.fLeft, 0.01);
  EXPECT_NEAR(b.fTop, GetParam().bounds.fTop, 0.01);
  EXPECT_NEAR(b.fRight, GetParam().bounds.fRight, 0.01);
  EXPECT_NEAR(b.fBottom, GetParam().bounds.fBottom, 0.01);
}

INSTANTIATE_TEST_SUITE_P(FreeSans, Advances, testing::ValuesIn(kAdvances),
                         [](const testing::TestParamInfo<advance_case>& i) { return std::string(i.param.name); });

// Ink of a single pixel's width or height still bounds the text: FreeSans
// anti-aliased draws "l" at 6 pixels one pixel wide and "-" at 12 pixels
// one pixel high.
TEST_F(PaintText, OnePixelInkHasBounds) {
  // The bounds are one pixel wide for "l" (0 to 1) and one pixel high for "-" (-4 to -3), so an
  // edge off by one would make them empty.
  const struct {
    const char* text;
    float size;
    SkRect bounds;
  } cases[] = {{"l", 6, {0, -4, 1, 0}}, {"-", 12, {0, -4, 4, -3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SkPaint p;
    p.setAntiAlias(true);
    p.setTextSize(c.size);
    SkRect b;
    p.measureText(c.text, 1, &b);
    EXPECT_EQ(b, c.bounds);
  }
}

TEST_F(PaintText, BreakTextStopsAtWholeCharacters) {
  SkPaint p;
  p.setTextSize(20);
  const char* text = "\xC3\xA9\xC3\xA9\xC3\xA9";  // three two-byte characters
  SkScalar one = p.measureText(text, 2);
  SkScalar measured = 0;
  // Room for two and a half characters: two fit, and the answer counts bytes, so it is 4 rather
  // than 2 or 5. The measured width is that of the part that fits, not the limit.
  EXPECT_EQ(p.breakText(text, 6, one * 2 + one / 2, &measured), 4u);
  EXPECT_FLOAT_EQ(measured, one * 2);
  EXPECT_EQ(p.breakText(text, 6, 1000), 6u);
  // Nothing fits: the measured width is 0 whatever it held before.
  for (SkScalar width : {SkScalar(0), SkScalar(-5)}) {
    // Any nonzero value does here; it shows whether breakText writes the width even when it takes
    // no text.
    measured = 7;
    EXPECT_EQ(p.breakText(text, 6, width, &measured), 0u);
    EXPECT_EQ(measured, 0) << width;
  }
  measured = 7;
  EXPECT_EQ(p.breakText(text, 0, 100, &measured), 0u);
  EXPECT_EQ(measured, 0);
  // At size 0 the glyphs take no room: all of the text fits any width from 0.
  p.setTextSize(0);
  for (SkScalar width : {SkScalar(0), SkScalar(0.5)}) EXPECT_EQ(p.breakText(text, 6, width), 6u) << width;
}

TEST_F(PaintText, MetricsOfTheDefaultFace) {
  SkPaint p;
  p.setTextSize(100);
  SkFontMetrics m;
  SkScalar spacing = p.getFontMetrics(&m);
  // Heights above the baseline are negative, so the topmost extent is less than the ascent.
  EXPECT_LT(m.fTop, m.fAscent);
  EXPECT_LT(m.fAscent, 0);
  EXPECT_GT(m.fDescent, 0);
  EXPECT_GE(m.fBottom, m.fDescent);
  EXPECT_LT(m.fXMin, 0);
  EXPECT_GT(m.fXMax, 0);
  EXPECT_GT(m.fAvgCharWidth, 0);
  EXPECT_GT(m.fXHeight, 40);
  EXPECT_LT(m.fXHeight, 60);
  // The ascent is subtracted because it is negative: its height adds to the descent and the
  // leading.
  EXPECT_FLOAT_EQ(spacing, m.fDescent - m.fAscent + m.fLeading);
  EXPECT_FLOAT_EQ(p.getFontSpacing(), spacing);

  p.setTextSize(0);
  EXPECT_EQ(p.getFontMetrics(&m), 0);
  // The struct still held the metrics for size 100, so this proves that size 0 overwrites it.
  EXPECT_EQ(m.fAscent, 0);
}

TEST_F(PaintText, AlignmentShiftsTheLayout) {
  SkPaint p;
  std::vector<SkPlacedGlyph> left, centre, right;
  // The width returned for left alignment is the yardstick for the other two: centring starts the
  // text at -w/2 and right alignment at -w.
  SkScalar w = layoutText(p, "abc", 3, &left);
  p.setTextAlign(SkPaint::kCenter_Align);
  layoutText(p, "abc", 3, &centre);
  p.setTextAlign(SkPaint::kRight_Align);
  layoutText(p, "abc", 3, &right);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].fX, 0);
  EXPECT_FLOAT_EQ(centre[0].fX, -w / 2);
  EXPECT_FLOAT_EQ(right[0].fX, -w);
  // Alignment moves the whole run, so the distances between glyphs stay as they were; left[0] is
  // at 0, so left[2].fX is already such a distance.
  EXPECT_FLOAT_EQ(right[2].fX - right[0].fX, left[2].fX);
}

}  // namespace
