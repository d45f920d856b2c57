// Boundaries of far geometry: a curve whose control lies exactly at the
// tolerance from its chord is flat, short and degenerate curves stay one
// segment; a contour on the box's rim is inside it; a segment leaving the
// box is cut where it crosses its side; a segment missing the box by
// exactly the parameter slack, and by half of it, is still a near miss
// kept on the rim, while twice the slack is a real miss.
#include "graphics/far_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace far_geometry;

constexpr box kBox{0, 0, 16, 16};

// Points of one cubic from `from`, flattened at the tolerance.
size_t cubic_points(point from, point c1, point c2, point to, double tolerance) {
  const segment path[] = {{verb::move, {from}}, {verb::cubic, {c1, c2, to}}};
  std::vector<polyline> lines;
  EXPECT_TRUE(flatten(path, affine{1, 0, 0, 1, 0, 0}, kBox, tolerance, &lines));
  return lines.size() == 1 ? lines[0].pts.size() : 0;
}

// A tolerance of 0.5 squares to 0.25 exactly, and so does the distance of
// (5, 0.5) from the chord (0, 0)-(10, 0).
TEST(FarFlatten, CurveFlatWithinTheToleranceIsItsChord) {
  const struct {
    const char* name;
    point from, c1, c2, to;
    bool chord;
  } cases[] = {
      {"first_control_at_the_tolerance", {0, 8}, {5, 8.5}, {5, 8}, {10, 8}, true},
      {"second_control_at_the_tolerance", {0, 8}, {5, 8}, {5, 8.5}, {10, 8}, true},
      {"first_control_past_the_tolerance", {0, 8}, {5, 8.51}, {5, 8}, {10, 8}, false},
      {"second_control_past_the_tolerance", {0, 8}, {5, 8}, {5, 7.49}, {10, 8}, false},
      // Controls along a chord shorter than a pixel are on it, not as far
      // as they are from its start.
      {"straight_and_shorter_than_a_pixel", {4, 8}, {4.1, 8}, {4.8, 8}, {4.9, 8}, true},
      // A curve that is one point has no chord to measure against.
      {"one_point", {4, 8}, {4, 8}, {4, 8}, {4, 8}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t points = cubic_points(c.from, c.c1, c.c2, c.to, 0.5);
    if (c.chord)
      EXPECT_EQ(points, 2u);
    else
      EXPECT_GT(points, 2u);
  }
}

// A contour on the box's rim lies in the box (its edges are inside), so
// cutting leaves it as it is: no cut points, no repeated corners.
TEST(FarClip, ContourOnTheRimComesBackUnchanged) {
  const std::vector<std::vector<point>> contours = {
      {{0, 0}, {16, 0}, {16, 16}, {0, 16}},
      {{2, 0}, {16, 8}, {2, 16}, {0, 8}},
  };
  for (const auto& contour : contours) {
    std::vector<point> cut = clip_closed(contour, kBox);
    ASSERT_EQ(cut.size(), contour.size());
    for (size_t i = 0; i < cut.size(); ++i) {
      EXPECT_EQ(cut[i].x, contour[i].x) << i;
      EXPECT_EQ(cut[i].y, contour[i].y) << i;
    }
  }
}

// A segment 1e9 long that starts one pixel right of the box misses it by
// -1 / 1e9, the slack exactly (both are the double nearest 1e-9).
TEST(FarNearMiss, IsKeptOnTheRimUpToTheSlack) {
  const struct {
    const char* name;
    polyline line;
    bool kept;
    point rim;  // where the kept near miss lies, both its ends
  } cases[] = {
      {"exactly_the_slack", {{{17, 8}, {17 + 1e9, 8}}, false}, true, {16, 8}},
      {"half_the_slack", {{{17, 8}, {17 + 2e9, 8}}, false}, true, {16, 8}},
      {"twice_the_slack", {{{17, 8}, {17 + 5e8, 8}}, false}, false, {}},
      {"exactly_the_slack_below", {{{8, 17}, {8, 17 + 1e9}}, false}, true, {8, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<polyline> runs;
    clip_open(c.line, kBox, &runs);
    ASSERT_EQ(runs.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    ASSERT_EQ(runs[0].pts.size(), 2u);
    for (point p : runs[0].pts) {
      EXPECT_EQ(p.x, c.rim.x);
      EXPECT_EQ(p.y, c.rim.y);
    }
  }
}

// A segment leaving the box slantwise through any side is cut where it
// crosses that side, not where its far end would be clamped to.
TEST(FarClip, SegmentLeavingThroughEachSideIsCutWhereItCrosses) {
  const struct {
    const char* side;
    point from, to, cut;
  } cases[] = {
      {"left", {8, 4}, {-8, 12}, {0, 8}},
      {"top", {4, 8}, {12, -8}, {8, 0}},
      {"right", {8, 4}, {24, 12}, {16, 8}},
      {"bottom", {4, 8}, {12, 24}, {8, 16}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    std::vector<polyline> runs;
    clip_open(polyline{{c.from, c.to}, false}, kBox, &runs);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].pts.size(), 2u);
    EXPECT_EQ(runs[0].pts[0].x, c.from.x);
    EXPECT_EQ(runs[0].pts[0].y, c.from.y);
    EXPECT_EQ(runs[0].pts[1].x, c.cut.x);
    EXPECT_EQ(runs[0].pts[1].y, c.cut.y);
  }
}

}  // namespace
