// The canvas's save stack, clip and guards: what is kept and restored,
// inputs that must draw nothing without harming later draws, draws that
// keep no memory however often they repeat, the cut of oversized corner
// radii, and where the nine-patch cuts its bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "canvas_test_util.h"
#include "graphics/canvas_event.h"
#include "graphics/nine_patch.h"
#include "graphics/sk_color_filter.h"
#include "graphics/sk_shader.h"

namespace {

constexpr SkPMColor kWhite = 0xFFFFFFFF, kRedPM = 0xFFFF0000;

SkPaint red() {
  SkPaint p;
  p.setColor(0xFFFF0000);
  return p;
}

struct save_case {
  const char* name;
  unsigned flags;
  bool restores_matrix;
  bool restores_clip;
};

void PrintTo(const save_case& c, std::ostream* os) { *os << c.name; }

const save_case kSaves[] = {
    {"matrixClip", SkCanvas::kMatrixClip_SaveFlag, true, true},
    {"matrix", SkCanvas::kMatrix_SaveFlag, true, false},
    {"clip", SkCanvas::kClip_SaveFlag, false, true},
    {"hasAlphaLayer", SkCanvas::kHasAlphaLayer_SaveFlag, false, false},
    {"fullColorLayer", SkCanvas::kFullColorLayer_SaveFlag, false, false},
    {"clipToLayer", SkCanvas::kClipToLayer_SaveFlag, false, false},
    {"ARGB_NoClipLayer", SkCanvas::kARGB_NoClipLayer_SaveFlag, true, true},
    {"ARGB_ClipLayer", SkCanvas::kARGB_ClipLayer_SaveFlag, true, true},
};

class SaveFlags : public testing::TestWithParam<save_case> {};

TEST_P(SaveFlags, RestorePutsBackOnlyWhatWasSaved) {
  SkBitmap b = blank_bitmap(8, 8);
  SkCanvas c(b);
  EXPECT_EQ(c.save(GetParam().flags), 1);
  EXPECT_EQ(c.getSaveCount(), 2);
  c.translate(2, 3);
  c.clipRect(SkRect::MakeLTRB(0, 0, 2, 2));
  c.restore();
  EXPECT_EQ(c.getTotalMatrix().isIdentity(), GetParam().restores_matrix);
  EXPECT_EQ(c.getTotalClip().getBounds() == SkIRect::MakeWH(8, 8), GetParam().restores_clip);
  c.drawColor(0xFFFF0000);
  EXPECT_EQ(pixel(b, 7, 7) == kRedPM, GetParam().restores_clip);
}

INSTANTIATE_TEST_SUITE_P(Flags, SaveFlags, testing::ValuesIn(kSaves),
                         [](const testing::TestParamInfo<save_case>& i) { return std::string(i.param.name); });

TEST(CanvasStack, RestoreAtTheBottomAndRestoreToCount) {
  SkBitmap b = blank_bitmap(4, 4);
  SkCanvas c(b);
  c.restore();
  EXPECT_EQ(c.getSaveCount(), 1);
  c.save();
  c.translate(1, 0);
  c.save(SkCanvas::kMatrix_SaveFlag);
  c.translate(1, 0);
  c.save();
  c.restoreToCount(2);
  EXPECT_EQ(c.getSaveCount(), 2);
  EXPECT_EQ(c.getTotalMatrix().get(SkMatrix::kMTransX), 1);
  c.restoreToCount(-5);
  EXPECT_EQ(c.getSaveCount(), 1);
  EXPECT_TRUE(c.getTotalMatrix().isIdentity());
}

TEST(CanvasClip, EmptyClipDrawsNothingAndQuickRejects) {
  SkBitmap b = blank_bitmap(8, 8);
  SkCanvas c(b);
  EXPECT_FALSE(c.quickReject(SkRect::MakeLTRB(0, 0, 4, 4)));
  EXPECT_TRUE(c.quickReject(SkRect::MakeLTRB(9, 0, 12, 4)));
  EXPECT_FALSE(c.clipRect(SkRect::MakeLTRB(20, 20, 30, 30)));
  EXPECT_TRUE(c.quickReject(SkRect::MakeLTRB(0, 0, 4, 4)));
  c.drawColor(0xFFFF0000);
  c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), red());
  EXPECT_EQ(pixel(b, 3, 3), kWhite);
}

TEST(CanvasClip, ClipRectUnderScaleCoversPixelsWhoseCentresItHolds) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  c.scale(2, 2);
  c.clipRect(SkRect::MakeLTRB(1.2f, 1, 4, 3.4f));
  EXPECT_EQ(c.getTotalClip().getBounds(), SkIRect::MakeLTRB(2, 2, 8, 7));
}

TEST(CanvasColor, TransparentClearChangesNothingOpaqueFillsTheClip) {
  SkBitmap b = blank_bitmap(8, 8, 0xFF102030);
  SkCanvas c(b);
  c.drawColor(0x00FF0000);
  EXPECT_EQ(pixel(b, 0, 0), 0xFF102030u);
  c.clipRect(SkRect::MakeLTRB(2, 2, 6, 6));
  c.drawColor(0xFF00FF00);
  EXPECT_EQ(pixel(b, 2, 2), 0xFF00FF00u);
  EXPECT_EQ(pixel(b, 1, 1), 0xFF102030u);
  EXPECT_EQ(pixel(b, 6, 6), 0xFF102030u);
}

// Inputs that must draw nothing; a later plain draw still works, so the
// Cairo context never entered its error state.
struct guard_case {
  const char* name;
  std::function<void(SkCanvas&)> draw;
};

void PrintTo(const guard_case& c, std::ostream* os) { *os << c.name; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const guard_case kGuards[] = {
    {"zero_scale",
     [](SkCanvas& c) {
       c.scale(0, 0);
       c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), red());
     }},
    {"nan_translate",
     [](SkCanvas& c) {
       c.translate(kNaN, 0);
       c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), red());
     }},
    {"perspective_behind_the_camera",
     [](SkCanvas& c) {
       // Every point gets w < 0: nothing lies in front of the camera.
       SkMatrix m;
       m.set(SkMatrix::kMPersp0, 0.01f);
       m.set(SkMatrix::kMPersp2, -1);
       c.concat(m);
       c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), red());
     }},
    {"infinite_rect", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(0, 0, kInf, 8), red()); }},
    {"far_translate",
     [](SkCanvas& c) {
       c.translate(1e30f, -1e30f);
       c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), red());
       c.drawText("W", 1, 0, 8, red());
     }},
    {"nan_skew_then_clip",
     [](SkCanvas& c) {
       c.skew(kNaN, 0);
       c.clipRect(SkRect::MakeLTRB(0, 0, 8, 8), SkRegion::kReplace_Op);
       c.drawColor(0xFFFF0000);
     }},
    {"nan_circle", [](SkCanvas& c) { c.drawCircle(4, 4, kNaN, red()); }},
    {"text_size_zero",
     [](SkCanvas& c) {
       SkPaint p = red();
       p.setTextSize(0);
       c.drawText("W", 1, 0, 8, p);
     }},
    {"text_at_nan", [](SkCanvas& c) { c.drawText("W", 1, kNaN, 8, red()); }},
    {"singular_shader_matrix",
     [](SkCanvas& c) {
       SkPaint p;
       SkColor colors[2] = {0xFFFF0000, 0xFF0000FF};
       SkPoint pts[2] = {{0, 0}, {8, 0}};
       SkShader* s = SkGradientShader::CreateLinear(pts, colors, nullptr, 2, SkShader::kClamp_TileMode);
       s->setLocalMatrix(SkMatrix::MakeScale(0, 1));
       p.setShader(s);
       s->unref();
       c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), p);
     }},
    {"empty_bitmap", [](SkCanvas& c) { c.drawBitmap(SkBitmap(), 0, 0); }},
    {"empty_source_rect",
     [](SkCanvas& c) {
       SkIRect src = SkIRect::MakeLTRB(3, 3, 3, 5);
       c.drawBitmapRect(blank_bitmap(4, 4, 0xFFFF0000), &src, SkRect::MakeLTRB(0, 0, 8, 8));
     }},
    {"source_rect_outside",
     [](SkCanvas& c) {
       SkIRect src = SkIRect::MakeLTRB(100, 100, 200, 200);
       c.drawBitmapRect(blank_bitmap(4, 4, 0xFFFF0000), &src, SkRect::MakeLTRB(0, 0, 8, 8));
     }},
    {"nine_of_empty_bitmap", [](SkCanvas& c) { drawBitmapNine(&c, SkBitmap(), SkRect::MakeLTRB(0, 0, 8, 8), nullptr); }},
    {"huge_blur_offscreen",
     [](SkCanvas& c) {
       SkPaint p = red();
       SkMaskFilter* mf = SkBlurMaskFilter::Create(1e9f, SkBlurMaskFilter::kNormal_BlurStyle);
       p.setMaskFilter(mf);
       mf->unref();
       c.drawRect(SkRect::MakeLTRB(-1e6f, -1e6f, -1e6f + 1, -1e6f + 1), p);
     }},
    {"points_zero_count", [](SkCanvas& c) { c.drawPoints(SkCanvas::kPolygon_PointMode, 0, nullptr, red()); }},
    {"one_point_as_lines",
     [](SkCanvas& c) {
       SkPoint pt{4, 4};
       c.drawPoints(SkCanvas::kLines_PointMode, 1, &pt, red());
     }},
};

class Guards : public testing::TestWithParam<guard_case> {
 protected:
  static void SetUpTestSuite() { use_test_fonts(); }
};

TEST_P(Guards, DrawNothingAndLeaveTheCanvasUsable) {
  SkBitmap b = blank_bitmap(8, 8);
  SkCanvas c(b);
  c.save();
  GetParam().draw(c);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(b, x, y), kWhite) << x << ", " << y;
  c.restore();
  c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), red());
  EXPECT_EQ(pixel(b, 4, 4), kRedPM);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Guards, testing::ValuesIn(kGuards),
                         [](const testing::TestParamInfo<guard_case>& i) { return std::string(i.param.name); });

TEST(CanvasDevice, BitmapWithoutPixelsGivesACanvasThatDrawsNothing) {
  SkBitmap none;
  SkCanvas c(none);
  c.drawColor(0xFFFF0000);
  c.drawRect(SkRect::MakeLTRB(0, 0, 8, 8), red());
  EXPECT_TRUE(c.quickReject(SkRect::MakeLTRB(0, 0, 8, 8)));
}

// A bitmap with a size but no pixels: no clip op opens a clip on it, not
// even those that add the rectangle to the (empty) clip.
TEST(CanvasDevice, ClipOfABitmapWithoutPixelsStaysEmpty) {
  SkBitmap sized;
  ASSERT_TRUE(sized.setConfig(SkBitmap::kARGB_8888_Config, 8, 8));
  for (SkRegion::Op op : {SkRegion::kUnion_Op, SkRegion::kXOR_Op, SkRegion::kReverseDifference_Op,
                          SkRegion::kReplace_Op}) {
    SkCanvas c(sized);
    EXPECT_FALSE(c.clipRect(SkRect::MakeLTRB(0, 0, 8, 8), op)) << op;
    EXPECT_TRUE(c.quickReject(SkRect::MakeLTRB(0, 0, 8, 8))) << op;
  }
}

TEST(CanvasDraw, HugeShapesStayWithinTheClipAndFinishQuickly) {
  SkBitmap b = blank_bitmap(8, 8);
  SkCanvas c(b);
  SkPaint p = red();
  SkMaskFilter* mf = SkBlurMaskFilter::Create(2, SkBlurMaskFilter::kNormal_BlurStyle);
  p.setMaskFilter(mf);
  mf->unref();
  c.drawCircle(4, 4, 1e9f, p);
  EXPECT_EQ(pixel(b, 4, 4), kRedPM);
}

// A hairline point past the canvas's edge draws nothing of its own, but its
// blur reaches back in, half a pixel past each of the four sides.
TEST(CanvasDraw, BlurredHairlinePointJustPastTheEdgeShowsItsBlur) {
  const struct {
    SkPoint pt;
    int x, y;  // the nearest pixel inside
  } cases[] = {{{8.5f, 4.5f}, 7, 4}, {{-0.5f, 4.5f}, 0, 4}, {{4.5f, 8.5f}, 4, 7}, {{4.5f, -0.5f}, 4, 0}};
  SkPaint p = red();
  p.setStrokeWidth(0);
  SkMaskFilter* blur = SkBlurMaskFilter::Create(2, SkBlurMaskFilter::kNormal_BlurStyle);
  p.setMaskFilter(blur);
  blur->unref();
  for (const auto& k : cases) {
    SkBitmap b = blank_bitmap(8, 8);
    SkCanvas c(b);
    c.drawPoints(SkCanvas::kPoints_PointMode, 1, &k.pt, p);
    EXPECT_NE(pixel(b, k.x, k.y), kWhite) << k.pt.fX << "," << k.pt.fY;
  }
}

// Corner radii beyond half the rectangle's sides are cut to half, which
// makes the rounded rectangle its oval, in a wide and in a tall rectangle.
TEST(CanvasShapes, OversizedCornerRadiiMakeTheOval) {
  for (SkRect r : {SkRect::MakeLTRB(1, 2, 15, 8), SkRect::MakeLTRB(2, 1, 8, 15)}) {
    SCOPED_TRACE(testing::Message() << r.width() << "x" << r.height());
    SkBitmap round = blank_bitmap(16, 16), oval = blank_bitmap(16, 16);
    SkPaint p;
    p.setColor(0xFFFF0000);
    p.setAntiAlias(true);
    SkCanvas(round).drawRoundRect(r, 100, 100, p);
    SkCanvas(oval).drawOval(r, p);
    EXPECT_TRUE(images_near(round, oval, 0));
  }
}

// Each pixel of a 3x3 source carries its own position.
SkBitmap numbered(int w, int h) {
  return make_bitmap(w, h, [w](int x, int y) { return packARGB(255, unsigned(y * w + x), 0, 0); });
}

unsigned source_index(const SkBitmap& b, int x, int y) { return SkGetPackedR32(pixel(b, x, y)); }

TEST(NinePatch, ThreeByThreeStretchesTheFirstColumnAndRow) {
  SkBitmap b = blank_bitmap(9, 9);
  SkCanvas c(b);
  drawBitmapNine(&c, numbered(3, 3), SkRect::MakeLTRB(0, 0, 9, 9), nullptr);
  EXPECT_EQ(source_index(b, 0, 0), 0u);
  EXPECT_EQ(source_index(b, 6, 6), 0u);
  EXPECT_EQ(source_index(b, 7, 0), 1u);
  EXPECT_EQ(source_index(b, 8, 0), 2u);
  EXPECT_EQ(source_index(b, 0, 7), 3u);
  EXPECT_EQ(source_index(b, 8, 8), 8u);
}

TEST(NinePatch, TenByTenKeepsCornersAndStretchesColumnAndRowFour) {
  SkBitmap b = blank_bitmap(20, 20);
  SkCanvas c(b);
  drawBitmapNine(&c, numbered(10, 10), SkRect::MakeLTRB(0, 0, 20, 20), nullptr);
  for (int x = 0; x < 20; ++x) {
    unsigned src_col = x < 4 ? unsigned(x) : x < 15 ? 4u : unsigned(x - 10);
    EXPECT_EQ(source_index(b, x, 0), src_col) << x;
    EXPECT_EQ(source_index(b, 0, x), src_col * 10) << x;
  }
}

// A side of two pixels is the smallest that is cut: its far pixel stays one
// pixel wide at the far edge and its near one is stretched, where a thinner
// bitmap is stretched whole.
TEST(NinePatch, TwoPixelSidesKeepTheFarPixelAtTheEdge) {
  const struct {
    int w, h;
    int x, y;           // the last destination pixel of the stretched part
    int next_x, next_y; // the far edge's pixel
    unsigned far;       // the source pixel there
  } cases[] = {{2, 4, 6, 0, 7, 0, 1u}, {4, 2, 0, 6, 0, 7, 4u}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
    SkBitmap b = blank_bitmap(8, 8);
    SkCanvas c(b);
    drawBitmapNine(&c, numbered(k.w, k.h), SkRect::MakeLTRB(0, 0, 8, 8), nullptr);
    EXPECT_EQ(source_index(b, k.x, k.y), 0u);
    EXPECT_EQ(source_index(b, k.next_x, k.next_y), k.far);
  }
}

TEST(NinePatch, ThinBitmapIsStretchedWhole) {
  SkBitmap b = blank_bitmap(8, 8);
  SkCanvas c(b);
  drawBitmapNine(&c, numbered(1, 4), SkRect::MakeLTRB(0, 0, 8, 8), nullptr);
  EXPECT_EQ(source_index(b, 7, 0), 0u);
  EXPECT_EQ(source_index(b, 0, 7), 3u);
}

// A destination narrower than the fixed parts shrinks them in proportion,
// down to a single fixed pixel: a one-pixel left margin drawn half a pixel
// wide (ten times enlarged) still shows that column, not nothing.
TEST(NinePatch, SinglePixelMarginShrinksIntoASmallerDestination) {
  SkBitmap b = blank_bitmap(10, 10);
  SkCanvas c(b);
  c.scale(10, 10);
  SkNinePatch::DrawNine(&c, SkRect::MakeLTRB(0, 0, 0.5f, 1), numbered(2, 2), SkIRect::MakeLTRB(1, 0, 0, 0), nullptr);
  EXPECT_EQ(pixel(b, 2, 2), pixel(numbered(2, 2), 0, 0));
  EXPECT_EQ(pixel(b, 7, 2), kWhite);
}

}  // namespace

namespace {

TEST(CanvasEvent, ScriptsReachACanvasOnlyWhileItLivesAndDuringItsEvents) {
  SkBitmap b = blank_bitmap(4, 4);
  auto offscreen = std::make_unique<SkCanvas>(b);
  // Kept as a number: the test asks about an address, never reads through it.
  volatile uintptr_t gone = reinterpret_cast<uintptr_t>(offscreen.get());
  EXPECT_EQ(canvasForScripts(offscreen.get()), offscreen.get());
  offscreen.reset();
  EXPECT_EQ(canvasForScripts(reinterpret_cast<void*>(gone)), nullptr);

  SkCanvas window(b);
  {
    canvas_event event(&window);
    EXPECT_EQ(canvasForScripts(&window), &window);
    {
      canvas_event nested(&window);
    }
    EXPECT_EQ(canvasForScripts(&window), &window);
  }
  EXPECT_EQ(canvasForScripts(&window), nullptr);
  EXPECT_EQ(canvasForScripts(nullptr), nullptr);
}

// A draw that paints through an image of its own (a shader's shaded area,
// a colour-filtered copy of a bitmap, a view of part of a bitmap) gives it
// back after the draw: a program that draws so every frame keeps its
// footprint.
TEST(CanvasMemory, RepeatedDrawsKeepNoMemory) {
  SkBitmap picture = blank_bitmap(64, 64, 0xFF00FF00);
  const struct {
    const char* name;
    std::function<void(SkCanvas&)> draw;
  } cases[] = {
      {"shaded rectangle",
       [](SkCanvas& c) {
         SkPoint pts[2] = {{0, 0}, {64, 0}};
         SkColor colors[2] = {0xFFFF0000, 0xFF0000FF};
         sk_sp<SkShader> s(SkGradientShader::CreateLinear(pts, colors, nullptr, 2, SkShader::kClamp_TileMode));
         SkPaint p;
         p.setShader(s.get());
         c.drawRect(SkRect::MakeLTRB(0, 0, 64, 64), p);
       }},
      {"colour-filtered bitmap",
       [&](SkCanvas& c) {
         SkPaint p;
         sk_sp<SkColorFilter> gray(new SkGrayScaleColorFilter);
         p.setColorFilter(gray.get());
         c.drawBitmap(picture, 0, 0, &p);
       }},
      {"part of a bitmap",
       [&](SkCanvas& c) {
         SkIRect part{8, 8, 40, 40};
         c.drawBitmapRect(picture, &part, SkRect::MakeLTRB(0, 0, 64, 64));
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SkBitmap b = blank_bitmap(64, 64);
    SkCanvas c(b);
    k.draw(c);  // the first draw may set up what Cairo keeps
    int64_t before = heap_in_use();
    for (int i = 0; i < 200; ++i) k.draw(c);
    EXPECT_LT(heap_in_use() - before, 16 * 1024);
  }
}

}  // namespace
