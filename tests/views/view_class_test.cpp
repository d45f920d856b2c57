// The script classes View, StackLayout and Window as scripts see them:
// defaults, conversions, messages, ownership through add and detach, items
// and iteration, and the multiple results of the bounds queries.
#include <gtest/gtest.h>

#include "core/codepage.h"
#include "host/base/flags.h"
#include "tests/case_name.h"
#include "tests/views/view_app.h"
#include "views/sk_view.h"
#include "views/ui_classes.h"
#include "views/view_counters.h"

namespace qv_views_test {
namespace {

// One script and the exact text it must print. Output comes from statements that begin with "=",
// an array prints its elements joined by commas, and nothing is put between one "=" and the next.
// So "= a.stretch;" run for #both and then for #vert is expected as "bothvert", and an array of
// four undefined values followed by one of two reads
// "undefined,undefined,undefined,undefinedundefined,undefined".
struct script_case {
  const char* code;
  // Compared as a whole, so stray output fails the case too. An error the script does not catch
  // shows up here as "!" and its message, because view_app::run rewrites it that way.
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// script_case. With it a failing case is shown as its script text instead of as raw bytes.
void PrintTo(const script_case& c, std::ostream* os) { *os << c.code; }

// Each case runs in a fresh application whose window "w" (240 x 320) and
// views "a", "b" (unattached, named) already exist.
class ViewScriptTest : public ::testing::TestWithParam<script_case> {};

// Run by itself before the code of a test, which then uses its globals; the session keeps them
// from one execute to the next. The function err turns a thrown error into its message, so one
// case can check several errors in a row and still print. Nothing here begins with "=", so the
// prelude prints nothing. The window it makes is the application's root window, which is why a
// later "new Q.Window" in a case is refused.
constexpr char16_t kPrelude[] =
    u"var Q = Quorvin; var w = new Q.Window(\"root\"); var a = new Q.View(\"a\"); var b = new Q.View(\"b\");"
    u"function err(f) { try { f(); return \"no error\"; } catch (e) { return e.message; } }";

TEST_P(ViewScriptTest, Behaves) {
  view_app app;
  // An empty result also means that no error escaped, since run would return "!" and the message.
  // The assertion ends the test here because the case's code is meaningless without w, a, b and
  // err.
  ASSERT_EQ(app.run(kPrelude), "");
  std::string code = GetParam().code;
  // The case text is narrow and run takes UTF-16, hence the conversion. The comparison is by
  // content, as run returns a std::string.
  EXPECT_EQ(app.run(tool::wide_of(code).c_str()), GetParam().expected);
}

// Index 0 is the child added last unless #front is given: after w.add(a); w.add(b) the names read
// "b,a", with b added #front "a,b". Bounds are the union of the children's rectangles as left,
// top, right, bottom: b covers 5,6 to 15,10 and c covers 20,2 to 25,7, giving 5,2,25,10 and a size
// of 20,8. A lone child of height 0 gives undefined in all four places, just like no children. A
// view that gets a parent through add and is then detached or removed has its script object made
// invalid.
INSTANTIATE_TEST_SUITE_P(
    Members, ViewScriptTest,
    ::testing::Values(
        script_case{"= [a.visible, a.doubleBuffer, a.clipToBounds, a.opaque, a.focusable, a.enabled, a.width, "
                    "a.height, a.left, a.top, a.stretch, a.childrenCount, a.name];",
                    "true,true,true,false,false,false,0,0,0,0,none,0,a"},
        script_case{"a.width = 10.5; = a.width; a.width = -5; = a.width; a.height = \"7\"; = a.height;", "000"},
        script_case{"a.width = 30; a.left = 7; = [a.width, a.left];", "30,7"},
        script_case{"a.stretch = #both; = a.stretch; a.stretch = #vert; = a.stretch;", "bothvert"},
        script_case{"= err(function() { a.stretch = #diagonal; }) + \"|\" + err(function() { a.stretch = 1; });",
                    "Unknown stretch|Symbol expected"},
        script_case{"a.name = 5; = \"[\" + a.name + \"]\";", "[]"},
        script_case{"w.add(a); w.add(b); = [w[0].name, w[1].name, w.childrenCount];", "b,a,2"},
        script_case{"w.add(a); w.add(b, #front); = [w[0].name, w[1].name];", "a,b"},
        script_case{"w.add(a); = err(function() { w.add(a); }) + \"|\" + err(function() { w.add(a, #side); });",
                    "Already owned|Wrong pos symbol!"},
        script_case{"= err(function() { a.add(a); }) + \"|\" + err(function() { a.add(b); b.add(a); });",
                    "A view cannot be added to itself or to a view inside it|"
                    "A view cannot be added to itself or to a view inside it"},
        script_case{"= err(function() { w.add(5); }) + \"|\" + err(function() { w.add(w); });",
                    "Instance of View/ScrollView/TextView required!|Instance of View/ScrollView/TextView required!"},
        script_case{"w.add(a); a.detach(); = [a.isValid(), err(function() { return a.width; })];",
                    "false,Object already destroyed"},
        script_case{"w.add(a); w.removeAll(); = [a.isValid(), w.childrenCount, b.isValid()];",
                    "false,0,true"},
        script_case{"= [err(function() { Q.View.invalidate.call(new Path()); }), "
                    "err(function() { Q.View.removeAll.call(new Matrix()); }), "
                    "err(function() { Q.View.add.call(new Q.StackLayout(), a); })];",
                    "Object already destroyed,Object already destroyed,Object already destroyed"},
        script_case{"var wrapper = {native: b}; w.add(wrapper); = [w.find(\"b\") === wrapper, w[\"b\"] === b, "
                    "w[0] === wrapper, b.parent === w];",
                    "true,true,true,true"},
        script_case{"var wr = {native: a}; w.add(a); = err(function() { w.add(wr); }) + \"|\" + "
                    "err(function() { w.add({native: a}); });",
                    "Already owned|Internal error, script object already set"},
        script_case{"w.add(a); = [w.find(\"zz\"), err(function() { return w[5]; }), err(function() { return w[\"q\"]; "
                    "})];",
                    "null,Child with the name/index is not found,Child with the name/index is not found"},
        script_case{"w.add(a); w.add(b); = [w[1].name, err(function() { return w[2]; }), err(function() { return "
                    "w[-1]; })];",
                    "a,Child with the name/index is not found,Child with the name/index is not found"},
        script_case{"w.add(a); var names = []; for (var v in w) names.push(v.name); = [w[0].name, names, "
                    "err(function() { return w[1]; })];",
                    "a,a,Child with the name/index is not found"},
        script_case{"var l, t, r, bt; (l, t, r, bt) = a.getChildrenBounds(); = [l, t, r, bt]; var cw, ch; (cw, ch) = "
                    "a.getChildrenSize(); = [cw, ch];",
                    "undefined,undefined,undefined,undefinedundefined,undefined"},
        script_case{"a.add(b); b.width = 10; b.height = 0; var l, t, r, bt; (l, t, r, bt) = a.getChildrenBounds(); = "
                    "[l, t, r, bt];",
                    "undefined,undefined,undefined,undefined"},
        script_case{"var c = new Q.View(\"c\"); a.add(b); a.add(c); b.left = 5; b.top = 6; b.width = 10; b.height = "
                    "4; c.left = 20; c.top = 2; c.width = 5; c.height = 5; var l, t, r, bt; (l, t, r, bt) = "
                    "a.getChildrenBounds(); = [l, t, r, bt]; var cw, ch; (cw, ch) = a.getChildrenSize(); = [cw, ch];",
                    "5,2,25,1020,8"},
        // A query without children answers no value in every place, also
        // right after one that answered numbers.
        script_case{"a.add(b); b.left = 1; b.top = 2; b.width = 3; b.height = 4; var l, t, r, bt, cw, ch; (l, t, r, "
                    "bt) = a.getChildrenBounds(); (l, t, r, bt) = w.getChildrenBounds(); = [l, t, r, bt]; (cw, ch) = "
                    "a.getChildrenSize(); (cw, ch) = w.getChildrenSize(); = [cw, ch];",
                    "undefined,undefined,undefined,undefinedundefined,undefined"},
        script_case{"w.add(a); w.add(b); var names = []; for (var v in w) names.push(v.name); = names;",
                    "b,a"},
        // The bounds answer exactly four values, with children or without.
        script_case{"a.add(b); b.left = 1; b.top = 2; b.width = 3; b.height = 4; = [(1, 2, 4, 6) === "
                    "a.getChildrenBounds(), (undefined, undefined, undefined, undefined) === w.getChildrenBounds(), "
                    "(1, 2, 4, 6, undefined) === a.getChildrenBounds(), (undefined, undefined, undefined, undefined, "
                    "undefined) === w.getChildrenBounds()];",
                    "true,true,false,false"},
        script_case{"= [a.setFocus(), a.hasFocus()]; w.add(a); a.focusable = true; = [a.setFocus(), a.hasFocus()];",
                    "false,falsetrue,true"},
        script_case{"var s = Q.View.subclass(\"x\", \"sub\"); = [s.name, s.visible, s.doubleBuffer, s instanceof "
                    "Q.View];",
                    "sub,true,false,true"},
        script_case{"= err(function() { a.draw(5); });", "Instance of Canvas required!"},
        script_case{"a.invalidate(0, 0, 10).invalidate(0, 0, 5, 5).performLayout().suspendLayout().resumeLayout()"
                    ".suspendDrawing().resumeDrawing(); = \"chained\";",
                    "chained"}),
    [](const auto& info) { return qvtest::case_name(info.param.code, info.index); });

// The margins are left, top, right, bottom. With 1, 2, 3, 4 and a 10 x 10 view, packing at the
// start puts it at 1,2; packing and aligning at the end puts it at 240 - 10 - 3 = 227 and 320 - 10
// - 4 = 306. Reading a.layout makes a new script object over the same layout each time, so x === y
// is false although a pack set through x is read through y. A vertical stack starts with child 0,
// the one added last: b is at 0 and a follows at b's height, 30.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ViewScriptTest,
    ::testing::Values(
        script_case{"var l = new Q.StackLayout(); = [l.orientation, l.pack, l.align, l.spacer];",
                    "horz,start,start,0"},
        script_case{"var l = new Q.StackLayout(); = err(function() { l.pack = #stretch; }); l.align = #stretch; "
                    "= l.align; l.spacer = 2.5; = l.spacer;",
                    "Unknown packstretch0"},
        script_case{"var l = new Q.StackLayout(); = [err(function() { l.orientation = #up; }), err(function() { "
                    "l.orientation = 1; }), err(function() { l.align = #x; }), err(function() { l.align = 2; })];",
                    "Unknown orientation,Symbol expected,Unknown style!,Symbol required!"},
        script_case{"var l = new Q.StackLayout(); = err(function() { l.setMargin(1, 2, 3); });",
                    "parameter 3, expecting integer"},
        script_case{"= [err(function() { Q.StackLayout.setMargin.call(new Paint(), 1, 2, 3, 4); }), "
                    "err(function() { return Q.StackLayout.pack.call(new Matrix()); })];",
                    "Object already destroyed,Object already destroyed"},
        script_case{"var l = a.layout; = [l instanceof Q.StackLayout, err(function() { return l.pack; })];",
                    "true,Object already destroyed"},
        script_case{"a.layout = new Q.StackLayout(); var x = a.layout; var y = a.layout; x.pack = #end; = [x === y, "
                    "y.pack];",
                    "false,end"},
        script_case{"a.layout = new Q.StackLayout(); a.layout = null; = err(function() { return a.layout.pack; }) + "
                    "\"|\" + err(function() { a.layout = 5; });",
                    "Object already destroyed|Instance of Layout expected!"},
        script_case{"var l = new Q.StackLayout(); l.orientation = #vert; w.layout = l; a.height = 20; b.height = 30; "
                    "w.add(a); w.add(b); = [b.top, a.top];",
                    "0,30"},
        // Each of the four margins on its own side (a 240 x 320 window).
        script_case{"var l = new Q.StackLayout(); l.orientation = #vert; l.setMargin(1, 2, 3, 4); w.layout = l; "
                    "a.width = 10; a.height = 10; w.add(a); var first = [a.left, a.top]; l.pack = #end; "
                    "l.align = #end; w.performLayout(); = first + \"|\" + [a.left, a.top];",
                    "1,2|227,306"}),
    [](const auto& info) { return qvtest::case_name(info.param.code, info.index); });

// Before init, and with nothing assigned, the orientation prints as empty text, so "portrait" in
// the second case comes from the print after init. An array is taken entry by entry until one
// fails: [#portrait, #sideways] reports the error and leaves portrait set, while [1] fails at once
// and leaves the orientation empty. Parameter numbers in the messages count from 0, so "x" as the
// third argument is parameter 2. The swipe directions are checked when the gesture is switched on;
// with false, a direction of 5 passes.
INSTANTIATE_TEST_SUITE_P(
    Window, ViewScriptTest,
    ::testing::Values(
        script_case{"= err(function() { new Q.Window(\"second\"); });", "Window already initialized"},
        script_case{"= w.orientation; w.init(); = w.orientation;", "portrait"},
        script_case{"w.orientation = #landscape-left; = w.orientation; w.orientation = [#portrait, #landscape-right]; "
                    "= w.orientation;",
                    "landscape-leftportrait,landscape-right"},
        script_case{"= err(function() { w.orientation = [#portrait, #sideways]; }); = w.orientation;",
                    "Unknown orientationportrait"},
        script_case{"= [err(function() { w.orientation = [1]; }), err(function() { w.orientation = 3; })]; = "
                    "w.orientation;",
                    "Symbol expected,Symbol or array expected"},
        script_case{"w.gestureSwipe(true, 1, #all).gestureSwipe(true, 1, [#left, #down]).gestureSwipe(true)"
                    ".gestureSwipe(false, 1, 5).gesturePress(true).gesturePress(true, 2, 3, 1.5, \"x\").gestureTap(true, 2)"
                    ".gesturePan(false)"
                    ".gestureRotate(true).gesturePinch(false); = \"ok\";",
                    "ok"},
        // Every count given is checked, the last one too.
        script_case{"= [err(function() { w.gesturePress(true, 1, \"x\"); }), err(function() { w.gesturePress(true, "
                    "\"x\"); }), err(function() { w.gestureTap(true, 1, \"x\"); }), err(function() { "
                    "w.gesturePan(true, 1, \"x\"); }), err(function() { w.gestureSwipe(true, \"x\"); })];",
                    "parameter 2, expecting integer,parameter 1, expecting integer,parameter 2, expecting integer,"
                    "parameter 2, expecting integer,parameter 1, expecting integer"},
        script_case{"= [err(function() { w.gestureSwipe(true, 1, [#all]); }), err(function() { w.gestureSwipe(true, "
                    "1, 5); }), err(function() { w.gestureSwipe(true, 1, [5]); })];",
                    "Unknown direction,Symbol or array expected,Symbol expected"},
        script_case{"var n = 0; w.onStart = function(v) { n += 1; }; w.init(); = [n, w.childrenCount, w.name];",
                    "1,0,root"}),
    [](const auto& info) { return qvtest::case_name(info.param.code, info.index); });

// A view made outside the scripts gets its script object when a script
// first reaches it; that object holds a reference of its own, beside the
// parent's.
TEST(NativeViewTest, TheScriptObjectOfANativeViewHoldsItsOwnReference) {
  view_app app;
  ASSERT_EQ(app.run(kPrelude), "");
  // The new view starts with one reference, held by this test.
  auto* v = new SkView(SkView::kVisible);
  v->setName(u"native");
  app.root()->addChildFront(v);
  // Adding the view gave the parent a reference of its own, so the test gives its own up here: 1 +
  // 1 - 1 = 1. The pointer v stays usable afterwards because the window keeps the view alive.
  v->unref();
  ASSERT_EQ(v->getRefCnt(), 1);
  // The first w[0] makes the script object and the second finds the same one again, which is why
  // the count below rises by one and not by two. The variable n keeps that object from being
  // collected before the count is read.
  EXPECT_EQ(app.run(u"var n = w[0]; = [n.name, n === w[0]];"), "native,true");
  EXPECT_EQ(v->getRefCnt(), 2);
}

// The group pins every class in its slot, and an object is known by the
// slot of its class.
TEST(UiGroupTest, EverySlotHoldsItsClass) {
  view_app app;
  ASSERT_EQ(app.run(kPrelude), "");
  // The group belongs to one virtual machine, so it is looked up through the one of this
  // application. The loop below dereferences it, hence the assertion rather than an expectation.
  UiModule* group = UiModule::of(app.vm);
  ASSERT_NE(group, nullptr);
  for (size_t slot = 0; slot < UiModule::slot_count; ++slot)
    EXPECT_TRUE(nlv::value_is_set(group->classAt(slot))) << slot;
  // The root window was made by the prelude's "new Q.Window", so its script object must be
  // recognised through the window slot.
  EXPECT_TRUE(ui_classes::isInstance(app.vm, app.root()->scriptValue(), UiModule::window_slot));
}

// Each object a script makes counts one up in its class's counter; the
// objects stay referenced, so none is counted down meanwhile.
TEST(ViewCountersTest, MakingAnObjectCountsItUp) {
  view_app app;
  // Besides checking the setup, this makes the view a that the last row of the table gives a
  // layout to.
  ASSERT_EQ(app.run(kPrelude), "");
  const struct {
    const char16_t* code;
    const instance_counter* counter;
    // How far one run of the code must raise the counter, not the total it reaches.
    int made;
  } cases[] = {
      {u"var x1 = new Q.View();", &view_instances, 1},
      {u"var x2 = new Q.ScrollView();", &scroll_view_instances, 1},
      {u"var x3 = new Q.TextView();", &text_view_instances, 1},
      {u"var x4 = new Q.StackLayout();", &stack_layout_instances, 1},
      // The layout and the second object over it that reading it makes.
      {u"a.layout = new Q.StackLayout(); var x5 = a.layout;", &stack_layout_instances, 2},
  };
  for (const auto& c : cases) {
    // Read anew for each row, since the objects of earlier rows are still held by their variables:
    // the StackLayout of x4 is already in the count when the x5 row starts.
    int before = c.counter->count();
    EXPECT_EQ(app.run(c.code), "");
    EXPECT_EQ(c.counter->count(), before + c.made) << tool::utf8_of(c.code);
  }
}

// Collecting the layout objects nothing refers to counts them down, the one
// a view's layout read made included; the view keeps its layout.
TEST(ViewCountersTest, CollectedLayoutObjectsCountDown) {
  view_app app;
  ASSERT_EQ(app.run(kPrelude), "");
  // The difference from this value is what counts, because the counter is a global that outlives a
  // single application.
  int before = stack_layout_instances.count();
  ASSERT_EQ(app.run(u"var l1 = new Q.StackLayout(); a.layout = new Q.StackLayout(); var l2 = a.layout;"), "");
  // Three objects: the one in l1, the unnamed one assigned to a.layout, and the one the read into
  // l2 made.
  EXPECT_EQ(stack_layout_instances.count(), before + 3);
  ASSERT_EQ(app.run(u"l1 = l2 = null;"), "");
  // Must come after both variables are cleared, or their objects would still be reachable. The
  // unnamed object assigned to a.layout goes too: the view holds the layout, not that script
  // object.
  app.vm->collect_garbage();
  EXPECT_EQ(stack_layout_instances.count(), before);
  // This read makes another layout object, so it has to follow the count check above.
  EXPECT_EQ(app.run(u"= a.layout instanceof Q.StackLayout;"), "true");
}

// The views of objects no parent holds go with the program that made them,
// whatever their class.
TEST(ViewCountersTest, UnownedViewsGoWithTheirProgram) {
  for (const char16_t* make :
       {u"var x = new Q.View();", u"var x = new Q.ScrollView();", u"var x = new Q.TextView();"}) {
    // Taken before the application exists, so the prelude's window and its two unattached views
    // must be gone at the end as well, not just x.
    int before = SkView::instances();
    {
      // The inner block destroys the application before the count is compared; in the outer scope
      // its views would still be alive at that point.
      view_app app;
      ASSERT_EQ(app.run(kPrelude), "");
      ASSERT_EQ(app.run(make), "");
    }
    EXPECT_EQ(SkView::instances(), before) << tool::utf8_of(make);
  }
}

// Asks for the screen twice, without a root window and with one. The first call must precede the
// prelude, since the prelude makes the window.
TEST(ScreenBitmapTest, FromScreenCopiesTheRootWindowOnceThereIsOne) {
  view_app app;
  EXPECT_EQ(app.run(u"= Bitmap.fromScreen();"), "undefined");
  ASSERT_EQ(app.run(kPrelude), "");
  int width = app.root()->getBitmap().width();
  int height = app.root()->getBitmap().height();
  // Rules out a match between two empty bitmaps, where "0,0" would equal "0,0".
  ASSERT_GT(width, 0);
  EXPECT_EQ(app.run(u"var s = Bitmap.fromScreen(); = [s.width, s.height];"),
            std::to_string(width) + "," + std::to_string(height));
}

// The view's name is made of printf conversions. It must come out of the log character for
// character, which holds when it is passed as an argument and not used as part of the format.
TEST(ViewLogTest, VerboseInvalidateLogsTheNameAsAnArgument) {
  view_app app;
  // The flag is a global shared by the tests of this program, so it is put back as soon as the
  // script has run, before the check.
  int saved = verbose;
  verbose = 1;
  app.run(u"var v = new Quorvin.View(\"100%s%n\"); v.invalidate();");
  verbose = saved;
  // The log line is searched for in everything the session printed, since other text may stand
  // around it.
  std::string log = app.session->text();
  EXPECT_NE(log.find("Log-M:\tinvalidate.100%s%n\t"), std::string::npos) << log;
}

}  // namespace
}  // namespace qv_views_test

namespace qv_views_test {
namespace {

// One string covers both prints: the orientation is empty before init and becomes "landscape-left"
// once init takes the manifest's "landscape". The prelude is not used, as its window would be the
// one this script has to make.
TEST(WindowInitTest, TheManifestOrientationIsAcceptedAfterInit) {
  view_app app("landscape");
  EXPECT_EQ(app.run(u"var w = new Quorvin.Window(); = w.orientation; w.init(); = w.orientation;"),
            "landscape-left");
  EXPECT_EQ(app.root()->getBitmap().width(), 320);  // the screen was turned before the window was made
}

// Frame statistics follow the argument of init, else the program's verbose flag.
TEST(WindowInitTest, StatisticsFollowTheArgumentElseTheVerboseFlag) {
  // One window goes through all four rows, so init is called on it repeatedly. The expected values
  // alternate false, true, false, true; a call that left the setting as it was would therefore
  // fail in the next row.
  view_app app;
  ASSERT_EQ(app.run(u"var w = new Quorvin.Window();"), "");
  int saved = verbose;
  const struct {
    // Shares its name with the global flag but is a separate value; the loop copies it into the
    // global.
    int verbose;
    const char16_t* call;
    bool stats;
  } cases[] = {
      {0, u"w.init();", false}, {1, u"w.init();", true}, {1, u"w.init(false);", false}, {0, u"w.init(true);", true},
  };
  for (const auto& c : cases) {
    // Set before the call, because init without an argument reads the flag at that moment. In the
    // last two rows the argument contradicts the flag and must win.
    verbose = c.verbose;
    EXPECT_EQ(app.run(c.call), "");
    EXPECT_EQ(app.host().statsEnabled, c.stats) << c.verbose << " " << tool::utf8_of(c.call);
  }
  // Restored for the tests that run later in the same process. The checks in the loop are
  // expectations, which do not return early, so a failed row still reaches this line.
  verbose = saved;
}

}  // namespace
}  // namespace qv_views_test
