// The scroll view without scripts: dragging, the drag slop, flings and
// their stop at the edges, the easing of edge corrections, docking and
// requested scrolls, the offset a layout applies again, and the tap
// forwarded to the children. Time comes from a hand-stepped clock.
#include <gtest/gtest.h>

#include <vector>

#include "tests/views/scroll_clock.h"
#include "views/sk_event.h"
#include "views/sk_scroll_view.h"
#include "views/sk_stack_layout.h"

namespace {

using qvtest::step_clock;

// A child that records the "click" events it hears.
class click_child : public SkView {
 public:
  // The answer is fixed for the child's life: true ends a tap at this child, false lets it go on
  // to the child behind.
  explicit click_child(bool handles) : SkView(kVisible), handles_(handles) {}
  // Records the point before answering, so a child that refuses the tap still shows that it heard
  // it. An event of another type, or one lacking x or y, is refused and leaves no record; the two
  // floats start uninitialised and are read only after both lookups succeeded.
  bool handleEvent(const SkEvent& e) override {
    float x, y;
    if (!e.hasType("click") || !e.findScalar("x", &x) || !e.findScalar("y", &y)) return false;
    clicks.push_back({x, y});
    return handles_;
  }
  std::vector<SkPoint> clicks;

 private:
  bool handles_;
};

struct fixture {
  step_clock clock;
  // The view is constructed with the clock, so the clock has to be declared first: members are
  // built in declaration order and destroyed in reverse, which keeps the clock alive while the
  // fixture lets go of the view.
  sk_sp<SkScrollView> view{new SkScrollView(0, clock)};

  fixture() { view->setSize(100, 100); }

  // Hands the child over to the scroll view: the reference from new is given up here, whether the
  // caller made the child or a null argument had a plain one made. The returned pointer is
  // borrowed and holds only while the view keeps the child. A child added later lies in front of
  // the earlier ones.
  SkView* add(float x, float y, float w, float h, SkView* child = nullptr) {
    if (!child) child = new SkView(SkView::kVisible);
    child->setLocation(x, y);
    child->setSize(w, h);
    view->addChildFront(child);
    child->unref();
    return child;
  }
  SkRect bounds() {
    SkRect r;
    view->childrenBounds(&r);
    return r;
  }
  // A press, moves through the points (10 ms apart) and a release.
  bool drag(std::initializer_list<SkPoint> points) {
    SkView::Click c;
    // The doClick calls are static and receive no view, so the click itself has to name its
    // target.
    c.targetID = view->getSinkID();
    auto it = points.begin();
    SkView::doClickDown(&c, int(it->fX), int(it->fY));
    SkPoint last = *it;
    // With a single point the loop body does not run: press and release fall on the same spot at
    // the same time, which is how the tests make a tap.
    for (++it; it != points.end(); ++it) {
      clock.advance(10);
      SkView::doClickMoved(&c, int(it->fX), int(it->fY));
      last = *it;
    }
    // The release adds neither time nor distance, so a drag that ends in a move is let go at speed
    // and can start a fling.
    return SkView::doClickUp(&c, int(last.fX), int(last.fY));
  }
  // The top of the content after each step while it eases.
  std::vector<float> easeTops(int maxSteps) {
    std::vector<float> tops;
    for (int i = 0; i < maxSteps; ++i) {
      view->process();
      // The step that finds nothing left to scroll is not recorded, so the last entry is the place
      // reached by the last moving step, and a view already at rest gives an empty list. A list of
      // maxSteps entries means the easing had not ended.
      if (!view->isScrolling()) break;
      tops.push_back(bounds().fTop);
    }
    return tops;
  }
};

TEST(ScrollViewTest, NewViewIsVisibleFocusableAndScrollsBothWays) {
  fixture f;
  EXPECT_TRUE(f.view->isVisible());
  EXPECT_TRUE(f.view->isFocusable());
  EXPECT_EQ(f.view->getScrollMode(), SkScrollView::kScrollBoth);
  EXPECT_EQ(f.view->getDockContent(), SkScrollView::kDockNone);
}

TEST(ScrollViewTest, GapAtTheTopClosesInShrinkingSteps) {
  fixture f;
  f.add(0, 100, 100, 300);  // taller than the view, 100 below its top
  std::vector<float> tops = f.easeTops(50);
  // Ends the test here if the list is short, since the lines below index it and call back().
  ASSERT_GE(tops.size(), 4u);
  EXPECT_FLOAT_EQ(tops[0], 80);
  EXPECT_FLOAT_EQ(tops[1], 60);
  EXPECT_FLOAT_EQ(tops[2], 45);
  EXPECT_FLOAT_EQ(tops.back(), 0);
  EXPECT_LT(tops.size(), 30u);
  // Easing counts as scrolling: closing the gap moved the content from 100 to 0, and the offset
  // went from 0 to -100 with it.
  EXPECT_FLOAT_EQ(f.view->scrollOffset().fY, -100);
  f.view->process();
  EXPECT_FALSE(f.view->isScrolling());
}

TEST(ScrollViewTest, SmallMovesDoNotScroll) {
  fixture f;
  SkView* c = f.add(0, 0, 100, 300);
  f.view->tracker().reset();
  SkView::Click click;
  click.targetID = f.view->getSinkID();
  SkView::doClickDown(&click, 50, 50);
  // Ten moves of 3 px add up to 30 px and still scroll nothing: each move is measured from the
  // pointer's previous place, and dropped moves are not saved up.
  for (int y = 53; y <= 80; y += 3) SkView::doClickMoved(&click, 50, y);
  EXPECT_EQ(c->getTop(), 0);
  EXPECT_EQ(f.view->scrollOffset().fY, 0);
  SkView::doClickMoved(&click, 50, 70);  // -10: a real move
  EXPECT_EQ(c->getTop(), -10);
  EXPECT_EQ(f.view->scrollOffset().fY, -10);
}

// The slop is the length of one move: 3 pixels are dropped, 4 scroll, and
// so does a diagonal move whose sides are 3 each.
TEST(ScrollViewTest, TheSlopIsTheLengthOfOneMove) {
  const struct {
    SkPoint move;
    bool scrolls;
  } moves[] = {{{0, 3}, false}, {{0, 4}, true}, {{-4, 0}, true}, {{2, 2}, false}, {{3, 3}, true}, {{-3, -3}, true}};
  for (const auto& m : moves) {
    fixture f;
    SkView* c = f.add(0, 0, 300, 300);
    SkView::Click click;
    click.targetID = f.view->getSinkID();
    SkView::doClickDown(&click, 50, 50);
    SkView::doClickMoved(&click, 50 + int(m.move.fX), 50 + int(m.move.fY));
    // A move that passes the slop counts in full, with nothing taken off for the slop: 4 px of
    // pointer give 4 px of scroll.
    SkPoint expected = m.scrolls ? m.move : SkPoint{0, 0};
    EXPECT_EQ(c->getLeft(), expected.fX) << m.move.fX << "," << m.move.fY;
    EXPECT_EQ(c->getTop(), expected.fY) << m.move.fX << "," << m.move.fY;
    EXPECT_EQ(f.view->scrollOffset(), expected) << m.move.fX << "," << m.move.fY;
  }
}

TEST(ScrollViewTest, HorizontalModeMovesOnlyAcrossButRecordsBoth) {
  fixture f;
  f.view->setScrollMode(SkScrollView::kScrollHorz);
  SkView* c = f.add(0, 0, 300, 100);
  SkView::Click click;
  click.targetID = f.view->getSinkID();
  SkView::doClickDown(&click, 50, 50);
  SkView::doClickMoved(&click, 40, 40);
  EXPECT_EQ(c->getLeft(), -10);
  EXPECT_EQ(c->getTop(), 0);
  EXPECT_EQ(f.view->scrollOffset().fX, -10);
  // The mode limits which way the children move, not what a drag records: the vertical -10 stands
  // in the offset although the child's top is still 0.
  EXPECT_EQ(f.view->scrollOffset().fY, -10);
}

TEST(ScrollViewTest, QuickReleaseFlingsUntilTheEdgeStopsIt) {
  fixture f;
  SkView* c = f.add(0, 0, 100, 2000);
  f.drag({{50, 90}, {50, 70}, {50, 50}});  // 20 px in 10 ms: 2000 px/s upwards
  ASSERT_TRUE(f.view->tracker().fling().isActive());
  EXPECT_EQ(c->getTop(), -40);
  // The content has 1900 px to go (2000 high in a view of 100). One second brings its top to -988,
  // still inside that range, so the fling is expected to be running.
  f.clock.advance(1000);
  f.view->process();
  EXPECT_TRUE(f.view->isScrolling());
  // At 1 s the fling has gone 978 px, the first 30 of them not scrolled.
  EXPECT_EQ(c->getTop(), -40 - (978 - 30));
  f.clock.advance(5000);
  f.view->process();
  EXPECT_FALSE(f.view->tracker().fling().isActive());
}

// The same drag as for the tall content, but here only 200 px can be scrolled. After a second the
// fling would be far beyond that, so a single step both moves the content past its end and stops
// the fling; the easing then brings its bottom back to 100.
TEST(ScrollViewTest, FlingPastTheEndStopsAndEasesBack) {
  fixture f;
  f.add(0, 0, 100, 300);
  f.drag({{50, 90}, {50, 70}, {50, 50}});
  f.clock.advance(1000);
  f.view->process();
  EXPECT_FALSE(f.view->tracker().fling().isActive());
  std::vector<float> tops = f.easeTops(100);
  ASSERT_FALSE(tops.empty());
  EXPECT_FLOAT_EQ(f.bounds().fBottom, 100);
}

TEST(ScrollViewTest, PressDuringFlingStopsItAndGoesNoFurther) {
  fixture f;
  SkView* c = f.add(0, 0, 100, 2000);
  f.drag({{50, 90}, {50, 70}, {50, 50}});
  ASSERT_TRUE(f.view->tracker().fling().isActive());
  SkView::Click click;
  click.targetID = f.view->getSinkID();
  EXPECT_TRUE(SkView::doClickDown(&click, 50, 50));
  EXPECT_FALSE(f.view->tracker().fling().isActive());
  // The clock has not moved since the release, so the content stays where the two dragged moves of
  // 20 px left it.
  EXPECT_EQ(c->getTop(), -40);
}

TEST(ScrollViewTest, TapReachesChildrenInTheirOwnCoordinates) {
  fixture f;
  // Both children refuse the tap, so it passes from the front one to the one behind and each keeps
  // a record. The fixture's add takes over the references made here.
  auto* back = new click_child(false);
  auto* front = new click_child(false);
  f.add(0, 0, 100, 50, back);
  f.add(0, 50, 100, 50, front);
  f.view->setLocation(20, 30);
  f.clock.advance(1000);
  f.drag({{45, 100}});  // (25, 70) in the scroll view
  ASSERT_EQ(front->clicks.size(), 1u);
  ASSERT_EQ(back->clicks.size(), 1u);
  EXPECT_EQ(front->clicks[0].fX, 25);
  EXPECT_EQ(front->clicks[0].fY, 20);
  // The child behind is only 50 high, so y = 70 lies below it, and it hears the tap all the same:
  // children are asked in order from the front, not picked by where the pointer is. Its top is 0,
  // hence 70, where the front child at 50 gets 20.
  EXPECT_EQ(back->clicks[0].fY, 70);
  EXPECT_FALSE(f.view->tracker().fling().isActive());
}

TEST(ScrollViewTest, HandledTapStopsAtTheFrontChild) {
  fixture f;
  auto* back = new click_child(true);
  auto* front = new click_child(true);
  f.add(0, 0, 100, 50, back);
  f.add(0, 50, 100, 50, front);
  // The point lies over the child behind, yet the front child is asked first and its true ends the
  // search. That answer also comes back as the result of the release.
  EXPECT_TRUE(f.drag({{10, 10}}));
  EXPECT_EQ(front->clicks.size(), 1u);
  EXPECT_TRUE(back->clicks.empty());
}

TEST(ScrollViewTest, ScrollToEasesBackToTheLaidOutPlace) {
  fixture f;
  SkView* c = f.add(0, 0, 100, 1000);
  f.view->setPendingScroll(0, -250);
  f.easeTops(100);
  EXPECT_FLOAT_EQ(c->getTop(), -250);
  EXPECT_FLOAT_EQ(f.view->scrollOffset().fY, -250);
  // A pending scroll is a distance to move, while scrollTo names a place: from an offset of -250,
  // (0, 0) means going 250 back, not staying put.
  ASSERT_TRUE(f.view->scrollTo(0, 0));
  f.easeTops(100);
  EXPECT_FLOAT_EQ(c->getTop(), 0);
  EXPECT_EQ(f.view->getScrollY(), 0);
}

TEST(ScrollViewTest, OnePixelScrollsMoveTheContent) {
  const SkPoint moves[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  for (SkPoint m : moves) {
    fixture f;
    SkView* c = f.add(-100, -100, 300, 300);  // covers the view after any one-pixel move
    f.view->setPendingScroll(m.fX, m.fY);
    // One step has to carry the whole pixel in each direction; a step rounded down to a fraction
    // of the way would leave the content still.
    f.view->process();
    EXPECT_EQ(c->getLeft(), -100 + m.fX) << m.fX << "," << m.fY;
    EXPECT_EQ(c->getTop(), -100 + m.fY) << m.fX << "," << m.fY;
    EXPECT_EQ(f.view->scrollOffset(), m);
  }
}

TEST(ScrollViewTest, ScrollRequestsNeedAScrollMode) {
  fixture f;
  f.add(0, 0, 100, 1000);
  f.view->setScrollMode(SkScrollView::kScrollNone);
  EXPECT_FALSE(f.view->scrollTo(0, 100));
  f.view->setPendingScroll(0, 100);
  // setPendingScroll has no result to report a refusal with, so the refusal shows in the pending
  // scroll staying at zero.
  EXPECT_EQ(f.view->pendingScroll().fY, 0);
  // With the default mode this same rectangle asks for a move of -60, so it is the mode that
  // refuses it here.
  EXPECT_FALSE(f.view->scrollToRect(0, 150, 10, 160));
}

// A press measures the children again: content a child's own move took off
// its place since the last measure settles after a tap that moved nothing.
TEST(ScrollViewTest, PressMeasuresChildrenMovedSinceTheLastScroll) {
  fixture f;
  SkView* c = f.add(0, 0, 100, 300);
  f.view->process();  // measured: the content's top is at the view's
  EXPECT_FALSE(f.view->isScrolling());
  c->setLocation(0, 50);
  f.clock.advance(1000);
  f.drag({{50, 50}});
  std::vector<float> tops = f.easeTops(50);
  // Had the press kept the old measure, the content's top would still count as 0, nothing would
  // ease and the list would be empty.
  ASSERT_FALSE(tops.empty());
  EXPECT_FLOAT_EQ(tops.back(), 0);
}

// The rectangle is in the view's coordinates, and moves is the answer expected from scrollToRect.
// The offset is compared only when moves is true, so refused cases leave it empty.
struct reveal_case {
  const char* name;
  SkRect rect;
  bool moves;
  SkPoint offset;
};

class RevealTest : public ::testing::TestWithParam<reveal_case> {};

TEST_P(RevealTest, OffsetBringsTheRectangleIntoView) {
  const reveal_case& c = GetParam();
  fixture f;
  // No step is run afterwards, so the pending scroll is read whole, before any easing has used up
  // part of it.
  ASSERT_EQ(f.view->scrollToRect(c.rect.fLeft, c.rect.fTop, c.rect.fRight, c.rect.fBottom), c.moves);
  if (c.moves) {
    EXPECT_EQ(f.view->pendingScroll().fX, c.offset.fX);
    EXPECT_EQ(f.view->pendingScroll().fY, c.offset.fY);
  }
}

// The view is 100 x 100. A rectangle past the far edge moves by the excess, as 160 - 100 gives -60
// for "below"; one before the near edge moves by its distance, as -30 gives 30. A rectangle larger
// than the view on either side is refused, since no move could show it whole.
const reveal_case reveal_cases[] = {
    {"already_visible", {10, 10, 50, 50}, false, {}},
    // Touching every edge of the view is still inside it.
    {"the_whole_view", {0, 0, 100, 100}, false, {}},
    {"taller_than_the_view", {0, 150, 10, 260}, false, {}},
    {"below", {0, 150, 10, 160}, true, {0, -60}},
    {"above_and_left", {-30, -20, -10, 0}, true, {30, 20}},
    {"right", {95, 10, 120, 20}, true, {-20, 0}},
    // A side equal to the view's still fits; one pixel more does not.
    {"as_wide_as_the_view", {0, 150, 100, 160}, true, {0, -60}},
    {"as_tall_as_the_view", {0, 150, 10, 250}, true, {0, -150}},
    {"one_wider_than_the_view", {0, 150, 101, 160}, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Rects, RevealTest, ::testing::ValuesIn(reveal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct dock_case {
  const char* name;
  uint8_t dock;
  SkPoint placed;  // the top-left corner of the 40 x 20 content when settled
};

class DockTest : public ::testing::TestWithParam<dock_case> {};

TEST_P(DockTest, SmallContentSettlesAtItsSide) {
  const dock_case& c = GetParam();
  fixture f;
  SkView* child = f.add(30, 40, 40, 20);
  f.view->setDockContent(c.dock);
  f.easeTops(100);
  EXPECT_FLOAT_EQ(child->getLeft(), c.placed.fX);
  EXPECT_FLOAT_EQ(child->getTop(), c.placed.fY);
  // A further step must find nothing to correct, or the view would keep easing around its docked
  // place.
  f.view->process();
  EXPECT_FALSE(f.view->isScrolling());
}

// The far places follow from the content's size: 100 - 40 = 60 at the right and 100 - 20 = 80 at
// the bottom. A dock that names no side along an axis leaves that axis alone, so "top" keeps the
// left at 30.
const dock_case dock_cases[] = {
    {"none_stays", SkScrollView::kDockNone, {30, 40}},
    {"left_top", SkScrollView::kDockLeftTop, {0, 0}},
    {"top", SkScrollView::kDockTop, {30, 0}},
    {"right_top", SkScrollView::kDockRightTop, {60, 0}},
    {"right", SkScrollView::kDockRight, {60, 40}},
    {"right_bottom", SkScrollView::kDockRightBottom, {60, 80}},
    {"bottom", SkScrollView::kDockBottom, {30, 80}},
    {"left_bottom", SkScrollView::kDockLeftBottom, {0, 80}},
    {"left", SkScrollView::kDockLeft, {0, 40}},
};

INSTANTIATE_TEST_SUITE_P(Docks, DockTest, ::testing::ValuesIn(dock_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollViewTest, DockingAlongABlockedAxisEnds) {
  fixture f;
  f.view->setScrollMode(SkScrollView::kScrollVert);
  SkView* child = f.add(30, 40, 40, 20);
  f.view->setDockContent(SkScrollView::kDockRightBottom);
  std::vector<float> tops = f.easeTops(100);
  // Docking right would need 30 px across, which this mode does not allow. If that part still
  // counted as left to do, the view would go on scrolling and the list would fill all 100 steps.
  EXPECT_LT(tops.size(), 100u);
  EXPECT_FLOAT_EQ(child->getLeft(), 30);
  EXPECT_FLOAT_EQ(child->getTop(), 80);
  // Unlike a drag, a correction along the blocked axis is not recorded in the offset either.
  EXPECT_FLOAT_EQ(f.view->scrollOffset().fX, 0);
}

TEST(ScrollViewTest, NoScrollModeNeverEases) {
  fixture f;
  f.view->setScrollMode(SkScrollView::kScrollNone);
  SkView* child = f.add(0, 100, 100, 300);
  f.view->process();
  EXPECT_FALSE(f.view->isScrolling());
  EXPECT_EQ(child->getTop(), 100);
  EXPECT_EQ(f.view->scrollOffset().fY, 0);
}

TEST(ScrollViewTest, ChildrenWithoutSizeGiveNoCorrection) {
  fixture f;
  f.add(500, -700, 0, 0);
  // One side of zero is enough to leave a child out: this one is 30 high but has no width.
  f.add(10, 10, 0, 30);
  f.view->setDockContent(SkScrollView::kDockBottom);
  f.view->process();
  EXPECT_FALSE(f.view->isScrolling());
  SkPoint o;
  EXPECT_FALSE(f.view->dockOffset(&o));
}

struct layout_case {
  const char* name;
  float width, height;
  float top;  // of the child after the layout
};

class ScrollLayoutTest : public ::testing::TestWithParam<layout_case> {};

// The layout places the child at the top, then the scroll offset moves it;
// a view without area lays nothing out and keeps the child where it was.
TEST_P(ScrollLayoutTest, LayoutAppliesTheOffsetWhereItPlacedChildren) {
  const layout_case& c = GetParam();
  fixture f;
  f.view->setSize(c.width, c.height);
  // A top of 5 tells the outcomes apart: -30 means the layout put the child at 0 and the offset
  // was added, -25 would mean the offset was added to the old place, and 5 means nothing ran.
  SkView* child = f.add(0, 5, 1, 50);
  f.view->setScrollY(-30);
  sk_sp<SkStackViewLayout> layout(new SkStackViewLayout);
  layout->setOrient(SkStackViewLayout::kVertical);
  // Writing the offset moved nothing; it is the layout requested by true that applies it.
  f.view->setLayout(layout.get(), true);
  EXPECT_EQ(child->getTop(), c.top);
}

const layout_case layout_cases[] = {
    {"one_pixel_wide", 1, 100, -30},
    {"one_pixel_high", 100, 1, -30},
    {"no_width", 0, 100, 5},
    {"no_height", 100, 0, 5},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ScrollLayoutTest, ::testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollViewTest, OffsetWrittenShowsAtTheNextLayout) {
  fixture f;
  f.view->setScrollX(50);
  EXPECT_EQ(f.view->getScrollX(), 50);
  EXPECT_EQ(f.view->scrollOffset().fX, 50);
}

}  // namespace
