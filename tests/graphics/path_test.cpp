/*
 * Checks how a path built by hand stores its verbs and points, and what bounds, last point and
 * fill type it reports. Most tests build an SkPath through its drawing calls, then compare it with
 * hand-worked coordinates through expect_rect and expect_ends. Tables of cases cover the tangent
 * and oval arcs, where lines, joins and flat shapes need separate outcomes. The last test leaves
 * paths aside and checks rounding to int. Each case builds its own path, so no state passes
 * between them.
 */
#include "graphics/sk_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "path_test_util.h"

namespace {

void expect_rect(const SkRect& r, float l, float t, float rr, float b, float tol = 1e-4f) {
  EXPECT_NEAR(r.fLeft, l, tol);
  EXPECT_NEAR(r.fTop, t, tol);
  EXPECT_NEAR(r.fRight, rr, tol);
  EXPECT_NEAR(r.fBottom, b, tol);
}

// The path starts at first and its last point is end, to a thousandth.
void expect_ends(const SkPath& p, SkPoint first, SkPoint end) {
  // Reads the first point without a check, so callers must first make sure the path is not empty.
  EXPECT_NEAR(p.points()[0].fX, first.fX, 1e-4);
  EXPECT_NEAR(p.points()[0].fY, first.fY, 1e-4);
  SkPoint last;
  p.getLastPt(&last);
  EXPECT_NEAR(last.fX, end.fX, 1e-3);
  EXPECT_NEAR(last.fY, end.fY, 1e-3);
}


// The point is seeded with (5, 5) so that the (0, 0) seen afterwards must have been written by
// getLastPt, even though it returns false.
TEST(SkPath, EmptyHasZeroBoundsAndOriginLastPoint) {
  SkPath p;
  expect_rect(p.getBounds(), 0, 0, 0, 0);
  SkPoint last{5, 5};
  EXPECT_FALSE(p.getLastPt(&last));
  EXPECT_EQ(last, (SkPoint{0, 0}));
  p.rLineTo(3, 4);  // relative to the origin
  expect_rect(p.getBounds(), 0, 0, 3, 4);
}

// Offsets count from the end of the segment before, not from a control point: (15, 15) goes to
// (17, 15) by the quad, (18, 15) by the cubic and (-2, 15) by the move.
TEST(SkPath, RelativeFormsStartAtTheLastPoint) {
  SkPath p;
  p.moveTo(10, 10);
  p.rLineTo(5, 5);
  SkPoint last;
  ASSERT_TRUE(p.getLastPt(&last));
  EXPECT_EQ(last, (SkPoint{15, 15}));
  expect_rect(p.getBounds(), 10, 10, 15, 15);
  p.rQuadTo(1, 1, 2, 0);
  p.rCubicTo(0, 1, 1, 1, 1, 0);
  p.rMoveTo(-20, 0);
  ASSERT_TRUE(p.getLastPt(&last));
  EXPECT_EQ(last, (SkPoint{-2, 15}));
}

// The curve itself climbs only to y = 10, half way to its control point, so a bottom of 20 can
// come only from the control point.
TEST(SkPath, BoundsIncludeControlPoints) {
  SkPath p;
  p.moveTo(0, 0);
  p.quadTo(5, 20, 10, 0);
  expect_rect(p.getBounds(), 0, 0, 10, 20);
}

// Close takes the current point back to (1, 1), so the line ends at (1, -2); counted from (5, 5)
// it would end at (5, 2). The new contour gets a move of its own before the line.
TEST(SkPath, SegmentAfterCloseStartsAtContourStart) {
  SkPath p;
  p.moveTo(1, 1);
  p.lineTo(5, 1);
  p.lineTo(5, 5);
  p.close();
  p.rLineTo(0, -3);
  SkPoint last;
  p.getLastPt(&last);
  EXPECT_EQ(last, (SkPoint{1, -2}));
  EXPECT_EQ(p.verbs().back(), SkPath::kLine_Verb);
  EXPECT_EQ(p.verbs()[p.verbs().size() - 2], SkPath::kMove_Verb);
}

// A close on an empty path, after a lone move or straight after another close adds no verb: the
// count stays 1, then reaches 3 with the line and one close.
TEST(SkPath, CloseOnlyClosesAnOpenContour) {
  SkPath p;
  p.close();
  p.moveTo(1, 1);
  p.close();
  EXPECT_EQ(p.countVerbs(), 1);
  p.lineTo(2, 2);
  p.close();
  p.close();
  EXPECT_EQ(p.countVerbs(), 3);
}

TEST(SkPath, TangentArcTouchesBothLines) {
  SkPath p;
  p.moveTo(0, 0);
  p.arcTo(10, 0, 10, 10, 4);
  // The line runs to (6, 0); the quarter arc ends at (10, 4) on a circle about (6, 4).
  ASSERT_EQ(p.verbs().size(), 3u);
  EXPECT_EQ(p.verbs()[1], SkPath::kLine_Verb);
  EXPECT_NEAR(p.points()[1].fX, 6, 1e-4);
  SkPoint last;
  p.getLastPt(&last);
  EXPECT_NEAR(last.fX, 10, 1e-4);
  EXPECT_NEAR(last.fY, 4, 1e-4);
  EXPECT_LT(max_radius_error(p, 6, 4, 4), 0.01);
}

// With no arc to fit, what remains is a line to the corner (x1, y1), exactly, and (x2, y2) is not
// reached. NaN needs its own case because it compares false with everything, so a test for r <= 0
// alone would not catch it.
TEST(SkPath, TangentArcDegeneratesToLine) {
  const struct {
    const char* name;
    float x1, y1, x2, y2, r;
  } cases[] = {
      {"zero radius", 10, 0, 10, 10, 0},
      {"negative radius", 10, 0, 10, 10, -3},
      {"collinear", 10, 0, 20, 0, 4},
      {"corner at last point", 0, 0, 10, 10, 4},
      {"nan radius", 10, 0, 10, 10, std::numeric_limits<float>::quiet_NaN()},
      // Folding back from a corner 1e9 away by one unit: the sine of the
      // turn is exactly the bound up to which lines count as straight.
      {"folding back at the straight bound", 1e9f, 0, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SkPath p;
    p.moveTo(0, 0);
    p.arcTo(c.x1, c.y1, c.x2, c.y2, c.r);
    EXPECT_EQ(p.verbs().back(), SkPath::kLine_Verb) << c.name;
    SkPoint last;
    p.getLastPt(&last);
    EXPECT_EQ(last, (SkPoint{c.x1, c.y1})) << c.name;
  }
}

// Angles start at the right side of the oval and grow towards positive y: on the circle about (10,
// 10), 90 degrees is (10, 20), and a sweep of 270 from there ends at 360, which is (20, 10).
TEST(SkPath, OvalArcFollowsTheCircle) {
  const struct {
    const char* name;
    float start, sweep;
    SkPoint first, end;
  } cases[] = {
      {"quarter", 0, 90, {20, 10}, {10, 20}},
      {"half backwards", 0, -180, {20, 10}, {0, 10}},
      {"three quarters", 90, 270, {10, 20}, {20, 10}},
      {"full turn", 0, 360, {20, 10}, {20, 10}},
      {"beyond a turn is one turn", 180, 720, {0, 10}, {0, 10}},
  };
  for (const auto& c : cases) {
    SkPath p;
    p.arcTo(SkRect::MakeLTRB(0, 0, 20, 20), c.start, c.sweep, false);
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.verbs()[0], SkPath::kMove_Verb);
    expect_ends(p, c.first, c.end);
    EXPECT_LT(max_radius_error(p, 10, 10, 10), 0.01);
  }
}

// An oval of no width or no height is still an oval: its arc runs along
// the line it has shrunk to and ends where a round one would. An oval
// whose sides are swapped adds nothing.
TEST(SkPath, FlatOvalArcEndsWhereItsAngleSays) {
  // A zero radius only fixes one coordinate. With no width, x stays 10 while y still follows the
  // angle: 20 at 90 degrees, 0 at 270.
  const struct {
    const char* name;
    SkRect oval;
    float start, sweep;
    bool drawn;
    SkPoint first, end;
  } cases[] = {
      {"no width", SkRect::MakeLTRB(10, 0, 10, 20), 90, 180, true, {10, 20}, {10, 0}},
      {"no height", SkRect::MakeLTRB(0, 10, 20, 10), 0, 180, true, {20, 10}, {0, 10}},
      {"a point", SkRect::MakeLTRB(5, 5, 5, 5), 0, 90, true, {5, 5}, {5, 5}},
      {"sides swapped", SkRect::MakeLTRB(20, 0, 0, 20), 0, 90, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkPath p;
    p.arcTo(c.oval, c.start, c.sweep, false);
    ASSERT_EQ(!p.isEmpty(), c.drawn);
    // An empty path has no first point for expect_ends to read, which is also why the swapped case
    // leaves its end points blank.
    if (!c.drawn) continue;
    expect_ends(p, c.first, c.end);
  }
}

TEST(SkPath, OvalArcJoinsOrStartsAContour) {
  // Joined to the current point by a line, unless the arc starts there: the
  // arc from 0 degrees on the oval (0, 0, 20, 20) starts at (20, 10), the
  // one from 180 degrees on (0, -10, 20, 10) at the origin.
  const struct {
    const char* name;
    SkPoint at;
    SkRect oval;
    float start;
    SkPath::Verb second;
  } cases[] = {
      {"from elsewhere", {0, 0}, SkRect::MakeLTRB(0, 0, 20, 20), 0, SkPath::kLine_Verb},
      {"from its start", {20, 10}, SkRect::MakeLTRB(0, 0, 20, 20), 0, SkPath::kCubic_Verb},
      {"from elsewhere to a start at the origin", {5, 5}, SkRect::MakeLTRB(0, -10, 20, 10), 180,
       SkPath::kLine_Verb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkPath joined;
    joined.moveTo(c.at.fX, c.at.fY);
    joined.arcTo(c.oval, c.start, 90, false);
    ASSERT_GE(joined.countVerbs(), 2);
    EXPECT_EQ(joined.verbs()[1], c.second);
  }
  // The forced move starts a new contour even though the path already has a current point at (1,
  // 0); it is the third verb, after the move and the line.
  SkPath moved;
  moved.moveTo(0, 0);
  moved.lineTo(1, 0);
  moved.arcTo(SkRect::MakeLTRB(0, 0, 20, 20), 0, 90, true);
  EXPECT_EQ(moved.verbs()[2], SkPath::kMove_Verb);
}

// The negative scale turns y from 22..28 into -44..-28 times a half, that is -22..-28, so top and
// bottom trade places and the bounds must come out sorted again.
TEST(SkPath, OffsetAndTransformMoveEveryPoint) {
  SkPath p;
  p.moveTo(1, 2);
  p.cubicTo(3, 4, 5, 6, 7, 8);
  p.offset(10, 20);
  expect_rect(p.getBounds(), 11, 22, 17, 28);
  SkMatrix m;
  m.setScale(2, -1);
  p.transform(m);
  expect_rect(p.getBounds(), 22, -28, 34, -22);
}

// The fill type is first set to something other than winding, so that the final check shows reset
// changed it.
TEST(SkPath, ResetEmptiesAndRestoresWinding) {
  SkPath p;
  p.setFillType(SkPath::kInverseEvenOdd_FillType);
  EXPECT_TRUE(p.isInverseFillType());
  p.moveTo(1, 1);
  p.lineTo(2, 2);
  p.reset();
  EXPECT_TRUE(p.isEmpty());
  EXPECT_EQ(p.getFillType(), SkPath::kWinding_FillType);
}

// Halves go towards positive infinity, as floor(x + 0.5) does: -1.5 gives -1 and -2.6 gives -3.
// Converting NaN or an out-of-range double straight to int is undefined in C++, so those inputs
// need the fixed results listed here.
TEST(SkScalarRoundToInt, HalvesUpAndSaturates) {
  const struct {
    const char* name;
    double in;
    int32_t out;
  } cases[] = {
      {"1.5", 1.5, 2},
      {"-1.5", -1.5, -1},
      {"2.4", 2.4, 2},
      {"-2.6", -2.6, -3},
      {"nan", std::nan(""), 0},
      {"+inf", INFINITY, INT32_MAX},
      {"-inf", -INFINITY, INT32_MIN},
      {"just above int max", 2147483647.6, INT32_MAX},
      {"far below int min", -1e20, INT32_MIN},
      {"float max", 3.4e38, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(SkScalarRoundToInt(c.in), c.out) << c.name;
}

}  // namespace
