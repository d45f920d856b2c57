// Pixels and canvases made while memory runs out, each counted allocation
// (operator new among them) failing in turn: a failing step answers its
// failure (no pixels, or std::bad_alloc) and keeps nothing it made.
#include <gtest/gtest.h>

#include "canvas_test_util.h"
#include "tests/allocation_sweep.h"

namespace {

TEST(MemoryFailure, PixelsWhoseOwnerCannotBeMadeAreFreedAndReportedAsNone) {
  SkBitmap b;
  ASSERT_TRUE(b.setConfig(SkBitmap::kARGB_8888_Config, 16, 16));
  bool ok = false;
  int runs = qvtest::each_failing_allocation([&] { ok = b.allocPixels(); }, [&](bool failed, bool threw, int n) {
    EXPECT_FALSE(threw) << "allocation " << n;
    EXPECT_EQ(ok, !failed) << "allocation " << n;
    EXPECT_EQ(b.getPixels() != nullptr, !failed) << "allocation " << n;
  });
  EXPECT_GE(runs, 1);
}

TEST(MemoryFailure, ACanvasThatCannotBeMadeHoldsNothing) {
  SkBitmap b = blank_bitmap(8, 8);
  int runs = qvtest::each_failing_allocation(
      [&] {
        SkCanvas c(b);
        c.drawColor(0xFFFF0000);
      },
      [&](bool failed, bool threw, int n) { EXPECT_EQ(threw, failed) << "allocation " << n; });
  EXPECT_GE(runs, 1);
  EXPECT_EQ(*b.getAddr32(3, 3), 0xFFFF0000u);
}

}  // namespace
