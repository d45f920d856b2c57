// Flattening and cutting of far shapes: every point inside the box keeps
// the winding number the whole shape gives it, work stays bounded for
// vast curves, and points that are not finite are refused.
#include "graphics/far_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

using far_geometry::affine;
using far_geometry::box;
using far_geometry::point;
using far_geometry::polyline;
using far_geometry::segment;
using far_geometry::verb;

constexpr affine kIdentity{1, 0, 0, 1, 0, 0};
constexpr box kBox{0, 0, 16, 16};

// Winding number of q for closed polygons (nonzero rule counting).
int winding(const std::vector<std::vector<point>>& polys, point q) {
  int w = 0;
  for (const auto& poly : polys)
    for (size_t i = 0; i < poly.size(); ++i) {
      point a = poly[i], b = poly[(i + 1) % poly.size()];
      double cross = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
      if (a.y <= q.y && b.y > q.y && cross > 0) ++w;
      if (a.y > q.y && b.y <= q.y && cross < 0) --w;
    }
  return w;
}

std::vector<segment> rect(double l, double t, double r, double b) {
  return {{verb::move, {{l, t}}}, {verb::line, {{r, t}}}, {verb::line, {{r, b}}}, {verb::line, {{l, b}}},
          {verb::close, {}}};
}

// A circle as four cubic quarters.
std::vector<segment> circle(double cx, double cy, double r) {
  const double k = 4.0 / 3 * std::tan(std::numbers::pi / 8) * r;
  return {{verb::move, {{cx + r, cy}}},
          {verb::cubic, {{cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}}},
          {verb::cubic, {{cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}}},
          {verb::cubic, {{cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}}},
          {verb::cubic, {{cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}}},
          {verb::close, {}}};
}

struct fill_case {
  const char* name;
  std::vector<segment> path;
  affine m;
  // The winding each sample point must have: true means inside once.
  std::vector<std::pair<point, int>> samples;
};

void PrintTo(const fill_case& c, std::ostream* os) { *os << c.name; }

const double kHuge = 1e30;

const fill_case kFills[] = {
    {"contour_fully_inside", rect(2, 2, 6, 6), kIdentity, {{{4, 4}, 1}, {{8, 8}, 0}}},
    {"contour_fully_outside", rect(100, 100, 200, 200), kIdentity, {{{4, 4}, 0}, {{15, 15}, 0}}},
    {"contour_crossing_the_box", rect(-5, 4, 8, 1e12), kIdentity, {{{4, 8}, 1}, {{10, 8}, 0}, {{4, 2}, 0}}},
    {"contour_enclosing_the_box", rect(-kHuge, -kHuge, kHuge, kHuge), kIdentity,
     {{{0.5, 0.5}, 1}, {{15.5, 15.5}, 1}}},
    {"curves_enclosing_the_box", circle(8, 8, kHuge), kIdentity, {{{0.5, 0.5}, 1}, {{15.5, 15.5}, 1}}},
    {"curves_far_away", circle(1e20, 1e20, 1e10), kIdentity, {{{8, 8}, 0}}},
    {"curve_edge_through_the_box", circle(-kHuge, 0, kHuge), affine{1, 0, 0, 1, 8, 8},
     {{{7.5, 0.5}, 1}, {{7.5, 15.5}, 1}, {{8.5, 8}, 0}}},
    {"small_circle_under_vast_scale", circle(-1, 0, 1), affine{kHuge, 0, 0, kHuge, 8, 8},
     {{{7.5, 8}, 1}, {{8.5, 8}, 0}}},
    // Flat at one control, which lies on the chord, yet bulging far from
    // it at the other.
    {"curve_bulging_only_at_its_second_control",
     {{verb::move, {{2, 14}}}, {verb::cubic, {{8, 14}, {14, -10}, {14, 14}}}, {verb::close, {}}},
     kIdentity,
     {{{12, 8}, 1}, {{4, 4}, 0}}},
    {"curve_bulging_only_at_its_first_control",
     {{verb::move, {{2, 14}}}, {verb::cubic, {{2, -10}, {8, 14}, {14, 14}}}, {verb::close, {}}},
     kIdentity,
     {{{4, 8}, 1}, {{12, 4}, 0}}},
    {"reversed_contour_winds_negative",
     {{verb::move, {{-kHuge, -kHuge}}},
      {verb::line, {{-kHuge, kHuge}}},
      {verb::line, {{kHuge, kHuge}}},
      {verb::line, {{kHuge, -kHuge}}},
      {verb::close, {}}},
     kIdentity,
     {{{8, 8}, -1}}},
    {"nested_contours_add_up",
     [] {
       auto p = rect(-kHuge, -kHuge, kHuge, kHuge);
       auto q = circle(8, 8, 1e12);
       p.insert(p.end(), q.begin(), q.end());
       return p;
     }(),
     kIdentity,
     {{{8, 8}, 2}}},
};

class FarFill : public testing::TestWithParam<fill_case> {};

TEST_P(FarFill, KeepsTheWindingOfEveryPointInTheBox) {
  std::vector<polyline> lines;
  ASSERT_TRUE(far_geometry::flatten(GetParam().path, GetParam().m, kBox, 0.1, &lines));
  std::vector<std::vector<point>> polys;
  for (const polyline& l : lines) {
    polys.push_back(far_geometry::clip_closed(l.pts, kBox));
    for (point p : polys.back()) ASSERT_TRUE(kBox.contains(p)) << p.x << ", " << p.y;
    // The work done for a vast curve stays small.
    EXPECT_LT(l.pts.size(), 2000u);
  }
  for (const auto& [q, w] : GetParam().samples) EXPECT_EQ(winding(polys, q), w) << q.x << ", " << q.y;
}

INSTANTIATE_TEST_SUITE_P(Contours, FarFill, testing::ValuesIn(kFills),
                         [](const testing::TestParamInfo<fill_case>& i) { return std::string(i.param.name); });

struct refuse_case {
  const char* name;
  double value;
};

void PrintTo(const refuse_case& c, std::ostream* os) { *os << c.name; }

const refuse_case kRefused[] = {
    {"nan", std::numeric_limits<double>::quiet_NaN()},
    {"infinity", std::numeric_limits<double>::infinity()},
    {"overflowing_once_mapped", 1e300},
};

class FarRefuse : public testing::TestWithParam<refuse_case> {};

TEST_P(FarRefuse, PointsThatAreNotFiniteAreRefused) {
  std::vector<polyline> lines;
  double v = GetParam().value;
  const affine twice{1e10, 0, 0, 1e10, 0, 0};
  EXPECT_FALSE(far_geometry::flatten(rect(0, 0, v, 4), twice, kBox, 0.1, &lines));
  EXPECT_FALSE(far_geometry::flatten(circle(v, 0, 4), twice, kBox, 0.1, &lines));
  EXPECT_FALSE(far_geometry::flatten(circle(0, 0, 1e10), affine{v, 0, 0, 1, 0, 0}, kBox, 0.1, &lines));
}

INSTANTIATE_TEST_SUITE_P(Values, FarRefuse, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<refuse_case>& i) { return std::string(i.param.name); });

TEST(FarFlatten, CurveBudgetBoundsTheWorkOfManyVastCurves) {
  std::vector<segment> path;
  for (int i = 0; i < 2000; ++i) {
    auto c = circle(8, 8, 1e6 + i);
    path.insert(path.end(), c.begin(), c.end());
  }
  std::vector<polyline> lines;
  // A box as large as the curves: nothing can stand in by its chord.
  ASSERT_TRUE(far_geometry::flatten(path, kIdentity, box{-2e6, -2e6, 2e6, 2e6}, 0.1, &lines));
  size_t points = 0;
  for (const polyline& l : lines) points += l.pts.size();
  EXPECT_LE(points, far_geometry::kMaxCurvePoints + path.size());
}

TEST(FarFlatten, ContoursCloseOnlyWhenTheyAreClosed) {
  std::vector<segment> path = {{verb::move, {{0, 0}}}, {verb::line, {{4, 0}}}, {verb::move, {{0, 4}}},
                               {verb::line, {{4, 4}}}, {verb::line, {{4, 8}}}, {verb::close, {}},
                               {verb::line, {{9, 9}}}};
  std::vector<polyline> lines;
  ASSERT_TRUE(far_geometry::flatten(path, kIdentity, kBox, 0.1, &lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FALSE(lines[0].closed);
  EXPECT_TRUE(lines[1].closed);
  // A line after a close starts from the closed contour's start.
  EXPECT_FALSE(lines[2].closed);
  EXPECT_EQ(lines[2].pts[0].x, 0);
  EXPECT_EQ(lines[2].pts[0].y, 4);
}

struct open_case {
  const char* name;
  polyline line;
  // Runs expected: their end points.
  std::vector<std::pair<point, point>> runs;
  bool stays_closed;
};

void PrintTo(const open_case& c, std::ostream* os) { *os << c.name; }

const open_case kOpen[] = {
    {"inside_stays_whole", {{{2, 2}, {8, 2}, {8, 8}}, false}, {{{2, 2}, {8, 8}}}, false},
    {"closed_inside_stays_closed", {{{2, 2}, {8, 2}, {8, 8}}, true}, {{{2, 2}, {8, 8}}}, true},
    {"outside_vanishes", {{{20, 20}, {30, 20}}, false}, {}, false},
    {"vast_segment_keeps_its_short_visible_part", {{{8, -kHuge}, {8, kHuge}}, false}, {{{8, 0}, {8, 16}}}, false},
    {"leaving_and_coming_back_gives_two_runs",
     {{{2, 2}, {30, 2}, {30, 8}, {2, 8}}, false},
     {{{2, 2}, {16, 2}}, {{16, 8}, {2, 8}}},
     false},
    // Two billion pixels long, 7 pixels outside the corner (0, 0): where it
    // would enter and leave miss by 5e-9 of its length, far beyond rounding.
    {"vast_segment_passing_outside_a_corner_vanishes", {{{-1e9, 1e9 - 10}, {1e9, -1e9 - 10}}, false}, {}, false},
    // Starting or ending 1e8 pixels outside is within the slack of a
    // segment 1e18 long: a near miss, kept as a point on the rim.
    {"near_miss_running_away_stays_on_the_rim", {{{1e8, 8}, {1e18, 8}}, false}, {{{16, 8}, {16, 8}}}, false},
    {"near_miss_coming_closer_stays_on_the_rim", {{{1e18, 8}, {1e8, 8}}, false}, {{{16, 8}, {16, 8}}}, false},
    {"leaving_ends_the_run_before_a_near_miss",
     {{{8, 8}, {1e8, 8}, {1e18, 8}}, false},
     {{{8, 8}, {16, 8}}, {{16, 8}, {16, 8}}},
     false},
    // (-1e-20, 5) lies outside, yet the step to it ends inside by rounding
    // (1 + 1e-20 is 1) and is kept up to the rim; the step down along
    // x = -1e-20 is wholly outside and ends that run, so the near miss after
    // it is a point of its own, not joined to (0, 5) by a line on the rim.
    {"step_wholly_outside_ends_the_run",
     {{{1, 5}, {-1e-20, 5}, {-1e-20, 8}, {-1, 8}}, false},
     {{{1, 5}, {0, 5}}, {{0, 8}, {0, 8}}},
     false},
    // The step to (-1e-20, 5) again ends inside by rounding; the step back
    // in from there enters the box at its rim, so it starts a run of its
    // own rather than turning the first one round on the rim.
    {"step_back_in_starts_a_run",
     {{{1, 5}, {-1e-20, 5}, {8, 5}}, false},
     {{{1, 5}, {0, 5}}, {{0, 5}, {8, 5}}},
     false},
    {"closed_crossing_is_one_run_through_its_start",
     {{{2, 2}, {30, 2}, {30, 8}, {2, 8}}, true},
     {{{16, 8}, {16, 2}}},
     false},
};

class FarOpen : public testing::TestWithParam<open_case> {};

TEST_P(FarOpen, KeepsThePartsInsideTheBox) {
  std::vector<polyline> runs;
  far_geometry::clip_open(GetParam().line, kBox, &runs);
  ASSERT_EQ(runs.size(), GetParam().runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    const auto& [from, to] = GetParam().runs[i];
    EXPECT_EQ(runs[i].closed, GetParam().stays_closed);
    EXPECT_DOUBLE_EQ(runs[i].pts.front().x, from.x) << i;
    EXPECT_DOUBLE_EQ(runs[i].pts.front().y, from.y) << i;
    EXPECT_DOUBLE_EQ(runs[i].pts.back().x, to.x) << i;
    EXPECT_DOUBLE_EQ(runs[i].pts.back().y, to.y) << i;
    for (point p : runs[i].pts) EXPECT_TRUE(kBox.contains(p));
  }
}

INSTANTIATE_TEST_SUITE_P(Polylines, FarOpen, testing::ValuesIn(kOpen),
                         [](const testing::TestParamInfo<open_case>& i) { return std::string(i.param.name); });

}  // namespace
