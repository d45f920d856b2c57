// The window's bitmap and redraw while memory runs out, each counted
// allocation (operator new among them) failing in turn: a resize that fails
// keeps the old bitmap, a redraw that fails throws std::bad_alloc, and
// neither keeps the pixels or dirty region it took; the window goes on
// working afterwards.
#include <gtest/gtest.h>

#include "tests/allocation_sweep.h"
#include "views/sk_window.h"

namespace {

sk_sp<SkWindow> window_with_a_view() {
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(40, 30, 0);
  auto* v = new SkView(SkView::kVisible | SkView::kDoubleBuffer);
  v->setSize(10, 10);
  w->addChildFront(v);
  v->unref();
  return w;
}

TEST(WindowMemory, AResizeShortOfMemoryAnswersFalseAndKeepsTheOldBitmap) {
  sk_sp<SkWindow> w = window_with_a_view();
  bool ok = false;
  int runs = qvtest::each_failing_allocation(
      [&] {
        {
          tool::uncounted_allocations back;
          ASSERT_TRUE(w->resizeBitmap(40, 30, 0));
        }
        ok = false;
        ok = w->resizeBitmap(64, 48, 0);
      },
      [&](bool failed, bool threw, int n) {
        EXPECT_FALSE(threw) << "allocation " << n;
        EXPECT_EQ(ok, !failed) << "allocation " << n;
        EXPECT_EQ(w->getBitmap().width(), ok ? 64 : 40) << "allocation " << n;
        EXPECT_TRUE(w->getBitmap().readyToDraw()) << "allocation " << n;
      });
  EXPECT_GE(runs, 1);
}

TEST(WindowMemory, ARedrawShortOfMemoryThrowsAndTheNextOneDraws) {
  sk_sp<SkWindow> w = window_with_a_view();
  bool drawn = false;
  int runs = qvtest::each_failing_allocation(
      [&] {
        drawn = false;
        w->invalidate(nullptr, false);
        drawn = w->update();
      },
      [&](bool failed, bool threw, int n) {
        EXPECT_EQ(drawn, !failed) << "allocation " << n;
        EXPECT_EQ(threw, failed) << "allocation " << n;
      });
  EXPECT_GE(runs, 1);
  w->invalidate(nullptr, false);
  EXPECT_TRUE(w->update());
}

}  // namespace
