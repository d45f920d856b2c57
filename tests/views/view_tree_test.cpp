// The view tree without scripts: linking rules (no cycles), the dirty
// rectangles that invalidations leave in the window, focus moves in tree
// order, and the cache and bitmap allocations that may fail.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "views/key_names.h"
#include "views/sk_window.h"

namespace {

constexpr uint8_t kVis = SkView::kVisible;

// A window of 100 x 100 with a clean dirty region.
sk_sp<SkWindow> clean_window() {
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(100, 100, 0);
  w->update();
  return w;
}

SkView* add_child(SkView* parent, uint8_t flags, float x, float y, float w, float h) {
  auto* v = new SkView(flags);
  v->setLocation(x, y);
  v->setSize(w, h);
  parent->addChildFront(v);
  v->unref();
  return v;
}

TEST(ViewTreeTest, AViewNeverBecomesItsOwnAncestor) {
  sk_sp<SkView> p(new SkView(kVis));
  SkView* c = add_child(p.get(), kVis, 0, 0, 10, 10);
  SkView* g = add_child(c, kVis, 0, 0, 5, 5);
  EXPECT_EQ(p->addChildFront(p.get()), nullptr);
  EXPECT_EQ(g->addChildBack(p.get()), nullptr);
  EXPECT_EQ(c->addChildFront(p.get()), nullptr);
  EXPECT_EQ(p->getParent(), nullptr);
  EXPECT_EQ(g->getParent(), c);
  EXPECT_EQ(p->childCount(), 1);
}

TEST(ViewTreeTest, FrontAndBackOrderAndNoOpRelinks) {
  sk_sp<SkView> p(new SkView(kVis));
  SkView* a = add_child(p.get(), kVis, 0, 0, 1, 1);
  auto* b = new SkView(kVis);
  p->addChildBack(b);
  b->unref();
  EXPECT_EQ(p->firstChild(), b);
  EXPECT_EQ(p->lastChild(), a);
  EXPECT_EQ(p->addChildFront(a), a);  // already last: nothing happens
  EXPECT_EQ(p->addChildFront(b), b);  // moves to the front
  EXPECT_EQ(p->firstChild(), a);
  EXPECT_EQ(p->lastChild(), b);
  EXPECT_EQ(b->getRefCnt(), 1);
  b->setName(u"x");
  a->setName(u"x");
  EXPECT_EQ(p->find(u"x", 1), b);  // the front-most of two with the name
}

TEST(ViewTreeTest, ChildrenBoundsIgnoreEmptyChildren) {
  sk_sp<SkView> p(new SkView(kVis));
  SkRect r;
  EXPECT_FALSE(p->childrenBounds(&r));
  add_child(p.get(), kVis, 5, 5, 0, 10);
  EXPECT_TRUE(p->childrenBounds(&r));
  EXPECT_EQ(r, SkRect::MakeLTRB(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX));
  add_child(p.get(), 0, 10, 20, 30, 40);
  add_child(p.get(), kVis, -5, 30, 10, 5);
  EXPECT_TRUE(p->childrenBounds(&r));
  EXPECT_EQ(r, SkRect::MakeLTRB(-5, 20, 40, 60));
}

struct dirty_case {
  const char* name;
  float x, y, w, h;     // the child, inside a child at (10, 10) of 50 x 50
  bool childClips;
  bool hasRect;
  SkRect rect;          // in the child's coordinates
  cairo_rectangle_int_t expected;  // bounds of the window's dirty region
};

class DirtyRegionTest : public ::testing::TestWithParam<dirty_case> {};

TEST_P(DirtyRegionTest, InvalidationReachesTheWindow) {
  const dirty_case& c = GetParam();
  sk_sp<SkWindow> w = clean_window();
  SkView* mid = add_child(w.get(), kVis, 10, 10, 50, 50);
  SkView* child = add_child(mid, uint8_t(kVis | (c.childClips ? 0 : SkView::kNoClip)), c.x, c.y, c.w, c.h);
  w->update();
  ASSERT_FALSE(w->isDirty());
  child->invalidate(c.hasRect ? &c.rect : nullptr, true);
  cairo_rectangle_int_t r = w->dirtyBounds();
  EXPECT_EQ(r.x, c.expected.x);
  EXPECT_EQ(r.y, c.expected.y);
  EXPECT_EQ(r.width, c.expected.width);
  EXPECT_EQ(r.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirtyRegionTest,
    ::testing::Values(dirty_case{"WholeChild", 5, 5, 20, 10, true, false, {}, {15, 15, 20, 10}},
                      dirty_case{"FractionalPositionRoundsOutwards", 2.5f, 3.25f, 10, 10, true, false, {},
                                 {12, 13, 11, 11}},
                      dirty_case{"RectClippedToChild", 0, 0, 20, 20, true, true, SkRect::MakeLTRB(10, 10, 40, 40),
                                 {20, 20, 10, 10}},
                      dirty_case{"ChildPastParentIsClippedByIt", 40, 40, 30, 30, true, false, {}, {50, 50, 10, 10}},
                      dirty_case{"NonClippingChildTakesParentBounds", 0, 0, 5, 5, false, false, {},
                                 {10, 10, 50, 50}},
                      dirty_case{"RectOutsideChildIsDropped", 0, 0, 10, 10, true, true,
                                 SkRect::MakeLTRB(20, 20, 30, 30), {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A rectangle one pixel wide or high is dirty; an empty one is not.
TEST(ViewTreeTest, OnePixelRectanglesAreDirty) {
  const struct {
    SkRect rect;
    bool dirty;
  } cases[] = {{SkRect::MakeLTRB(5, 6, 6, 16), true},
               {SkRect::MakeLTRB(5, 6, 15, 7), true},
               {SkRect::MakeLTRB(5, 6, 5, 16), false},
               {SkRect::MakeLTRB(5, 6, 15, 6), false}};
  for (const auto& c : cases) {
    sk_sp<SkWindow> w = clean_window();
    w->invalidate(&c.rect, true);
    EXPECT_EQ(w->isDirty(), c.dirty) << c.rect.fRight << "," << c.rect.fBottom;
  }
}

TEST(ViewTreeTest, MovingAViewDirtiesWhereItWasAndWhereItGoes) {
  sk_sp<SkWindow> w = clean_window();
  SkView* v = add_child(w.get(), kVis, 20, 30, 10, 10);
  w->update();
  v->setLocation(60, 35);
  cairo_rectangle_int_t r = w->dirtyBounds();
  EXPECT_EQ(r.x, 20);
  EXPECT_EQ(r.y, 30);
  EXPECT_EQ(r.width, 50);
  EXPECT_EQ(r.height, 15);
}

TEST(ViewTreeTest, HidingAndShowingDirtyTheArea) {
  sk_sp<SkWindow> w = clean_window();
  SkView* v = add_child(w.get(), kVis, 20, 30, 10, 10);
  w->update();
  v->setVisible(false);
  EXPECT_EQ(w->dirtyBounds().x, 20);
  w->update();
  v->invalidateAll();
  EXPECT_FALSE(w->isDirty());  // an invisible view passes nothing up
  v->setVisible(true);
  EXPECT_EQ(w->dirtyBounds().y, 30);
}

TEST(ViewTreeTest, FocusWalksTheTreeAndClearsPastTheEnd) {
  sk_sp<SkWindow> w = clean_window();
  constexpr uint8_t F = kVis | SkView::kFocusable;
  SkView* a = add_child(w.get(), F, 0, 0, 10, 10);
  SkView* b = add_child(w.get(), kVis, 0, 0, 10, 10);
  SkView* b1 = add_child(b, F, 0, 0, 5, 5);
  SkView* c = add_child(w.get(), F, 0, 0, 10, 10);
  const int down = key_codes::down, up = key_codes::up;
  EXPECT_TRUE(w->dispatchKey(down));
  EXPECT_EQ(w->focusedView(), a);
  w->dispatchKey(down);
  EXPECT_EQ(w->focusedView(), b1);
  w->dispatchKey(down);
  EXPECT_EQ(w->focusedView(), c);
  EXPECT_TRUE(w->dispatchKey(down));
  EXPECT_EQ(w->focusedView(), nullptr);
  w->dispatchKey(up);  // backward from the window: the last focusable first
  EXPECT_EQ(w->focusedView(), c);
  w->dispatchKey(up);
  EXPECT_EQ(w->focusedView(), b1);
  w->dispatchKey(up);
  EXPECT_EQ(w->focusedView(), a);
  EXPECT_TRUE(b1->setFocus());
  // Unlinking any view clears the focus, wherever it was.
  a->detach(true);
  EXPECT_EQ(w->focusedView(), nullptr);
  EXPECT_FALSE(b->setFocus());
}

// Forward from a view, the siblings after it that take no focus are passed
// over, however many come in a row.
TEST(ViewTreeTest, ForwardFocusPassesSiblingsThatTakeNone) {
  sk_sp<SkWindow> w = clean_window();
  constexpr uint8_t F = kVis | SkView::kFocusable;
  SkView* a = add_child(w.get(), F, 0, 0, 10, 10);
  add_child(w.get(), kVis, 0, 0, 10, 10);
  add_child(w.get(), kVis, 0, 0, 10, 10);
  SkView* c = add_child(w.get(), F, 0, 0, 10, 10);
  ASSERT_TRUE(a->setFocus());
  EXPECT_TRUE(w->dispatchKey(key_codes::down));
  EXPECT_EQ(w->focusedView(), c);
}

// Backward from a view whose earlier siblings take no focus: the walk stops
// at the first sibling and goes to the parent (or clears the focus at the
// top), never round to the siblings after the view; and it climbs past a
// parent that takes no focus to the parent's earlier siblings.
TEST(ViewTreeTest, BackwardFocusStopsAtTheFirstSiblingAndClimbs) {
  sk_sp<SkWindow> w = clean_window();
  constexpr uint8_t F = kVis | SkView::kFocusable;
  SkView* a = add_child(w.get(), F, 0, 0, 10, 10);
  SkView* p = add_child(w.get(), F, 0, 0, 10, 10);
  add_child(p, kVis, 0, 0, 5, 5);
  SkView* p1 = add_child(p, F, 0, 0, 5, 5);
  add_child(p, F, 0, 0, 5, 5);
  SkView* q = add_child(w.get(), kVis, 0, 0, 10, 10);
  add_child(q, kVis, 0, 0, 5, 5);
  SkView* q1 = add_child(q, F, 0, 0, 5, 5);
  add_child(w.get(), F, 0, 0, 10, 10);
  const int up = key_codes::up;
  ASSERT_TRUE(p1->setFocus());
  EXPECT_TRUE(w->dispatchKey(up));
  EXPECT_EQ(w->focusedView(), p);  // p's first child takes none; p's last is never reached
  ASSERT_TRUE(q1->setFocus());
  w->dispatchKey(up);  // q's first child and q take none: on to p, its last focusable
  EXPECT_EQ(w->focusedView(), p->lastChild());
  p->setFlags(kVis);
  p1->setFlags(kVis);
  p->lastChild()->setFlags(kVis);
  ASSERT_TRUE(q1->setFocus());
  w->dispatchKey(up);
  EXPECT_EQ(w->focusedView(), a);
  EXPECT_TRUE(w->dispatchKey(up));  // a is the first: nothing before it
  EXPECT_EQ(w->focusedView(), nullptr);
}

TEST(ViewTreeTest, DownKeyWithoutFocusableViewsIsStillHandled) {
  sk_sp<SkWindow> w = clean_window();
  add_child(w.get(), kVis, 0, 0, 10, 10);
  EXPECT_TRUE(w->dispatchKey(key_codes::down));
  EXPECT_EQ(w->focusedView(), nullptr);
  EXPECT_FALSE(w->dispatchKey(key_codes::left));
  EXPECT_FALSE(w->dispatchKey(0));
}

TEST(ViewTreeTest, HitTestFindsTheFrontMostDeepestView) {
  sk_sp<SkWindow> w = clean_window();
  SkView* back = add_child(w.get(), kVis, 0, 0, 50, 50);
  SkView* front = add_child(w.get(), kVis, 20, 20, 50, 50);
  SkView* inner = add_child(front, kVis, 5, 5, 10, 10);
  auto target = [&](float x, float y) {
    std::unique_ptr<SkView::Click> c(w->hitTest(x, y));
    return c ? SkEventSink::findByID(c->targetID) : nullptr;
  };
  EXPECT_EQ(target(10, 10), back);
  EXPECT_EQ(target(30, 30), inner);
  EXPECT_EQ(target(45, 45), front);
  EXPECT_EQ(target(80, 80), w.get());
  EXPECT_EQ(target(100, 5), nullptr);  // x equal to the width misses
  EXPECT_EQ(target(5, 100), nullptr);  // y equal to the height too
  EXPECT_EQ(target(-1, 5), nullptr);
  EXPECT_EQ(target(5, -1), nullptr);
  // The first row and column are the view's own.
  EXPECT_EQ(target(0, 5), back);
  EXPECT_EQ(target(5, 0), back);
  EXPECT_EQ(target(25, 20), front);
  EXPECT_EQ(target(20, 25), front);
  // A child's last row and column are its own, the next ones its parent's.
  EXPECT_EQ(target(10, 49), back);
  EXPECT_EQ(target(49, 10), back);
  EXPECT_EQ(target(10, 50), w.get());
  EXPECT_EQ(target(50, 10), w.get());
}

TEST(ViewTreeTest, EveryLiveViewIsCounted) {
  int before = SkView::instances();
  {
    sk_sp<SkWindow> w = clean_window();
    SkView* a = add_child(w.get(), kVis, 0, 0, 10, 10);
    add_child(a, kVis, 0, 0, 5, 5);
    EXPECT_EQ(SkView::instances(), before + 3);
    a->detach(true);
    EXPECT_EQ(SkView::instances(), before + 1);
  }
  EXPECT_EQ(SkView::instances(), before);
}

struct snapshot_case {
  const char* name;
  float w, h;
  int pixels_w, pixels_h;  // of the snapshot; 0 for none
};

class SnapshotSizeTest : public ::testing::TestWithParam<snapshot_case> {};

// A side of one pixel gets pixels; a side below one pixel or of none gets
// none and draws live instead (a snapshot taken while a side is 0 would
// stand for the view once it grows).
TEST_P(SnapshotSizeTest, SuspendedDrawingTakesThePixelSides) {
  const snapshot_case& c = GetParam();
  sk_sp<SkWindow> w = clean_window();
  SkView* v = add_child(w.get(), kVis, 0, 0, c.w, c.h);
  EXPECT_TRUE(v->suspendDrawing());
  EXPECT_EQ(v->snapshotBitmap().width(), c.pixels_w);
  EXPECT_EQ(v->snapshotBitmap().height(), c.pixels_h);
}

INSTANTIATE_TEST_SUITE_P(Sides, SnapshotSizeTest,
                         ::testing::Values(snapshot_case{"one_by_one", 1, 1, 1, 1},
                                           snapshot_case{"one_wide", 1, 7, 1, 7},
                                           snapshot_case{"one_high", 7, 1, 7, 1},
                                           snapshot_case{"below_one_wide", 0.5f, 7, 0, 0},
                                           snapshot_case{"below_one_high", 7, 0.5f, 0, 0},
                                           snapshot_case{"no_width", 0, 7, 0, 0},
                                           snapshot_case{"no_height", 7, 0, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct screen_case {
  const char* name;
  int w, h;
  float view_w, view_h;  // the window's size afterwards
  bool pixels;
};

class ScreenSizeTest : public ::testing::TestWithParam<screen_case> {};

// A screen without area is accepted: the window takes its size (no side
// below zero) and has no pixels to draw on.
TEST_P(ScreenSizeTest, TheWindowTakesTheScreenSize) {
  const screen_case& c = GetParam();
  sk_sp<SkWindow> w = clean_window();
  EXPECT_TRUE(w->resizeBitmap(c.w, c.h, 0));
  EXPECT_EQ(w->getWidth(), c.view_w);
  EXPECT_EQ(w->getHeight(), c.view_h);
  EXPECT_EQ(w->getBitmap().readyToDraw(), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Sides, ScreenSizeTest,
                         ::testing::Values(screen_case{"one_by_one", 1, 1, 1, 1, true},
                                           screen_case{"no_width", 0, 50, 0, 50, false},
                                           screen_case{"no_height", 50, 0, 50, 0, false},
                                           screen_case{"negative_sides", -5, -7, 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTreeTest, RefusedSizesLeaveNoPixelsAndNoCrash) {
  sk_sp<SkWindow> w = clean_window();
  EXPECT_FALSE(w->resizeBitmap(SkWindow::kMaxScreenSide + 1, 10, 0));
  EXPECT_EQ(w->getBitmap().width(), 100);
  SkView* v = add_child(w.get(), kVis | SkView::kDoubleBuffer, 0, 0, 10, 10);
  v->setSize(100000, 100000);  // a cache this large is refused
  EXPECT_FALSE(v->cacheBitmap().readyToDraw());
  EXPECT_FALSE(v->suspendDrawing());
  // 2^31, the first side past the largest int, is refused the same way.
  v->setSize(2147483648.0f, 10);
  EXPECT_FALSE(v->suspendDrawing());
  EXPECT_TRUE(w->update());  // drawn straight onto the window instead
  v->setSize(20, 20);
  EXPECT_TRUE(v->suspendDrawing());
  EXPECT_TRUE(v->snapshotBitmap().readyToDraw());
}

}  // namespace
