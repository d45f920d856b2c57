// Boundaries of far geometry: a segment missing the box by exactly the
// parameter slack, and by half of it, is still a near miss kept on the
// rim; twice the slack is a real miss.
#include "graphics/far_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using far_geometry::box;
using far_geometry::point;
using far_geometry::polyline;

constexpr box kBox{0, 0, 16, 16};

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
    far_geometry::clip_open(c.line, kBox, &runs);
    ASSERT_EQ(runs.size(), c.kept ? 1u : 0u);
    if (!c.kept) continue;
    ASSERT_EQ(runs[0].pts.size(), 2u);
    for (point p : runs[0].pts) {
      EXPECT_EQ(p.x, c.rim.x);
      EXPECT_EQ(p.y, c.rim.y);
    }
  }
}

}  // namespace
