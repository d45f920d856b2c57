// The stack layout's arithmetic: positions and sizes of the visible
// children for margins, spacer, orientation, packing, alignment and
// stretching, and when layouts run (size changes, adding, suspension).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/sk_stack_layout.h"

namespace {

struct child_spec {
  float w, h;
  uint8_t extraFlags;  // stretch bits; kVisible is always set unless hidden
  bool hidden;
};

struct placed {
  float x, y, w, h;
};

// Expected holds one entry for each child, hidden ones included, in the order the children are
// added. Margin gives the space kept free at the left, top, right and bottom.
struct layout_case {
  const char* name;
  float parentW, parentH;
  SkRect margin;
  float spacer;
  SkStackViewLayout::Orient orient;
  SkStackViewLayout::Pack pack, align;
  std::vector<child_spec> children;  // first to last
  std::vector<placed> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const layout_case& c, std::ostream* os) { *os << c.name; }

using SL = SkStackViewLayout;
constexpr uint8_t H = SkView::kStretchHorz, V = SkView::kStretchVert;

class StackLayoutTest : public ::testing::TestWithParam<layout_case> {};

TEST_P(StackLayoutTest, PlacesVisibleChildren) {
  const layout_case& c = GetParam();
  sk_sp<SkView> parent(new SkView(SkView::kVisible));
  sk_sp<SL> layout(new SL());
  layout->setMargin(c.margin);
  layout->setSpacer(c.spacer);
  layout->setOrient(c.orient);
  layout->setPack(c.pack);
  layout->setAlign(c.align);
  std::vector<SkView*> kids;
  for (const child_spec& s : c.children) {
    auto* v = new SkView(uint8_t((s.hidden ? 0 : SkView::kVisible) | s.extraFlags));
    v->setSize(s.w, s.h);
    // No visible child is expected at (-1, -1), so a child still there afterwards was not touched
    // by the layout.
    v->setLocation(-1, -1);
    parent->addChildFront(v);
    // The parent keeps the child alive from here on; the pointers in kids are borrowed and rely on
    // the parent outliving the checks.
    v->unref();
    kids.push_back(v);
  }
  // Attached without a run, so that the size change below lays out with every child already in
  // place.
  parent->setLayout(layout.get(), false);
  parent->setSize(c.parentW, c.parentH);
  ASSERT_EQ(kids.size(), c.expected.size());
  for (size_t i = 0; i < kids.size(); ++i) {
    EXPECT_FLOAT_EQ(kids[i]->getLeft(), c.expected[i].x) << "child " << i;
    EXPECT_FLOAT_EQ(kids[i]->getTop(), c.expected[i].y) << "child " << i;
    EXPECT_FLOAT_EQ(kids[i]->getWidth(), c.expected[i].w) << "child " << i;
    EXPECT_FLOAT_EQ(kids[i]->getHeight(), c.expected[i].h) << "child " << i;
  }
}

const SkRect none{};

// In the first case the margins leave 80, the children and spacer take 20 + 5 + 30 = 55, and half
// of the free 25 puts the first child at 10 + 12.5 = 22.5. A stretching child's own length is not
// counted as used: in the full row 30 + 20 and two spacers exceed 50, so its share is 0, not
// negative. Centring does not clamp: a height of 50 in a room of 30 starts at 5 - 10 = -5.
INSTANTIATE_TEST_SUITE_P(
    Cases, StackLayoutTest,
    ::testing::Values(
        layout_case{"PackCenterWithMarginsAndSpacer", 100, 50, SkRect::MakeLTRB(10, 0, 10, 0), 5, SL::kHorizontal,
                    SL::kCenter, SL::kStart, {{20, 10, 0, false}, {30, 10, 0, false}},
                    {{22.5f, 0, 20, 10}, {47.5f, 0, 30, 10}}},
        layout_case{"TwoStretchingShareTheFreeLength", 100, 50, none, 0, SL::kHorizontal, SL::kStart, SL::kStart,
                    {{0, 10, H, false}, {0, 10, H, false}, {20, 10, 0, false}},
                    {{0, 0, 40, 10}, {40, 0, 40, 10}, {80, 0, 20, 10}}},
        layout_case{"FullRowLeavesStretchingAtZero", 50, 50, none, 10, SL::kHorizontal, SL::kStart, SL::kStart,
                    {{30, 10, 0, false}, {15, 10, H, false}, {20, 10, 0, false}},
                    {{0, 0, 30, 10}, {40, 0, 0, 10}, {50, 0, 20, 10}}},
        layout_case{"AlignCenterOverhangsBothMargins", 50, 40, SkRect::MakeLTRB(0, 5, 0, 5), 0, SL::kHorizontal,
                    SL::kStart, SL::kCenter, {{10, 50, 0, false}}, {{0, -5, 10, 50}}},
        layout_case{"HiddenChildKeepsItsPlace", 100, 100, none, 0, SL::kVertical, SL::kStart, SL::kStart,
                    {{10, 10, 0, false}, {10, 10, 0, true}, {10, 10, 0, false}},
                    {{0, 0, 10, 10}, {-1, -1, 10, 10}, {0, 10, 10, 10}}},
        layout_case{"VerticalAlignStretchAndEnd", 60, 100, SkRect::MakeLTRB(4, 0, 6, 0), 2, SL::kVertical,
                    SL::kEnd, SL::kStretch, {{10, 20, 0, false}, {10, 30, 0, false}},
                    {{4, 48, 50, 20}, {4, 70, 50, 30}}},
        layout_case{"StretchHorzInVerticalStackLeavesWidth", 60, 100, none, 0, SL::kVertical, SL::kStart,
                    SL::kStart, {{10, 20, H, false}}, {{0, 0, 10, 20}}},
        // Packing ignores the stretching children's share, so the row runs
        // past its end by half the free length.
        layout_case{"PackCenterWithStretchOverflows", 100, 20, none, 0, SL::kHorizontal, SL::kCenter, SL::kStart,
                    {{20, 10, 0, false}, {0, 10, H, false}}, {{40, 0, 20, 10}, {60, 0, 80, 10}}},
        layout_case{"StretchVertInVerticalStack", 10, 100, none, 10, SL::kVertical, SL::kStart, SL::kStart,
                    {{10, 0, V, false}, {10, 30, 0, false}}, {{0, 0, 10, 60}, {0, 70, 10, 30}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutRunsTest, ZeroSizedParentLaysOutNothing) {
  sk_sp<SkView> parent(new SkView(SkView::kVisible));
  sk_sp<SL> layout(new SL());
  auto* child = new SkView(SkView::kVisible | H);
  parent->addChildFront(child);
  child->unref();
  parent->setLayout(layout.get(), true);
  // One side of zero is enough to stop the layout: the parent is already 100 wide, yet the child
  // gets its width only once there is a height too.
  parent->setSize(100, 0);
  EXPECT_EQ(child->getWidth(), 0);
  parent->setHeight(10);
  EXPECT_EQ(child->getWidth(), 100);
}

// A child whose resize makes a sibling stretch, as a script's onResize may.
class stretching_sibling : public SkView {
 public:
  stretching_sibling() : SkView(SkView::kVisible) {}
  // Runs in the middle of the parent's layout pass when that pass resizes this child. The flag is
  // added to the sibling's others, so it stays visible.
  void sizeChanged() override {
    SkView::sizeChanged();
    if (sibling_) sibling_->setFlags(uint8_t(sibling_->getFlags() | V));
  }
  // Borrowed, not owned; null turns the effect off.
  SkView* sibling_ = nullptr;
};

// The shares are counted before any child is placed: a child that became
// stretching during the pass, when none was counted, gets no length (never
// a free length divided by zero), and its share at the next layout.
TEST(LayoutRunsTest, ChildStretchingSinceTheCountWaitsForTheNextLayout) {
  sk_sp<SkView> parent(new SkView(SkView::kVisible));
  sk_sp<SL> layout(new SL());
  layout->setOrient(SL::kVertical);
  // Stretching across is what triggers the case: the pass widens the first child from 10 to 50,
  // and that resize sets the flag on the sibling before the sibling is placed.
  layout->setAlign(SL::kStretch);
  auto* later = new SkView(SkView::kVisible);
  later->setSize(10, 10);
  auto* first = new stretching_sibling;
  first->setSize(10, 10);
  first->sibling_ = later;
  parent->addChildFront(first);
  parent->addChildFront(later);
  first->unref();
  later->unref();
  parent->setLayout(layout.get(), false);
  parent->setSize(50, 100);
  EXPECT_EQ(later->getFlags() & V, V);
  EXPECT_EQ(later->getHeight(), 0);
  // With the link cut, no flag changes during the second pass. The sibling is now counted from the
  // start and takes what the first child leaves, 80 - 10 = 70.
  first->sibling_ = nullptr;
  parent->setSize(50, 80);
  EXPECT_EQ(later->getTop(), 10);
  EXPECT_EQ(later->getHeight(), 70);
}

TEST(LayoutRunsTest, SuspendedSubtreeLaysOutOnceOnResume) {
  sk_sp<SkView> parent(new SkView(SkView::kVisible));
  sk_sp<SL> layout(new SL());
  layout->setOrient(SL::kVertical);
  parent->setSize(50, 500);
  parent->setLayout(layout.get(), true);
  parent->suspendLayout();
  std::vector<SkView*> kids;
  for (int i = 0; i < 10; ++i) {
    auto* v = new SkView(SkView::kVisible);
    v->setSize(10, 10);
    v->setLocation(-3, -3);
    parent->addChildFront(v);
    // The suspension marks the views that were below the parent when it was called; a child added
    // later is not marked itself, and only the parent's own layout is held back.
    EXPECT_TRUE(v->isLayoutSuspended() == false);
    v->unref();
    kids.push_back(v);
  }
  for (SkView* v : kids) EXPECT_EQ(v->getTop(), -3);
  // The one run asked for by true places all ten children at once, each 10 below the one before.
  parent->resumeLayout(true);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kids[size_t(i)]->getTop(), 10.0f * i);
}

// Suspending reaches every view below, not only the children: a
// grandchild's layout waits too, until the resume reaches it.
TEST(LayoutRunsTest, SuspendingReachesTheWholeSubtree) {
  sk_sp<SkView> parent(new SkView(SkView::kVisible));
  auto* child = new SkView(SkView::kVisible);
  parent->addChildFront(child);
  child->unref();
  sk_sp<SL> layout(new SL());
  child->setLayout(layout.get(), false);
  auto* grandchild = new SkView(SkView::kVisible | H);
  child->addChildFront(grandchild);
  grandchild->unref();
  parent->suspendLayout();
  EXPECT_TRUE(child->isLayoutSuspended());
  child->setSize(40, 10);
  EXPECT_EQ(grandchild->getWidth(), 0);
  // Passing false lifts the suspension without a layout, so the next size change has to bring it
  // about; the width goes from 40 to 50 to be such a change.
  parent->resumeLayout(false);
  EXPECT_FALSE(child->isLayoutSuspended());
  child->setSize(50, 10);
  EXPECT_EQ(grandchild->getWidth(), 50);
}

TEST(LayoutRunsTest, ReplacingAndRemovingTheLayoutKeepsOneEntry) {
  sk_sp<SkView> v(new SkView(SkView::kVisible));
  sk_sp<SL> a(new SL()), b(new SL());
  v->setLayout(a.get(), false);
  // One reference is the test's own sk_sp, the other the view's. Replacing or removing the layout
  // must give the view's back, which brings the count down to 1 again.
  EXPECT_EQ(a->getRefCnt(), 2);
  v->setLayout(b.get(), false);
  EXPECT_EQ(v->getLayout(), b.get());
  EXPECT_EQ(a->getRefCnt(), 1);
  v->setLayout(nullptr, false);
  EXPECT_EQ(v->getLayout(), nullptr);
  EXPECT_EQ(b->getRefCnt(), 1);
}

}  // namespace
