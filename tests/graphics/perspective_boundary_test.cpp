// Perspective draws at the camera plane: points in front of it and behind
// it, and shapes whose points sit exactly at the nearest depth drawn.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "canvas_test_util.h"

namespace {

constexpr SkPMColor kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// A hairline, or a square of side 1 anti-aliased: shrunk by the projection,
// it still inks the pixel it lands in.
SkPaint black(SkScalar width) {
  SkPaint p;
  p.setColor(0xFF000000);
  p.setStrokeWidth(width);
  p.setAntiAlias(width > 0);
  return p;
}

// w = x / 4 - 1: (12, 4) lies in front of the camera and lands on (6, 2);
// (-4, -8) lies behind it, where dividing by its w of -2 would put it on
// (2, 4); (4, 0) lies on the camera plane.
void depth_follows_x(SkCanvas& c) {
  SkMatrix m;
  m.setAll(1, 0, 0, 0, 1, 0, 0.25f, 0, -1);
  c.concat(m);
}

int inked(const SkBitmap& b) {
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) n += pixel(b, x, y) != kWhite;
  return n;
}

TEST(PerspectivePoints, OnlyPointsInFrontOfTheCameraDraw) {
  const SkPoint front{12, 4}, behind{-4, -8}, on_plane{4, 0};
  for (SkScalar width : {0.f, 1.f}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    for (SkPoint pt : {behind, on_plane}) {
      SkBitmap b = blank_bitmap(8, 8);
      SkCanvas c(b);
      depth_follows_x(c);
      c.drawPoints(SkCanvas::kPoints_PointMode, 1, &pt, black(width));
      EXPECT_EQ(inked(b), 0) << pt.fX << ", " << pt.fY;
    }
    SkBitmap b = blank_bitmap(8, 8);
    SkCanvas c(b);
    depth_follows_x(c);
    const SkPoint all[] = {behind, front, on_plane};
    c.drawPoints(SkCanvas::kPoints_PointMode, 3, all, black(width));
    EXPECT_NE(pixel(b, 6, 2), kWhite);
    // The square spans device x 5.9 to 6.1 and y 1.6 to 2.4.
    EXPECT_EQ(inked(b), width == 0 ? 1 : 4);
    if (width == 0) EXPECT_EQ(pixel(b, 6, 2), kBlack);
  }
}

// The largest canvas (16384 x 4096 pixels of 4 bytes, the most a bitmap may
// hold) takes a bitmap drawn under perspective over every pixel: the
// sampled image of the whole area is as large as the canvas, and allowed.
TEST(PerspectiveBitmap, FillsTheLargestCanvasWhole) {
  SkBitmap b;
  ASSERT_TRUE(b.setConfig(SkBitmap::kARGB_8888_Config, 16384, 4096));
  ASSERT_TRUE(b.allocPixels());
  b.eraseColor(kWhite);
  SkCanvas c(b);
  SkMatrix m;
  m.setAll(2, 0, 0, 0, 2, 0, 0, 0, 2);
  c.concat(m);
  c.drawBitmapRect(blank_bitmap(1, 1, kBlack), nullptr, SkRect::MakeLTRB(0, 0, 16384, 4096));
  for (auto [x, y] : {std::pair{0, 0}, std::pair{16383, 4095}}) EXPECT_EQ(pixel(b, x, y), kBlack) << x << ", " << y;
}

// Pixels of the sampled area that the bitmap does not cover keep their
// colour exactly: with w = 1 + x / 20 an 8x8 bitmap at the origin narrows
// to the right, and device pixel (5, 7), within its bounds, shows the
// local point (7.6, 10.3), below it.
TEST(PerspectiveBitmap, LeavesThePixelsOfItsAreaItMissesAlone) {
  constexpr SkPMColor kGrey = 0xFF808080;
  SkBitmap b = blank_bitmap(8, 8, kGrey);
  SkCanvas c(b);
  SkMatrix m;
  m.setAll(1, 0, 0, 0, 1, 0, 0.05f, 0, 1);
  c.concat(m);
  c.drawBitmap(blank_bitmap(8, 8, kBlack), 0, 0);
  EXPECT_EQ(pixel(b, 1, 1), kBlack);
  EXPECT_EQ(pixel(b, 5, 7), kGrey);
}

}  // namespace
