// The Path class through scripts where its numbers reach the path in their
// places: the oval arc's rectangle, whose four sides all differ here.
#include <gtest/gtest.h>

#include <string>

#include "tests/graphics/graphics_vm.h"

namespace qvtest {
namespace {

// A quarter of the oval in (2, 4)-(22, 44) from 0 to 90 degrees runs from
// the middle of the right side, (22, 24), to the middle of the bottom, (12, 44).
TEST(PathBinding, OvalArcTakesEachSideOfItsRectangle) {
  graphics_vm g;
  EXPECT_EQ(g.run(u"var (l, t, r, b) = new Path().arcTo(2, 4, 22, 44, 0, 90, true).bounds; = [l, t, r, b].join();"),
            "12,24,22,44");
  // Without forcing a move the arc is joined to the current point by a line.
  EXPECT_EQ(g.run(u"(l, t, r, b) = new Path().moveTo(0, 0).arcTo(2, 4, 22, 44, 0, 90, false).bounds;"
                  u"= [l, t, r, b].join();"),
            "0,0,22,44");
}

// Each segment takes its numbers in their places: the path's bounds, which
// hold every point it was given, control points included, show a number
// taken twice or left out. The tangent arc from (0, 0) along the line to
// (20, 0) turns up towards (20, -20) with radius 10: a line to (10, 0),
// then a quarter circle to (20, -10).
TEST(PathBinding, SegmentsTakeEachNumberInItsPlace) {
  const struct {
    const char16_t* path;
    const char* bounds;
  } cases[] = {
      {u"new Path().moveTo(1, 2).lineTo(30, 40)", "1,2,30,40"},
      {u"new Path().moveTo(0, 0).quadTo(50, 20, 30, 40)", "0,0,50,40"},
      {u"new Path().moveTo(0, 0).cubicTo(1, 2, 3, 4, 5, 60)", "0,0,5,60"},
      {u"new Path().moveTo(0, 0).arcTo(20, 0, 20, -20, 10)", "0,-10,20,0"},
  };
  for (const auto& k : cases) {
    graphics_vm g;
    EXPECT_EQ(g.run(u"var (l, t, r, b) = " + std::u16string(k.path) + u".bounds; = [l, t, r, b].join();"),
              k.bounds)
        << k.bounds;
  }
}

}  // namespace
}  // namespace qvtest
