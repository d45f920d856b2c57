// Shapes that reach far beyond the canvas (vast transforms, vast local
// coordinates): each must finish promptly and colour exactly the pixels it
// encloses. Most cases put a vast shape's edge through the middle of a
// 16x16 canvas at x = 8, so pixels left of it are inside and right of it
// outside; where the edge passes is exact in floats by construction.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/sk_mask_filter.h"
#include "graphics/sk_shader.h"

namespace {

constexpr SkPMColor kWhite = 0xFFFFFFFF, kRedPM = 0xFFFF0000;

SkPaint red(SkPaint::Style style = SkPaint::kFill_Style, SkScalar width = 0) {
  SkPaint p;
  p.setColor(0xFFFF0000);
  p.setAntiAlias(false);
  p.setStyle(style);
  p.setStrokeWidth(width);
  return p;
}

// A circle of radius 1e30 device pixels whose rightmost point is (8, 8).
void vast_matrix(SkCanvas& c) {
  c.translate(8, 8);
  c.scale(1e30f, 1e30f);
}

// A circle of radius 1e9 as a path of cubics; moved by (8, 8) its
// rightmost point is (8, 8).
SkPath vast_local_circle() {
  SkPath p;
  p.arcTo(SkRect::MakeLTRB(-2e9f, -1e9f, 0, 1e9f), 0, 359.9f, true);
  p.close();
  return p;
}

// A lens of two quads around (cx, 8), 2e12 wide and high.
void add_lens(SkPath& p, SkScalar cx) {
  p.moveTo(cx - 1e12f, 8);
  p.quadTo(cx, 8 - 2e12f, cx + 1e12f, 8);
  p.quadTo(cx, 8 + 2e12f, cx - 1e12f, 8);
  p.close();
}

SkPath lens(SkScalar cx) {
  SkPath p;
  add_lens(p, cx);
  return p;
}

struct spot {
  int x, y;
};

struct far_case {
  const char* name;
  std::function<void(SkCanvas&)> draw;
  std::vector<spot> red;
  std::vector<spot> white;
};

void PrintTo(const far_case& c, std::ostream* os) { *os << c.name; }

const std::vector<spot> kLeft = {{0, 0}, {3, 8}, {7, 8}, {7, 0}, {7, 15}, {0, 15}};
const std::vector<spot> kRight = {{8, 8}, {12, 8}, {15, 0}, {15, 15}, {9, 3}};

const far_case kFarCases[] = {
    {"oval_under_vast_matrix",
     [](SkCanvas& c) {
       vast_matrix(c);
       c.drawOval(SkRect::MakeLTRB(-2, -1, 0, 1), red());
     },
     kLeft, kRight},
    {"anti_aliased_oval_under_vast_matrix",
     [](SkCanvas& c) {
       vast_matrix(c);
       SkPaint p = red();
       p.setAntiAlias(true);
       c.drawOval(SkRect::MakeLTRB(-2, -1, 0, 1), p);
     },
     kLeft, kRight},
    {"rect_with_vast_coordinates", [](SkCanvas& c) { c.drawRect(SkRect::MakeLTRB(-1e9f, -1e9f, 8, 1e9f), red()); },
     kLeft, kRight},
    {"round_rect_with_vast_coordinates",
     [](SkCanvas& c) { c.drawRoundRect(SkRect::MakeLTRB(-1e9f, -1e9f, 8, 1e9f), 1e6f, 1e6f, red()); }, kLeft,
     kRight},
    {"round_rect_corner_under_vast_matrix",
     // The corner's quarter ellipse bulges over the canvas: (0, 0) lies
     // outside it, (15, 15) inside.
     [](SkCanvas& c) {
       c.scale(1e20f, 1e20f);
       c.drawRoundRect(SkRect::MakeLTRB(0, 0, 4, 4), 1, 1, red());
     },
     {}, {{0, 0}, {15, 15}, {8, 8}}},
    {"path_circle_with_vast_coordinates",
     [](SkCanvas& c) {
       c.translate(8, 8);
       c.drawPath(vast_local_circle(), red());
     },
     kLeft, kRight},
    {"zero_length_curve_leaves_the_next_circle_round",
     // A curve of no length flattens to its one point and takes none of
     // the flattening budget the vast circle after it needs.
     [](SkCanvas& c) {
       c.translate(8, 8);
       SkPath p;
       p.moveTo(-4, 0);
       p.cubicTo(-4, 0, -4, 0, -4, 0);
       p.arcTo(SkRect::MakeLTRB(-2e9f, -1e9f, 0, 1e9f), 0, 359.9f, true);
       p.close();
       c.drawPath(p, red());
     },
     kLeft, kRight},
    {"unpaired_last_point_of_lines_draws_nothing",
     // Three points make one line and a point left over, whatever follows
     // it in memory: here a fourth point that would make a line down
     // column 4.
     [](SkCanvas& c) {
       static const SkPoint pts[4] = {{-1e9f, 8}, {1e9f, 8}, {4, -1e9f}, {4, 1e9f}};
       c.drawPoints(SkCanvas::kLines_PointMode, 3, pts, red(SkPaint::kStroke_Style, 2));
     },
     {{0, 8}, {12, 8}},
     {{4, 2}, {4, 13}}},
    {"path_curves_enclosing_the_canvas",
     [](SkCanvas& c) { c.drawPath(lens(8), red()); },
     {{0, 0}, {15, 15}, {8, 8}, {0, 15}},
     {}},
    {"path_curves_far_away", [](SkCanvas& c) { c.drawPath(lens(8 + 1e13f), red()); }, {}, {{0, 0}, {8, 8}, {15, 15}}},
    {"even_odd_path_holes_stay_holes",
     [](SkCanvas& c) {
       SkPath p = lens(8);
       add_lens(p, 8);
       p.setFillType(SkPath::kEvenOdd_FillType);
       c.drawPath(p, red());
     },
     {}, {{0, 0}, {8, 8}, {15, 15}}},
    {"stroke_of_circle_with_vast_coordinates",
     [](SkCanvas& c) {
       c.translate(8, 0);
       c.drawCircle(-1e9f, 8, 1e9f, red(SkPaint::kStroke_Style, 4));
     },
     {{6, 8}, {9, 8}, {7, 0}, {8, 15}},
     {{4, 8}, {11, 8}, {0, 0}, {15, 15}}},
    {"stroke_under_vast_matrix",
     [](SkCanvas& c) {
       vast_matrix(c);
       c.drawOval(SkRect::MakeLTRB(-2, -1, 0, 1), red(SkPaint::kStroke_Style, 4e-30f));
     },
     {{6, 8}, {9, 8}, {7, 0}, {8, 15}},
     {{4, 8}, {11, 8}, {0, 0}, {15, 15}}},
    {"stroke_wider_than_its_reach_covers_what_is_near",
     [](SkCanvas& c) {
       // The pen reaches 1e30 pixels; everything within millions of its
       // path is covered.
       c.translate(8, 0);
       c.drawCircle(-1e9f, 8, 1e9f, red(SkPaint::kStroke_Style, 2e30f));
     },
     {{0, 0}, {8, 8}, {15, 15}},
     {}},
    {"stroke_wider_than_its_reach_is_narrowed_to_it",
     // A pen 1e7 wide with miter joins would reach 2e7 + 2 pixels: it is
     // narrowed to reach 2^21, a width of 1e7 * 2^21 / (2e7 + 2), whose
     // lower edge along y = -524280 lies at y = 7.95.
     [](SkCanvas& c) { c.drawLine(-1e9f, -524280, 1e9f, -524280, red(SkPaint::kStroke_Style, 1e7f)); },
     {{0, 0}, {8, 7}, {15, 7}},
     {{0, 8}, {8, 8}, {15, 15}}},
    {"hairline_under_vast_matrix",
     [](SkCanvas& c) {
       vast_matrix(c);
       c.drawOval(SkRect::MakeLTRB(-2, -1, 0, 1), red(SkPaint::kStroke_Style, 0));
     },
     {{8, 8}, {8, 0}, {8, 15}},
     {{6, 8}, {10, 8}, {0, 0}}},
    {"hairline_line_with_vast_ends",
     [](SkCanvas& c) { c.drawLine(8, -1e30f, 8, 1e30f, red(SkPaint::kStroke_Style, 0)); },
     {{8, 0}, {8, 8}, {8, 15}},
     {{7, 8}, {9, 8}}},
    {"thick_line_with_one_vast_end",
     // The near end must stay exact beside the far one.
     [](SkCanvas& c) { c.drawLine(2, 8, 1e12f, 8, red(SkPaint::kStroke_Style, 4)); },
     {{2, 7}, {15, 6}, {15, 9}},
     {{1, 8}, {15, 5}, {15, 10}}},
    {"line_pairs_with_a_vast_one_draw_every_pair",
     [](SkCanvas& c) {
       SkPoint pts[4] = {{-1e12f, 2}, {1e12f, 2}, {2, 8}, {14, 8}};
       c.drawPoints(SkCanvas::kLines_PointMode, 4, pts, red(SkPaint::kStroke_Style, 2));
     },
     {{8, 2}, {8, 8}, {2, 8}, {13, 8}},
     {{8, 5}, {1, 8}, {14, 8}}},
    {"thick_polyline_leaving_then_running_away",
     // The last segment is a near miss of the cut, 1e8 pixels out: nothing
     // of it may come back across the canvas.
     [](SkCanvas& c) {
       SkPoint pts[3] = {{8, 8}, {1e8f, 8}, {1e18f, 8}};
       c.drawPoints(SkCanvas::kPolygon_PointMode, 3, pts, red(SkPaint::kStroke_Style, 4));
     },
     {{9, 8}, {15, 7}},
     {{0, 8}, {5, 8}, {9, 5}}},
    {"blurred_oval_under_vast_matrix",
     [](SkCanvas& c) {
       vast_matrix(c);
       SkPaint p = red();
       SkMaskFilter* mf = SkBlurMaskFilter::Create(1, SkBlurMaskFilter::kNormal_BlurStyle,
                                                   SkBlurMaskFilter::kIgnoreTransform_BlurFlag);
       p.setMaskFilter(mf);
       mf->unref();
       c.drawOval(SkRect::MakeLTRB(-2, -1, 0, 1), p);
     },
     {{0, 8}, {4, 0}, {5, 15}},
     {{11, 8}, {15, 0}, {15, 15}}},
    {"inverse_fill_under_vast_matrix",
     [](SkCanvas& c) {
       vast_matrix(c);
       SkPath p;
       p.moveTo(0, 0);
       p.quadTo(0, 1, -1, 1);
       p.lineTo(-1, -1);
       p.quadTo(0, -1, 0, 0);
       p.close();
       p.setFillType(SkPath::kInverseWinding_FillType);
       c.drawPath(p, red());
     },
     kRight, kLeft},
    {"stroke_and_fill_with_vast_coordinates",
     [](SkCanvas& c) {
       c.translate(8, 0);
       c.drawCircle(-1e9f, 8, 1e9f, red(SkPaint::kStrokeAndFill_Style, 4));
     },
     {{0, 8}, {9, 8}, {7, 0}}, {{11, 8}, {15, 15}}},
    {"round_points_with_a_vast_one",
     [](SkCanvas& c) {
       SkPoint pts[2] = {{4, 4}, {1e12f, 1e12f}};
       SkPaint p = red(SkPaint::kStroke_Style, 4);
       p.setStrokeCap(SkPaint::kRound_Cap);
       c.drawPoints(SkCanvas::kPoints_PointMode, 2, pts, p);
     },
     {{3, 3}, {4, 4}}, {{7, 7}, {0, 0}, {15, 15}}},
    {"round_dot_beside_a_vast_one_keeps_to_its_circle",
     // A dot of radius 8e4 drawn with a vast one: its circle passes one
     // pixel inside the centre of pixel (8, 8), 72.6 degrees round from
     // the x axis. Cubics of 45 degrees keep a circle this size within a
     // tenth of a pixel there; wider ones would bulge over (8, 8).
     [](SkCanvas& c) {
       SkPoint pts[2] = {{-23915.0625f, -76331.6796875f}, {1e12f, 1e12f}};
       SkPaint p = red(SkPaint::kStroke_Style, 1.6e5f);
       p.setStrokeCap(SkPaint::kRound_Cap);
       c.drawPoints(SkCanvas::kPoints_PointMode, 2, pts, p);
     },
     {{6, 6}, {0, 0}}, {{8, 8}, {9, 9}, {15, 15}}},
    {"far_square_cornered_round_rect_keeps_its_fine_near_edge",
     // Built by Cairo, whose fixed point holds 1/256 of a unit: the near
     // edge at 1/512, enlarged 1024 times, is two pixels right of x = 8
     // only when the shape is built enlarged.
     [](SkCanvas& c) {
       c.translate(8, 8);
       c.scale(1024, 1024);
       c.drawRoundRect(SkRect::MakeLTRB(-1e6f, -1, 1.0f / 512, 1), 0, 0, red());
     },
     {{0, 8}, {8, 8}, {9, 0}}, {{10, 8}, {15, 15}}},
    {"bitmap_under_vast_matrix",
     [](SkCanvas& c) {
       vast_matrix(c);
       SkBitmap b = blank_bitmap(2, 2, 0xFFFF0000);
       c.drawBitmap(b, 0, 0);
     },
     {{8, 8}, {15, 15}, {8, 15}}, {{7, 7}, {0, 0}, {15, 7}}},
};

class FarShapes : public testing::TestWithParam<far_case> {};

TEST_P(FarShapes, FinishAndColourTheEnclosedPixels) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  c.save();
  GetParam().draw(c);
  c.restore();
  for (spot p : GetParam().red) EXPECT_EQ(pixel(b, p.x, p.y), kRedPM) << p.x << ", " << p.y;
  for (spot p : GetParam().white) EXPECT_EQ(pixel(b, p.x, p.y), kWhite) << p.x << ", " << p.y;
  // The canvas draws on as before.
  SkPaint blue;
  blue.setColor(0xFF0000FF);
  c.drawRect(SkRect::MakeLTRB(0, 0, 16, 16), blue);
  EXPECT_EQ(pixel(b, 15, 15), 0xFF0000FFu);
}

INSTANTIATE_TEST_SUITE_P(Shapes, FarShapes, testing::ValuesIn(kFarCases),
                         [](const testing::TestParamInfo<far_case>& i) { return std::string(i.param.name); });

// A quad reaching far beyond the canvas draws as the cubic that is the same
// curve: a wide parabola whose apex is (8, 8), filled below it. Every
// coordinate, the cubic's control points too, is exact in floats.
TEST(FarShapes, VastQuadDrawsAsItsExactCubic) {
  SkPath quad, cubic;
  quad.moveTo(-5999992, 6000008);
  quad.quadTo(8, -5999992, 6000008, 6000008);
  quad.close();
  cubic.moveTo(-5999992, 6000008);
  cubic.cubicTo(-1999992, -1999992, 2000008, -1999992, 6000008, 6000008);
  cubic.close();
  SkBitmap a = blank_bitmap(16, 16), b = blank_bitmap(16, 16);
  SkCanvas ca(a), cb(b);
  ca.drawPath(quad, red());
  cb.drawPath(cubic, red());
  EXPECT_EQ(pixel(a, 8, 12), kRedPM);
  EXPECT_EQ(pixel(a, 8, 3), kWhite);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel(a, x, y), pixel(b, x, y)) << x << ", " << y;
}

TEST(FarShapes, VastTextFinishesAndLeavesTheCanvasUsable) {
  use_test_fonts();
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkPaint p = red();
  p.setTextSize(12);
  for (SkScalar scale : {1e6f, 1e30f}) {
    c.save();
    c.scale(scale, scale);
    c.translate(-2, 8);
    c.drawText("MW", 2, 0, 0, p);
    p.setFakeBoldText(true);
    c.drawText("MW", 2, 0, 0, p);
    p.setFakeBoldText(false);
    c.restore();
  }
  c.drawText("I", 1, 1e9f, 8, p);
  c.drawRect(SkRect::MakeLTRB(0, 0, 16, 16), red());
  EXPECT_EQ(pixel(b, 15, 15), kRedPM);
}

// Far text is recorded by Cairo in the rule its builder sets, winding when
// it sets none, whatever rule the canvas's last even-odd fill left behind.
// The canvas looks at a spot of a vast "I" where its stem crosses the
// strike-through bar: two overlapping contours, a hole under even-odd.
TEST(FarShapes, VastTextAfterAnEvenOddPathFillsWhereItsContoursOverlap) {
  use_test_fonts();
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkPath twice = lens(8);
  add_lens(twice, 8);
  twice.setFillType(SkPath::kEvenOdd_FillType);
  c.drawPath(twice, red());
  ASSERT_EQ(pixel(b, 8, 8), kWhite);
  SkPaint p = red();
  p.setTextSize(12);
  p.setStrikeThruText(true);
  // The stem spans 0.10 to 0.19 of the size across, the bar 0.23 to 0.29
  // of it above the baseline: (1.75, -3.1) lies in both.
  c.scale(1e6f, 1e6f);
  c.translate(-1.75f, 3.1f);
  c.drawText("I", 1, 0, 0, p);
  for (spot s : {spot{0, 0}, spot{8, 8}, spot{15, 15}}) EXPECT_EQ(pixel(b, s.x, s.y), kRedPM) << s.x << ", " << s.y;
}

// A far shape drawn through a shader takes its colours from the shader
// over the whole clip.
TEST(FarShapes, ShaderColoursTheWholeVastShape) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkBitmap green = blank_bitmap(1, 1, 0xFF00FF00);
  SkPaint p = red();
  SkShader* s = SkShader::CreateBitmapShader(green, SkShader::kRepeat_TileMode, SkShader::kRepeat_TileMode);
  p.setShader(s);
  s->unref();
  vast_matrix(c);
  c.drawOval(SkRect::MakeLTRB(-2, -1, 0, 1), p);
  EXPECT_EQ(pixel(b, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(pixel(b, 7, 15), 0xFF00FF00u);
  EXPECT_EQ(pixel(b, 12, 8), kWhite);
}

// Round points are whole circles, also where a shader colours them: the
// shader covers the dots' extent, not just their centres.
TEST(CanvasPoints, ShaderColoursWholeDots) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkBitmap green = blank_bitmap(1, 1, 0xFF00FF00);
  SkPaint p = red(SkPaint::kStroke_Style, 10);
  SkShader* s = SkShader::CreateBitmapShader(green, SkShader::kRepeat_TileMode, SkShader::kRepeat_TileMode);
  p.setShader(s);
  s->unref();
  SkPoint pt{8, 8};
  c.drawPoints(SkCanvas::kPoints_PointMode, 1, &pt, p);
  EXPECT_EQ(pixel(b, 4, 8), 0xFF00FF00u);
  EXPECT_EQ(pixel(b, 8, 12), 0xFF00FF00u);
}

// A hairline point is the device pixel it falls in, up to the last column
// and row; one pixel past them draws nothing.
TEST(CanvasPoints, HairlinePointsReachTheLastColumnAndRow) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkPoint pts[4] = {{15.5f, 3.5f}, {3.5f, 15.5f}, {15.9f, 15.9f}, {16.5f, 8.5f}};
  c.drawPoints(SkCanvas::kPoints_PointMode, 4, pts, red(SkPaint::kStroke_Style, 0));
  EXPECT_EQ(pixel(b, 15, 3), kRedPM);
  EXPECT_EQ(pixel(b, 3, 15), kRedPM);
  EXPECT_EQ(pixel(b, 15, 15), kRedPM);
  EXPECT_EQ(pixel(b, 15, 8), kWhite);
}

// An even-odd path leaves its rule behind in Cairo; overlapping dots drawn
// next must still be solid where they overlap.
TEST(CanvasPoints, OverlappingDotsAfterAnEvenOddPathStaySolid) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkPath path;
  path.moveTo(0, 0);
  path.lineTo(1, 0);
  path.lineTo(1, 1);
  path.close();
  path.setFillType(SkPath::kEvenOdd_FillType);
  c.drawPath(path, red());
  SkPoint pts[2] = {{8, 8}, {10, 8}};
  c.drawPoints(SkCanvas::kPoints_PointMode, 2, pts, red(SkPaint::kStroke_Style, 6));
  EXPECT_EQ(pixel(b, 9, 8), kRedPM);
}

}  // namespace

namespace {

// Under perspective, an edge from a near point to one millions of pixels
// away keeps its direction: the far point is not pulled in.
TEST(FarShapes, PerspectiveEdgesToFarPointsKeepTheirDirection) {
  SkBitmap b = blank_bitmap(16, 16);
  SkCanvas c(b);
  SkMatrix m;
  m.setAll(1, 0, 0, 0, 1, 0, 1e-12f, 0, 1);
  c.concat(m);
  SkPath p;
  p.moveTo(0, 0);
  p.lineTo(1e7f, 2e6f);
  p.lineTo(0, 16);
  p.close();
  c.drawPath(p, red());
  EXPECT_EQ(pixel(b, 10, 5), kRedPM);
  EXPECT_EQ(pixel(b, 10, 0), kWhite);
}

}  // namespace
