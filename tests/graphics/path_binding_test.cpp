// The Path class through scripts where its numbers reach the path in their
// places: the oval arc's rectangle, whose four sides all differ here.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qvtest
