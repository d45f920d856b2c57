/*
 * Draws and inspects paths through Cairo on surfaces made over a bitmap's own pixels. A path is
 * appended to a Cairo context, then checked by the pixels it fills, by its extents, or by the path
 * data Cairo copies back. Since the surface writes into the bitmap, the bitmap must outlive it,
 * and the surface is flushed before the pixels are compared. Bitmaps that cannot back a surface
 * must give null.
 */
#include "graphics/bitmap_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/graphics/image_test_util.h"

namespace {

SkPath star() {
  SkPath p;
  for (int k = 0; k < 5; ++k) {
    // Steps of 144 degrees visit every second corner of a pentagon, so the outline crosses itself.
    // The middle is wound twice: the winding rule fills it, even-odd leaves it empty.
    double a = (-90 + k * 144) * std::numbers::pi / 180;
    float x = float(12 + 10 * std::cos(a)), y = float(12 + 10 * std::sin(a));
    if (k == 0) p.moveTo(x, y);
    else p.lineTo(x, y);
  }
  p.close();
  return p;
}

struct fill_case {
  const char* name;
  SkPath::FillType fill;
  const char* golden;
};

class CairoFill : public testing::TestWithParam<fill_case> {};

TEST_P(CairoFill, FollowsTheFillType) {
  SkBitmap b = make_bitmap(24, 24, [](int, int) { return 0u; });
  cairo_surface_t* s = createBitmapSurface(b);
  ASSERT_NE(s, nullptr);
  cairo_t* cr = cairo_create(s);
  // Without smoothing each pixel is either filled or not.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgb(cr, 0x33 / 255.0, 0x66 / 255.0, 0xCC / 255.0);
  SkPath p = star();
  p.setFillType(GetParam().fill);
  appendPath(cr, p);
  cairo_fill(cr);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  b.notifyPixelsChanged();
  EXPECT_TRUE(images_near(b, load_golden(GetParam().golden)));
}

INSTANTIATE_TEST_SUITE_P(BitmapSurface, CairoFill,
                         testing::Values(fill_case{"Winding", SkPath::kWinding_FillType, "star_winding.png"},
                                         fill_case{"EvenOdd", SkPath::kEvenOdd_FillType, "star_even_odd.png"}),
                         [](const testing::TestParamInfo<fill_case>& info) { return std::string(info.param.name); });

TEST(BitmapSurface, QuadraticsBecomeEqualCubics) {
  SkPath p;
  p.moveTo(0, 0);
  p.quadTo(6, 12, 12, 0);
  SkBitmap b = make_bitmap(1, 1, [](int, int) { return 0u; });
  cairo_surface_t* s = createBitmapSurface(b);
  cairo_t* cr = cairo_create(s);
  // The cubic's control points lie two thirds of the way to the quadratic's, at y = 8, so its top
  // is 3/4 * 8 = 6.
  appendPath(cr, p);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  // The curve's top is y = 6 at t = 1/2; the control points would reach 12.
  EXPECT_NEAR(y2, 6, 1e-6);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// Each verb takes its own points: Cairo gets the path's points in order,
// the lines after a cubic included.
TEST(BitmapSurface, EveryVerbTakesItsOwnPoints) {
  SkPath p;
  p.moveTo(1, 2);
  p.cubicTo(3, 4, 5, 6, 7, 8);
  p.lineTo(9, 20);
  p.lineTo(30, 12);
  p.close();
  SkBitmap b = make_bitmap(1, 1, [](int, int) { return 0u; });
  cairo_surface_t* s = createBitmapSurface(b);
  cairo_t* cr = cairo_create(s);
  appendPath(cr, p);
  cairo_path_t* copied = cairo_copy_path(cr);
  std::string got;
  // A header's length counts itself and its points, so adding it lands on the next header. Cairo
  // follows a close with a move to the start, hence the final M 1,2.
  for (int i = 0; i < copied->num_data; i += copied->data[i].header.length) {
    const cairo_path_data_t* d = &copied->data[i];
    if (!got.empty()) got += ' ';
    got += "MLCZ"[d->header.type];
    for (int k = 1; k < d->header.length; ++k)
      got += " " + std::to_string(int(d[k].point.x)) + "," + std::to_string(int(d[k].point.y));
  }
  EXPECT_EQ(got, "M 1,2 C 3,4 5,6 7,8 L 9,20 L 30,12 Z M 1,2");
  cairo_path_destroy(copied);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

TEST(BitmapSurface, RefusesBitmapsCairoCannotTake) {
  SkBitmap empty;
  EXPECT_EQ(createBitmapSurface(empty), nullptr);
  SkBitmap described;
  // This one has a size but no pixels.
  described.setConfig(SkBitmap::kARGB_8888_Config, 8, 8);
  EXPECT_EQ(createBitmapSurface(described), nullptr);
  SkBitmap wide;
  ASSERT_TRUE(wide.setConfig(SkBitmap::kARGB_8888_Config, 40000, 1));
  // Pixels are allocated, so only the width can be the reason: Cairo's image surfaces stop at
  // 32767.
  ASSERT_TRUE(wide.allocPixels());
  EXPECT_EQ(createBitmapSurface(wide), nullptr);
}

}  // namespace
