// The script class ScrollView as scripts see it: defaults, its own
// properties and their messages, requested scrolls, and the events its
// children hear ("onParentScroll" on every move, the "click" of a tap)
// with pointer events pushed through the window and the steps run by hand.
#include <gtest/gtest.h>

#include <functional>

#include "core/codepage.h"
#include "tests/views/view_app.h"
#include "views/sk_scroll_view.h"

namespace qv_views_test {
namespace {

struct script_case {
  const char* name;
  const char* code;
  const char* expected;
};

void PrintTo(const script_case& c, std::ostream* os) { *os << c.name; }

// Each case runs in a fresh application whose window "w" holds the scroll
// view "s" (100 x 100 at (10, 20)); "a" is a loose view.
constexpr char16_t kPrelude[] =
    u"var Q = Quorvin; var w = new Q.Window(\"root\"); var s = new Q.ScrollView(\"s\"); var a = new Q.View(\"a\");"
    u"w.add(s); s.left = 10; s.top = 20; s.width = 100; s.height = 100;"
    u"function err(f) { try { f(); return \"no error\"; } catch (e) { return e.message; } }";

class ScrollViewScriptTest : public ::testing::TestWithParam<script_case> {};

TEST_P(ScrollViewScriptTest, Behaves) {
  view_app app;
  ASSERT_EQ(app.run(kPrelude), "");
  EXPECT_EQ(app.run(tool::wide_of(GetParam().code).c_str()), GetParam().expected);
}

const script_case kCases[] = {
    {"defaults",
     "var n = new Q.ScrollView(\"n\"); = [n.visible, n.focusable, n.doubleBuffer, n.opaque, n.clipToBounds, "
     "n.scrollMode, n.scrollX, n.scrollY, n.isScrolling, n.dockContent, n.name, n.width, n.isValid()];",
     "true,true,true,false,true,both,0,0,false,undefined,n,0,true"},
    {"plain_view_is_not_focusable", "= a.focusable;", "false"},
    {"scroll_modes", "s.scrollMode = #none; = s.scrollMode; s.scrollMode = #horz; = s.scrollMode; "
                     "s.scrollMode = #vert; = s.scrollMode;",
     "nonehorzvert"},
    {"scroll_mode_refusals",
     "= err(function() { s.scrollMode = #sideways; }) + \"|\" + err(function() { s.scrollMode = 2; }) + \"|\" + "
     "s.scrollMode;",
     "Unknown style!|Symbol required!|both"},
    {"dock_symbols",
     "var out = []; for (var d in [#left-top, #top, #right-top, #right, #right-bottom, #bottom, #left-bottom, #left]) "
     "{ s.dockContent = d; out.push(s.dockContent); } s.dockContent = undefined; out.push(s.dockContent); = out;",
     "left-top,top,right-top,right,right-bottom,bottom,left-bottom,left,undefined"},
    {"dock_refusals",
     "s.dockContent = #bottom; = err(function() { s.dockContent = #middle; }) + \"|\" + "
     "err(function() { s.dockContent = \"top\"; }) + \"|\" + err(function() { s.dockContent = 3; }) + \"|\" + "
     "s.dockContent;",
     "Unknown style!|Symbol or undefined required!|Symbol or undefined required!|bottom"},
    {"offset_written_reads_back_without_moving",
     "var c = new Q.View(\"c\"); c.width = 50; c.height = 500; s.add(c); s.scrollY = 40; = [s.scrollY, c.top];",
     "40,0"},
    {"offset_shows_at_the_next_layout",
     "var c = new Q.View(\"c\"); c.height = 500; c.stretch = #horz; s.add(c); s.layout = new Q.StackLayout(); "
     "s.scrollX = 50; s.scrollY = -30; s.performLayout(); = [c.left, c.top];",
     "50,-30"},
    {"scroll_to_point", "= [s.scrollTo(0, 40), s.scrollMode = #none, s.scrollTo(0, 40)];", "true,none,false"},
    {"scroll_to_rect_bottom_counts_as_zero",
     "= [s.scrollTo(0, -50, 10), s.scrollTo(0, 10, 10, 20), s.scrollTo(0, -300, 10, 10)];", "true,false,false"},
    {"scroll_by_answers_this", "= s.scrollBy(0, -20) === s;", "true"},
    {"scroll_argument_refusals",
     "= err(function() { s.scrollTo(1); }) + \"|\" + err(function() { s.scrollBy(1, \"x\"); });",
     "parameter 1, expecting integer|parameter 1, expecting integer"},
    {"members_it_lacks",
     "= [typeof s.find, typeof s.detach, typeof s.subclass, typeof s.suspendDrawing, typeof s.childrenCount];",
     "undefined,undefined,undefined,undefined,undefined"},
    {"children_by_index_name_and_iteration",
     "var b = new Q.View(\"b\"); s.add(a); s.add(b); var names = []; for (var v in s) names.push(v.name); "
     "= [s[0].name, s[\"a\"].name, names, a.parent === s];",
     "b,a,b,a,true"},
    {"view_members_shared",
     "s.stretch = #vert; = [s.stretch, err(function() { s.stretch = #x; }), s.setFocus(), s.hasFocus()];",
     "vert,Unknown stretch,true,true"},
    {"scroll_methods_refuse_a_plain_view",
     "= err(function() { s.scrollBy.call(a, 1, 1); });", "Object already destroyed"},
};

INSTANTIATE_TEST_SUITE_P(Members, ScrollViewScriptTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// scrollTo with a rectangle asks for the least move that shows it, each
// edge read from its own argument: a rectangle past the right or the
// bottom edge moves by that edge, one before the left or the top by that.
TEST(ScrollViewScrollTo, RectangleEdgesComeFromTheirOwnArguments) {
  struct row {
    const char16_t* call;
    SkPoint pending;
  };
  const row rows[] = {
      {u"s.scrollTo(150, 0, 160, 10)", {-60, 0}},
      {u"s.scrollTo(0, 150, 10, 170)", {0, -70}},
      {u"s.scrollTo(-30, 0, -20, 10)", {30, 0}},
      {u"s.scrollTo(0, -40, 10, -20)", {0, 40}},
  };
  for (const row& r : rows) {
    view_app app;
    ASSERT_EQ(app.run(kPrelude), "");
    EXPECT_EQ(app.run(std::u16string(u"= ") + r.call + u";"), "true");
    auto* s = static_cast<SkScrollView*>(app.root()->firstChild());
    EXPECT_EQ(s->pendingScroll(), r.pending) << tool::utf8_of(r.call);
  }
}

// A scroll view with a tall child "c" (100 x 400) whose handlers log.
class ScrollViewEventTest : public ::testing::Test {
 protected:
  ScrollViewEventTest() {
    EXPECT_EQ(app.run(kPrelude), "");
    EXPECT_EQ(app.run(u"var c = new Q.View(\"c\"); c.width = 100; c.height = 400; s.add(c);"
                      u"function log(t) { = t + \";\"; }"
                      u"c.onParentScroll = function(child, view) { log(\"scroll \" + (this === s) + \" \" + "
                      u"(child === c) + \" \" + (view === s) + \" \" + child.top); };"
                      u"s.onPointerReleased = function(v, x, y) { log(\"released \" + x + \",\" + y); };"),
              "");
    w = app.root();
  }
  std::string out(const std::function<void()>& act) { return app.printedDuring(act); }
  // Two moves of 20 px, 10 ms apart, and the release: a fling upwards at
  // the full speed, the content 40 px up.
  void flingUp() {
    w->dispatchPointer(50, 100, 0);
    app.clock.time += 10;
    w->dispatchPointer(50, 80, 1);
    app.clock.time += 10;
    w->dispatchPointer(50, 60, 1);
    w->dispatchPointer(50, 60, 2);
  }
  view_app app;
  SkWindow* w = nullptr;
};

TEST_F(ScrollViewEventTest, DragMovesChildrenAndTellsThem) {
  EXPECT_EQ(out([&] {
              w->dispatchPointer(50, 100, 0);
              w->dispatchPointer(50, 98, 1);  // 2 px: dropped
              w->dispatchPointer(50, 80, 1);
            }),
            "scroll true true true -18;");
  EXPECT_EQ(app.run(u"= [c.top, s.scrollY];"), "-18,-18");
}

TEST_F(ScrollViewEventTest, TapWithoutMoveFallsThroughToTheScrollView) {
  EXPECT_EQ(out([&] {
              w->dispatchPointer(50, 100, 0);
              w->dispatchPointer(50, 100, 2);
            }),
            "released 40,80;");
}

TEST_F(ScrollViewEventTest, RequestedScrollEasesAndEnds) {
  app.run(u"c.onParentScroll = undefined; s.scrollBy(0, -100);");
  std::string tops;
  for (int i = 0; i < 40; ++i) {
    w->process();
    tops += app.run(u"= s.isScrolling ? c.top + \" \" : \"\";");
  }
  EXPECT_EQ(tops, "-20 -40 -55 -66 -75 -83 -89 -94 -97 -100 ");
  EXPECT_EQ(app.run(u"= [c.top, s.scrollY, s.isScrolling];"), "-100,-100,false");
}

TEST_F(ScrollViewEventTest, PressDuringFlingStopsItAndNotifiesEveryChild) {
  flingUp();
  app.run(u"s.onPointerPressed = function(v, x, y) { log(\"pressed\"); return true; };");
  EXPECT_EQ(out([&] { w->dispatchPointer(50, 60, 0); }), "scroll true true true -40;");
}

// The fling goes by the clock, not by the steps: after a handler that took
// a second the next step lands a second further along the fling, where the
// content (400 high in a view of 100) has passed its end, so the fling
// stops there and the content eases back to show its bottom.
TEST_F(ScrollViewEventTest, AFlingFollowsTheClockThroughASlowHandler) {
  flingUp();
  ASSERT_EQ(app.run(u"c.onParentScroll = function(child, view) { log(child.top); System.sleep(1000); };"), "");
  app.clock.time += 20;
  EXPECT_EQ(out([&] { w->process(); }), "-70;");  // 60 px along at 20 ms, the first 30 not scrolled
  app.clock.time += 20;
  EXPECT_EQ(out([&] { w->process(); }), "-1010;");  // 1000 px along at 1.04 s
  auto* s = static_cast<SkScrollView*>(w->firstChild());
  EXPECT_FALSE(s->tracker().fling().isActive());
  for (int i = 0; i < 100 && app.run(u"= s.isScrolling;") == "true"; ++i) out([&] { w->process(); });
  EXPECT_EQ(app.run(u"= [c.top, s.isScrolling];"), "-300,false");
}

}  // namespace
}  // namespace qv_views_test
