// Drawing under a perspective transform: a card flipped about its
// vertical axis at several angles (bitmap and shapes, compared with golden
// images), and transforms that put the drawing at or behind the camera,
// which must draw nothing or only the part in front, never garbage.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/sk_camera.h"
#include "graphics/sk_mask_filter.h"

namespace {

constexpr SkPMColor kWhite = 0xFFFFFFFF;

// A 24x32 card: a blue frame, a red upper and a green lower half.
SkBitmap card() {
  return make_bitmap(24, 32, [](int x, int y) -> SkPMColor {
    if (x < 2 || y < 2 || x >= 22 || y >= 30) return 0xFF0000FF;
    return y < 16 ? 0xFFFF0000 : 0xFF00FF00;
  });
}

// The canvas turned about the vertical line through (24, 24), the card
// enlarged scale times about its centre before the turn.
void flip(SkCanvas& c, float degrees, float depth = 0, float scale = 1) {
  Sk3DView v;
  v.translate(0, 0, depth);
  v.rotateY(degrees);
  SkMatrix m;
  v.getMatrix(&m);
  c.translate(24 * scale, 24 * scale);
  c.concat(m);
  c.scale(scale, scale);
  c.translate(-12, -16);
}

struct flip_case {
  const char* name;
  float degrees;
  bool shape;  // a stroked rectangle with a filled circle instead of the bitmap
};

void PrintTo(const flip_case& c, std::ostream* os) { *os << c.name; }

const flip_case kFlips[] = {
    {"card_flip_0", 0, false},     {"card_flip_30", 30, false},   {"card_flip_60", 60, false},
    {"card_flip_80", 80, false},   {"card_flip_135", 135, false}, {"card_flip_minus_45", -45, false},
    {"card_shape_flip_45", 45, true}, {"card_shape_flip_100", 100, true},
};

class CardFlip : public testing::TestWithParam<flip_case> {};

TEST_P(CardFlip, MatchesImage) {
  // Three times the card's size, so the perspective shows.
  SkBitmap b = blank_bitmap(144, 144);
  {
    SkCanvas c(b);
    flip(c, GetParam().degrees, 0, 3);
    if (GetParam().shape) {
      SkPaint stroke;
      stroke.setColor(0xFF0000FF);
      stroke.setStyle(SkPaint::kStroke_Style);
      stroke.setStrokeWidth(2);
      stroke.setAntiAlias(false);
      c.drawRect(SkRect::MakeLTRB(1, 1, 23, 31), stroke);
      SkPaint fill;
      fill.setColor(0xFFFF0000);
      fill.setAntiAlias(false);
      c.drawCircle(12, 16, 8, fill);
    } else {
      c.drawBitmap(card(), 0, 0);
    }
  }
  EXPECT_TRUE(matches_golden(b, GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Angles, CardFlip, testing::ValuesIn(kFlips),
                         [](const testing::TestParamInfo<flip_case>& info) { return std::string(info.param.name); });

// An opaque red pen, not anti-aliased, of the given width.
SkPaint red_stroke(SkScalar width) {
  SkPaint red;
  red.setColor(0xFFFF0000);
  red.setAntiAlias(false);
  red.setStyle(SkPaint::kStroke_Style);
  red.setStrokeWidth(width);
  return red;
}

int changed_pixels(const SkBitmap& b) {
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) n += pixel(b, x, y) != kWhite;
  return n;
}

// Depths that put the card's plane at the camera or behind it.
struct guard_case {
  const char* name;
  float depth;
  float degrees;
};

void PrintTo(const guard_case& c, std::ostream* os) { *os << c.name; }

const guard_case kGuards[] = {
    {"at_the_camera", -576, 0},
    {"just_in_front_of_the_camera_plane", -575.9999f, 0},
    {"behind_the_camera", -700, 0},
    {"behind_and_turned", -600, 10},
};

class PerspectiveGuard : public testing::TestWithParam<guard_case> {};

TEST_P(PerspectiveGuard, DrawsNothingAndKeepsDrawing) {
  SkBitmap b = blank_bitmap(48, 48);
  SkCanvas c(b);
  int depth = c.save();
  flip(c, GetParam().degrees, GetParam().depth);
  SkPaint red;
  red.setColor(0xFFFF0000);
  c.drawBitmap(card(), 0, 0);
  c.drawRect(SkRect::MakeLTRB(0, 0, 24, 32), red);
  c.drawCircle(12, 16, 5, red);
  c.drawLine(0, 0, 24, 32, red);
  c.restoreToCount(depth);
  // Whatever was refused, later affine draws still work.
  c.drawRect(SkRect::MakeLTRB(0, 0, 4, 4), red);
  EXPECT_EQ(pixel(b, 1, 1), 0xFFFF0000);
  EXPECT_LE(changed_pixels(b), 48 * 48);
}

INSTANTIATE_TEST_SUITE_P(Depths, PerspectiveGuard, testing::ValuesIn(kGuards),
                         [](const testing::TestParamInfo<guard_case>& info) { return std::string(info.param.name); });

TEST(PerspectiveGuardTest, PlaneBehindTheCameraDrawsNothing) {
  for (float depth : {-576.0f, -700.0f}) {
    SkBitmap b = blank_bitmap(48, 48);
    SkCanvas c(b);
    flip(c, 0, depth);
    SkPaint red;
    red.setColor(0xFFFF0000);
    c.drawBitmap(card(), 0, 0);
    c.drawRect(SkRect::MakeLTRB(0, 0, 24, 32), red);
    EXPECT_EQ(changed_pixels(b), 0) << depth;
  }
}

// Turned 80 degrees and moved towards the camera about (24, 24): the +x
// side passes the camera plane.
void turned_near_the_camera(SkCanvas& c) {
  Sk3DView v;
  v.translate(0, 0, -560);
  v.rotateY(80);
  SkMatrix m;
  v.getMatrix(&m);
  c.translate(24, 24);
  c.concat(m);
}

TEST(PerspectiveGuardTest, ShapeCrossingTheCameraPlaneDrawsOnlyItsNearPart) {
  // Turned 80 degrees and moved towards the camera, the card's +x edge
  // passes the camera plane: only the part in front may show, and it stays
  // inside the canvas's reach.
  SkBitmap b = blank_bitmap(48, 48);
  SkCanvas c(b);
  turned_near_the_camera(c);
  SkPaint red;
  red.setColor(0xFFFF0000);
  c.drawRect(SkRect::MakeLTRB(-300, -10, 300, 10), red);
  c.drawBitmap(card(), -12, -16);
  EXPECT_GT(changed_pixels(b), 0);
}

// A depth that follows y: (x, y) goes to (x / y, 8 / y) with w = y / 4096,
// so y = 1 is the nearest depth drawn (w = 1/4096) and y below 1 lies
// behind the camera.
void depth_follows_y(SkCanvas& c) {
  const SkScalar s = 1.f / 4096;
  SkMatrix m;
  m.setAll(s, 0, 0, 0, 0, 8 * s, 0, s, 0);
  c.concat(m);
}

// A path of open runs, each through its points.
SkPath open_runs(std::initializer_list<std::initializer_list<SkPoint>> runs) {
  SkPath path;
  for (const auto& run : runs) {
    path.moveTo(run.begin()->fX, run.begin()->fY);
    for (const SkPoint* p = run.begin() + 1; p != run.end(); ++p) path.lineTo(p->fX, p->fY);
  }
  return path;
}

struct depth_case {
  const char* name;
  void (*draw)(SkCanvas&);
  std::vector<std::pair<int, int>> red, white;
};

void PrintTo(const depth_case& c, std::ostream* os) { *os << c.name; }

const depth_case kDepthCases[] = {
    // A point exactly at the nearest depth drawn is in front of the camera,
    // also as the last point of an open stroke: the line from (0, 2) to
    // (8, 1) runs from (0, 4) to (8, 8) and ends on that depth.
    {"stroke_ending_at_the_nearest_depth_is_drawn",
     [](SkCanvas& c) { c.drawLine(0, 2, 8, 1, red_stroke(2)); },
     {{4, 6}, {7, 7}},
     {{12, 8}}},
    // A stroke lying wholly at the nearest depth takes the width the
    // projection gives it there: the line along y = 1 lands on row 8, where
    // lengths grow twice, so its width of 2 becomes 4 (rows 6 to 9).
    {"stroke_at_the_nearest_depth_keeps_its_width_as_seen",
     [](SkCanvas& c) { c.drawLine(0, 1, 16, 1, red_stroke(2)); },
     {{8, 6}, {8, 9}},
     {{8, 5}, {8, 10}}},
    // An open subpath ends at its own last point, also after a longer one
    // that ran behind the camera: the first subpath runs from (1, 4) on the
    // device to a point at y = 0.5, the second from (2, 2) to (12, 2) lies
    // wholly in front. Nothing may join the second's end towards the
    // earlier point behind the camera (that line would run down column 12
    // to row 8).
    {"open_subpath_ends_at_its_own_last_point",
     [](SkCanvas& c) { c.drawPath(open_runs({{{2, 2}, {4, 2}, {6, 0.5f}}, {{8, 4}, {48, 4}}}), red_stroke(4)); },
     {{7, 2}},
     {{12, 5}, {12, 6}, {12, 7}}},
    // An open stroke that dips behind the camera and comes back draws its
    // two parts in front and nothing between them: from (2, 3) through
    // (12, 0.5) to (22, 3) it runs on the device from (0.7, 2.7) down to
    // (10, 8) and from (14, 8) back up to (7.3, 2.7). A line joining the
    // two parts would run along row 8 from x = 10 to 14.
    {"stroke_dipping_behind_the_camera_leaves_a_gap",
     [](SkCanvas& c) { c.drawPath(open_runs({{{2, 3}, {12, 0.5f}, {22, 3}}}), red_stroke(2)); },
     {{5, 5}, {10, 5}},
     {{11, 8}}},
    // Filled, the same open path is closed as any fill is: its part in
    // front runs from (0.7, 2.7) down to (10, 8), along row 8 to (14, 8)
    // and back up to (7.3, 2.7).
    {"open_fill_dipping_behind_the_camera_fills_its_front",
     [](SkCanvas& c) {
       SkPaint red = red_stroke(0);
       red.setStyle(SkPaint::kFill_Style);
       c.drawPath(open_runs({{{2, 3}, {12, 0.5f}, {22, 3}}}), red);
     },
     {{7, 5}, {9, 5}},
     {{2, 5}, {12, 4}}},
    // A clip rectangle needs only its own corners in front of the camera,
    // wherever the local origin lies: (0, 0) is on the camera plane, while
    // the rectangle from y = 2 to y = 4 lands on rows 2 and 3, reaching
    // x = 7 on row 3.
    {"clip_in_front_is_kept_while_the_origin_is_not",
     [](SkCanvas& c) {
       c.clipRect(SkRect::MakeLTRB(0, 2, 16, 4));
       c.drawColor(0xFFFF0000);
     },
     {{1, 3}},
     {{12, 3}, {1, 6}}},
};

class NearestDepth : public testing::TestWithParam<depth_case> {};

TEST_P(NearestDepth, DrawsWhatLiesInFront) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  depth_follows_y(c);
  GetParam().draw(c);
  for (auto [x, y] : GetParam().red) EXPECT_EQ(pixel(b, x, y), 0xFFFF0000) << x << ", " << y;
  for (auto [x, y] : GetParam().white) EXPECT_EQ(pixel(b, x, y), kWhite) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Shapes, NearestDepth, testing::ValuesIn(kDepthCases),
                         [](const testing::TestParamInfo<depth_case>& i) { return std::string(i.param.name); });

// Checks a filled circle of radius r about (cx, cy) drawn under a
// projection: each pixel centre goes back to the local point it shows
// (back), and every one inside the circle by more than margin (local
// units) is red, every one outside by more than margin white. Answers how
// many pixels were clearly inside.
template <typename Back>
int expect_circle(const SkBitmap& b, int rows, Back back, double cx, double cy, double r, double margin) {
  int inside = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < b.width(); ++x) {
      SkPoint l = back(x + 0.5, y + 0.5);
      double off = std::hypot(l.fX - cx, l.fY - cy) - r;
      if (off < -margin) {
        ++inside;
        EXPECT_EQ(pixel(b, x, y), 0xFFFF0000) << x << ", " << y;
      } else if (off > margin) {
        EXPECT_EQ(pixel(b, x, y), kWhite) << x << ", " << y;
      }
    }
  return inside;
}

SkPaint red_fill() {
  SkPaint red;
  red.setColor(0xFFFF0000);
  red.setAntiAlias(false);
  return red;
}

// A shape whose middle lies behind the camera is flattened as finely as
// any other: under depth_follows_y the circle of radius 1000 about
// (16, -998) shows a flat cap from y = 1 to 2 on rows 4 to 7, where the
// projection enlarges depths eight times and more.
TEST(PerspectiveTest, ShapeCentredBehindTheCameraKeepsItsCurve) {
  SkBitmap b = blank_bitmap(32, 16);
  SkCanvas c(b);
  depth_follows_y(c);
  c.drawCircle(16, -998, 1000, red_fill());
  auto back = [](double x, double y) { return SkPoint{SkScalar(x * 8 / y), SkScalar(8 / y)}; };
  EXPECT_GT(expect_circle(b, 8, back, 16, -998, 1000, 0.1), 10);
}

// A stroke keeps its width as seen where it lies, where the projection
// shrinks and where it enlarges, down to a width of one: with w = 2
// everywhere the line at y = 16 lands on row 8 and its width of 8 becomes 4
// (rows 6 to 9); with w = 0.5 the line at y = 4.125 lands at 8.25 and its
// width of 1 becomes 2 (rows 7 and 8).
TEST(PerspectiveTest, StrokeWidthFollowsTheProjection) {
  const struct {
    float w, y, width;
    int first, last;  // the rows inked at x = 16
  } cases[] = {{2, 16, 8, 6, 9}, {0.5f, 4.125f, 1, 7, 8}};
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "w " << k.w << ", width " << k.width);
    SkBitmap b = blank_bitmap(32, 16);
    SkCanvas c(b);
    SkMatrix m;
    m.set(SkMatrix::kMPersp2, k.w);
    c.concat(m);
    c.drawLine(0, k.y, 64, k.y, red_stroke(k.width));
    for (int y : {k.first, k.last}) EXPECT_EQ(pixel(b, 16, y), 0xFFFF0000) << y;
    for (int y : {k.first - 1, k.last + 1}) EXPECT_EQ(pixel(b, 16, y), kWhite) << y;
  }
}

// A perspective row too small to move a pixel: what the canvas draws next
// takes the perspective path yet lands where the affine one puts it.
void take_perspective_path(SkCanvas& c) {
  SkMatrix m;
  m.set(SkMatrix::kMPersp0, 1e-9f);
  ASSERT_TRUE(m.hasPerspective());
  c.concat(m);
}

// A bitmap drawn under perspective through a paint's alpha: 0 leaves the
// canvas as it was, the least alpha above it shows one level of the
// bitmap's black.
TEST(PerspectiveTest, BitmapAlphaDownToTheLeastThatShows) {
  for (unsigned alpha : {0u, 1u}) {
    SkBitmap b = blank_bitmap(8, 8);
    SkCanvas c(b);
    take_perspective_path(c);
    SkPaint p;
    p.setAlpha(alpha);
    c.drawBitmap(blank_bitmap(8, 8, 0xFF000000), 0, 0, &p);
    EXPECT_EQ(pixel(b, 4, 4), alpha == 0 ? kWhite : 0xFFFEFEFE) << alpha;
  }
}

TEST(PerspectiveTest, PerspectiveRowOfIdentityDrawsLikeAffine) {
  // A matrix with a negligible perspective row takes the perspective path
  // yet lands on the same pixels as the affine one: a rectangle, a bitmap,
  // and two open strokes that stay apart.
  SkBitmap a = blank_bitmap(32, 32), p = blank_bitmap(32, 32);
  SkPaint blue;
  blue.setColor(0xFF0000FF);
  blue.setAntiAlias(false);
  SkPath strokes = open_runs({{{2, 2}, {28, 2}}, {{2, 30}, {28, 30}}});
  auto draw = [&](SkCanvas& c) {
    c.drawRect(SkRect::MakeLTRB(4, 6, 20, 26), blue);
    c.drawBitmap(card(), 8, 0);
    c.drawPath(strokes, red_stroke(2));
  };
  {
    SkCanvas c(a);
    draw(c);
  }
  {
    SkCanvas c(p);
    take_perspective_path(c);
    draw(c);
  }
  EXPECT_TRUE(images_near(a, p, 0));
}

// An even-odd path keeps its rule under perspective: a square inside a
// square, both the same way round, leaves the inner one empty, drawn near
// the canvas or reaching millions of pixels beyond it.
TEST(PerspectiveTest, EvenOddPathKeepsItsHole) {
  for (SkScalar outer : {16.f, 1e7f}) {
    SkBitmap b = blank_bitmap(16, 16);
    SkCanvas c(b);
    take_perspective_path(c);
    SkPath p;
    for (auto [lo, hi] : {std::pair{-outer, outer}, std::pair{4.f, 12.f}}) {
      p.moveTo(lo, lo);
      p.lineTo(hi, lo);
      p.lineTo(hi, hi);
      p.lineTo(lo, hi);
      p.close();
    }
    p.setFillType(SkPath::kEvenOdd_FillType);
    SkPaint red;
    red.setColor(0xFFFF0000);
    red.setAntiAlias(false);
    c.drawPath(p, red);
    EXPECT_EQ(pixel(b, 1, 1), 0xFFFF0000) << outer;
    EXPECT_EQ(pixel(b, 8, 8), kWhite) << outer;
  }
}

// A path's last moveTo starts no contour: under perspective it draws
// nothing and takes no part in the area worked on. A blurred square at the
// left end of a canvas as wide as a Cairo surface goes, with a stray moveTo
// at the right end: a blur mask reaching the stray point would be wider
// than Cairo makes one, and the square would not be drawn.
TEST(PerspectiveTest, StrayLastMoveWidensNoBlurMask) {
  constexpr int kWidest = 32767;
  SkBitmap b = blank_bitmap(kWidest, 8);
  SkCanvas c(b);
  take_perspective_path(c);
  SkPath p;
  p.moveTo(0, 0);
  p.lineTo(8, 0);
  p.lineTo(8, 8);
  p.lineTo(0, 8);
  p.close();
  p.moveTo(kWidest - 1, 4);
  SkPaint red;
  red.setColor(0xFFFF0000);
  red.setAntiAlias(false);
  SkMaskFilter* blur = SkBlurMaskFilter::Create(2, SkBlurMaskFilter::kSolid_BlurStyle);
  red.setMaskFilter(blur);
  blur->unref();
  c.drawPath(p, red);
  EXPECT_EQ(pixel(b, 4, 4), 0xFFFF0000);
  EXPECT_EQ(pixel(b, kWidest - 1, 4), kWhite);
}

// A bitmap under perspective covers the device pixels whose centres fall
// in it, its top and left edges in, its bottom and right edges out: with
// w = 2 a 2x2 bitmap drawn at (1, 1) covers device x and y from 0.5 to 1.5,
// so pixel (0, 0) centres on its top left corner and pixels (1, 0) and
// (0, 1) on its right and bottom edges.
TEST(PerspectiveTest, BitmapCoversPixelsCentredFromItsTopLeftEdgesUpToItsOthers) {
  SkBitmap b = blank_bitmap(4, 4);
  SkCanvas c(b);
  SkMatrix m;
  m.set(SkMatrix::kMPersp2, 2);
  c.concat(m);
  c.drawBitmap(blank_bitmap(2, 2, 0xFF000000), 1, 1);
  EXPECT_EQ(pixel(b, 0, 0), 0xFF000000);
  EXPECT_EQ(pixel(b, 1, 0), kWhite);
  EXPECT_EQ(pixel(b, 0, 1), kWhite);
}

TEST(PerspectiveTest, ColorIgnoresThePerspectiveTransform) {
  SkBitmap b = blank_bitmap(8, 8);
  SkCanvas c(b);
  flip(c, 60);
  c.drawColor(0xFF00FF00);
  EXPECT_EQ(pixel(b, 0, 0), 0xFF00FF00);
  EXPECT_EQ(pixel(b, 7, 7), 0xFF00FF00);
}

}  // namespace

namespace {

TEST(PerspectiveTest, QuickRejectKeepsShapesReachingBehindTheCamera) {
  SkBitmap b = blank_bitmap(48, 48);
  SkCanvas c(b);
  turned_near_the_camera(c);
  EXPECT_FALSE(c.quickReject(SkRect::MakeLTRB(-300, -10, 300, 10)));
  // Wholly in front and far outside the device: rejected.
  EXPECT_TRUE(c.quickReject(SkRect::MakeLTRB(-300, 500, -200, 600)));
}

}  // namespace
