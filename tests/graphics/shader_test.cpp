// Shaders evaluated at device pixels: gradients, stops, local matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/sk_shader.h"

namespace {

constexpr SkColor kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

std::vector<SkPMColor> row(const SkShader& s, int x, int count, const SkMatrix& ctm = SkMatrix::I()) {
  SkMatrix inverse;
  EXPECT_TRUE(s.deviceToShader(ctm, &inverse));
  std::vector<SkPMColor> out(static_cast<size_t>(count));
  s.shadeSpan(inverse, false, x, 0, out.data(), count);
  return out;
}

sk_sp<SkShader> red_to_blue(SkScalar x0 = 0, SkScalar x1 = 100) {
  SkPoint pts[2] = {{x0, 0}, {x1, 0}};
  SkColor colors[2] = {kRed, kBlue};
  return sk_sp<SkShader>(SkGradientShader::CreateLinear(pts, colors, nullptr, 2, SkShader::kClamp_TileMode));
}

TEST(LinearGradient, ShadesAcrossAndClampsBeyondTheEnds) {
  auto s = red_to_blue();
  auto left = row(*s, -20, 1), start = row(*s, 0, 1), mid = row(*s, 49, 1), end = row(*s, 99, 1),
       right = row(*s, 150, 1);
  EXPECT_EQ(left[0], 0xFFFF0000u);
  EXPECT_EQ(right[0], 0xFF0000FFu);
  EXPECT_GE(SkGetPackedR32(start[0]), 253u);
  EXPECT_GE(SkGetPackedB32(end[0]), 253u);
  EXPECT_NEAR(int(SkGetPackedR32(mid[0])), 128, 2);
  EXPECT_NEAR(int(SkGetPackedB32(mid[0])), 128, 2);
}

TEST(LinearGradient, FollowsTheCanvasTransform) {
  auto s = red_to_blue();
  auto shifted = row(*s, 60, 1, SkMatrix::MakeTrans(100, 0));
  EXPECT_EQ(shifted[0], 0xFFFF0000u);
}

TEST(Gradients, ColourCountDecidesTheKind) {
  SkPoint pts[2] = {{0, 0}, {10, 0}};
  SkColor one[1] = {0x80FF0000};
  EXPECT_EQ(SkGradientShader::CreateLinear(pts, one, nullptr, 0, SkShader::kClamp_TileMode), nullptr);
  EXPECT_EQ(SkGradientShader::CreateSweep(0, 0, one, nullptr, 0), nullptr);
  sk_sp<SkShader> solid(SkGradientShader::CreateLinear(pts, one, nullptr, 1, SkShader::kClamp_TileMode));
  for (SkPMColor c : row(*solid, -5, 20)) EXPECT_EQ(c, SkPreMultiplyColor(0x80FF0000));
}

// Ends one pixel apart or less still make a gradient: pixel 0's centre is
// half way along one of length 1 and beyond the end of one of length 0.5.
TEST(LinearGradient, EndsAPixelApartOrLessStillShade) {
  auto unit = row(*red_to_blue(0, 1), 0, 2);
  EXPECT_NEAR(int(SkGetPackedR32(unit[0])), 128, 2);
  EXPECT_NEAR(int(SkGetPackedB32(unit[0])), 128, 2);
  EXPECT_EQ(unit[1], 0xFF0000FFu);
  EXPECT_EQ(row(*red_to_blue(0, 0.5f), 0, 1)[0], 0xFF0000FFu);
}

TEST(Gradients, CoincidingEndsGiveTheFirstColour) {
  auto s = red_to_blue(5, 5);
  for (SkPMColor c : row(*s, 0, 10)) EXPECT_EQ(c, 0xFFFF0000u);
}

// Two stops at one position make a hard edge; exactly on it the colour is
// the one before the edge, at the first stop as between two others. From
// (0, 0) to (255, 0) pixel 50 shows t = 0.2 and pixel 51 the next step.
TEST(Gradients, HardEdgeShowsTheColourBeforeItExactlyOnIt) {
  constexpr SkColor kGreen = 0xFF00FF00, kWhiteColor = 0xFFFFFFFF;
  const struct {
    const char* name;
    std::vector<SkColor> colors;
    std::vector<SkScalar> pos;
    SkPMColor on, after;
  } cases[] = {
      {"at the first stop", {kRed, kGreen, kBlue}, {0.2f, 0.2f, 1}, 0xFFFF0000u, 0xFF00FF00u},
      {"between two stops", {kRed, kGreen, kBlue, kWhiteColor}, {0, 0.2f, 0.2f, 1}, 0xFF00FF00u, 0xFF0000FFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkPoint pts[2] = {{0, 0}, {255, 0}};
    sk_sp<SkShader> s(SkGradientShader::CreateLinear(pts, c.colors.data(), c.pos.data(), int(c.colors.size()),
                                                     SkShader::kClamp_TileMode));
    auto px = row(*s, 50, 2);
    EXPECT_EQ(px[0], c.on);
    // One step past the edge: the next colour but for a trace of the one after it.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int((px[1] >> shift) & 0xFF), int((c.after >> shift) & 0xFF), 2) << shift;
  }
}

TEST(Gradients, StopsBeyondTheLimitAndBadPositionsAreTamed) {
  std::vector<SkColor> colors(size_t(SkGradientShader::kMaxGradientStops) * 4, kBlue);
  std::vector<SkScalar> pos(colors.size(), std::numeric_limits<float>::quiet_NaN());
  SkPoint pts[2] = {{0, 0}, {10, 0}};
  sk_sp<SkShader> s(SkGradientShader::CreateLinear(pts, colors.data(), pos.data(), int(colors.size()),
                                                   SkShader::kClamp_TileMode));
  ASSERT_TRUE(s);
  for (SkPMColor c : row(*s, 0, 10)) EXPECT_EQ(c, 0xFF0000FFu);
}

TEST(SweepGradient, StartsAtPlusXAndTurnsTowardPlusY) {
  SkColor colors[3] = {kRed, kBlue, kRed};
  sk_sp<SkShader> s(SkGradientShader::CreateSweep(0, 0, colors, nullptr, 3));
  SkMatrix inverse;
  ASSERT_TRUE(s->deviceToShader(SkMatrix::I(), &inverse));
  SkPMColor right, below, left;
  s->shadeSpan(inverse, false, 10, 0, &right, 1);  // angle near 0
  s->shadeSpan(inverse, false, -11, 0, &left, 1);  // angle near 180: the middle stop
  s->shadeSpan(inverse, false, 0, 10, &below, 1);  // a quarter turn
  EXPECT_GT(SkGetPackedR32(right), 240u);
  EXPECT_GT(SkGetPackedB32(left), 240u);
  EXPECT_NEAR(int(SkGetPackedB32(below)), 128, 8);
}

TEST(LocalMatrix, IdentityClearsAndReadsBackAsIdentity) {
  auto s = red_to_blue();
  SkMatrix m;
  EXPECT_FALSE(s->getLocalMatrix(&m));
  EXPECT_TRUE(m.isIdentity());
  s->setLocalMatrix(SkMatrix::MakeTrans(100, 0));
  EXPECT_TRUE(s->getLocalMatrix(&m));
  EXPECT_EQ(m.get(SkMatrix::kMTransX), 100);
  EXPECT_EQ(row(*s, 60, 1)[0], 0xFFFF0000u);
  s->setLocalMatrix(SkMatrix::I());
  EXPECT_FALSE(s->getLocalMatrix(&m));
  s->setLocalMatrix(SkMatrix::MakeScale(2, 2));
  s->resetLocalMatrix();
  EXPECT_FALSE(s->getLocalMatrix(&m));
}

TEST(BitmapShader, RefusesBitmapsWithoutPixelsAndKeepsItsOwnShare) {
  EXPECT_EQ(SkShader::CreateBitmapShader(SkBitmap(), SkShader::kClamp_TileMode, SkShader::kClamp_TileMode), nullptr);
  sk_sp<SkShader> s;
  {
    SkBitmap b = blank_bitmap(2, 2, 0xFF00FF00);
    s = sk_sp<SkShader>(SkShader::CreateBitmapShader(b, SkShader::kRepeat_TileMode, SkShader::kMirror_TileMode));
  }
  for (SkPMColor c : row(*s, -1000000, 8)) EXPECT_EQ(c, 0xFF00FF00u);
}

// Unscaled, pixel x of the device shows bitmap column x; the tile modes
// decide which column that is outside the bitmap, at every offset of a
// period on both sides of it.
TEST(BitmapShader, TileModesPickTheColumnAtEveryOffset) {
  const SkPMColor kColumns[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  SkBitmap b = blank_bitmap(3, 1);
  for (int i = 0; i < 3; ++i) *b.getAddr32(i, 0) = kColumns[i];
  const struct {
    const char* name;
    SkShader::TileMode mode;
    int (*column)(int x);
  } cases[] = {
      {"clamp", SkShader::kClamp_TileMode, [](int x) { return std::clamp(x, 0, 2); }},
      {"repeat", SkShader::kRepeat_TileMode, [](int x) { return (x % 3 + 3) % 3; }},
      {"mirror", SkShader::kMirror_TileMode,
       [](int x) {
         int m = (x % 6 + 6) % 6;
         return m < 3 ? m : 5 - m;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sk_sp<SkShader> s(SkShader::CreateBitmapShader(b, c.mode, c.mode));
    std::vector<SkPMColor> px = row(*s, -7, 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(px[size_t(i)], kColumns[c.column(i - 7)]) << "x " << i - 7;
  }
}

// Drawn at twice its size with filtering, the second device row and column
// sample a quarter of the way into the next bitmap row and column.
TEST(BitmapShader, FilteringMixesTheNextRowAndColumn) {
  SkBitmap b = blank_bitmap(2, 2, 0xFF000000);
  *b.getAddr32(1, 0) = 0xFFFF0000;  // red to the right
  *b.getAddr32(0, 1) = 0xFF0000FF;  // blue below
  sk_sp<SkShader> s(SkShader::CreateBitmapShader(b, SkShader::kClamp_TileMode, SkShader::kClamp_TileMode));
  SkMatrix inverse;
  ASSERT_TRUE(s->deviceToShader(SkMatrix::MakeScale(2, 2), &inverse));
  SkPMColor right, below;
  s->shadeSpan(inverse, true, 1, 0, &right, 1);
  s->shadeSpan(inverse, true, 0, 1, &below, 1);
  EXPECT_EQ(right, 0xFF400000u);
  EXPECT_EQ(below, 0xFF000040u);
}

TEST(SweepGradient, OneColourIsSolid) {
  SkColor one[1] = {0x80FF0000};
  sk_sp<SkShader> s(SkGradientShader::CreateSweep(3, 3, one, nullptr, 1));
  ASSERT_TRUE(s);
  for (SkPMColor c : row(*s, -5, 20)) EXPECT_EQ(c, SkPreMultiplyColor(0x80FF0000));
}

// Beyond a last stop below 1 its colour holds to the end.
TEST(Gradients, LastStopBelowOneHoldsItsColourBeyond) {
  SkPoint pts[2] = {{0, 0}, {100, 0}};
  SkColor colors[2] = {kRed, kBlue};
  SkScalar pos[2] = {0, 0.5f};
  sk_sp<SkShader> s(SkGradientShader::CreateLinear(pts, colors, pos, 2, SkShader::kClamp_TileMode));
  for (SkPMColor c : row(*s, 51, 60)) EXPECT_EQ(c, 0xFF0000FFu);
}

// Every kind writes exactly the span it is asked for: the pixels after it
// in the same buffer stay as they were.
TEST(Shaders, ShadeExactlyTheirSpan) {
  SkPoint pts[2] = {{0, 0}, {10, 0}};
  SkColor colors[2] = {kRed, kBlue};
  SkBitmap b = blank_bitmap(2, 2, 0xFF00FF00);
  const struct {
    const char* name;
    sk_sp<SkShader> shader;
    bool filter;
  } cases[] = {
      {"linear", sk_sp<SkShader>(SkGradientShader::CreateLinear(pts, colors, nullptr, 2, SkShader::kClamp_TileMode)),
       false},
      {"sweep", sk_sp<SkShader>(SkGradientShader::CreateSweep(1, 1, colors, nullptr, 2)), false},
      {"solid", sk_sp<SkShader>(SkGradientShader::CreateSweep(1, 1, colors, nullptr, 1)), false},
      {"bitmap", sk_sp<SkShader>(SkShader::CreateBitmapShader(b, SkShader::kRepeat_TileMode, SkShader::kClamp_TileMode)),
       false},
      {"filtered_bitmap",
       sk_sp<SkShader>(SkShader::CreateBitmapShader(b, SkShader::kRepeat_TileMode, SkShader::kClamp_TileMode)), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.shader);
    SkMatrix inverse;
    ASSERT_TRUE(c.shader->deviceToShader(SkMatrix::I(), &inverse));
    for (int count : {0, 1, 3}) {
      std::vector<SkPMColor> out(5, 0x12345678);
      c.shader->shadeSpan(inverse, c.filter, 0, 0, out.data(), count);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(out[size_t(i)] == 0x12345678, i >= count) << count << ": " << i;
    }
  }
}

}  // namespace
