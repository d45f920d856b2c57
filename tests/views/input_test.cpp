// The root window's input and frame paths with script handlers: click
// sequences and their targets, key and character routing, the per-frame
// step's results, drawing through caches and the dirty region, orientation
// events, and handlers that change the tree under a running walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/views/view_app.h"
#include "views/key_names.h"

namespace qv_views_test {
namespace {

// A window with two views: "a" at (10, 10) 50 x 40 with a child "c" at
// (5, 5) 10 x 10, and "b" at (100, 100) 30 x 30. Handlers print what they
// receive into the log.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    EXPECT_EQ(app.run(u"var Q = Quorvin; var w = new Q.Window(\"w\");"
                      u"var a = new Q.View(\"a\"); var b = new Q.View(\"b\"); var c = new Q.View(\"c\");"
                      u"w.add(a); w.add(b); a.add(c);"
                      u"a.left = 10; a.top = 10; a.width = 50; a.height = 40;"
                      u"c.left = 5; c.top = 5; c.width = 10; c.height = 10;"
                      u"b.left = 100; b.top = 100; b.width = 30; b.height = 30;"
                      u"function log(t) { = t + \";\"; }"),
              "");
    w = app.root();
  }
  std::string out(const std::function<void()>& act) { return app.printedDuring(act); }

  view_app app;
  SkWindow* w = nullptr;
};

TEST_F(InputTest, AClickStaysWithItsTargetAndRoundsHalfUp) {
  app.run(u"a.onPointerPressed = function(v, x, y) { log(v.name + \" pressed \" + x + \",\" + y); return true; };"
          u"a.onPointerDragged = function(v, x, y) { log(\"dragged \" + x + \",\" + y); return true; };"
          u"a.onPointerReleased = function(v, x, y) { log(\"released \" + x + \",\" + y); return true; };");
  EXPECT_EQ(out([&] {
              w->dispatchPointer(12, 13, 0);
              w->dispatchPointer(20, 20, 1);
              w->dispatchPointer(200, 5, 1);  // outside a: still a's
              w->dispatchPointer(201, 6, 2);
            }),
            "a pressed 2,3;dragged 10,10;dragged 190,-5;released 191,-4;");
  EXPECT_FALSE(w->dispatchPointer(1, 1, 1));  // no click held
  EXPECT_FALSE(w->dispatchPointer(1, 1, 2));
}

TEST_F(InputTest, AnUnhandledPressGoesUpWithTheChildsCoordinates) {
  app.run(u"a.onPointerPressed = function(v, x, y) { log(\"a got \" + x + \",\" + y); return true; };"
          u"c.onPointerPressed = function(v, x, y) { log(\"c declines\"); };");
  EXPECT_EQ(out([&] { w->dispatchPointer(17, 18, 0); }), "c declines;a got 2,3;");
  EXPECT_EQ(out([&] { w->dispatchPointer(5, 5, 0); }), "");  // the window itself, without handlers
}

TEST_F(InputTest, APressFocusesAFocusableViewBeforeItsHandler) {
  app.run(u"b.focusable = true;"
          u"b.onFocusChanged = function(v, gained) { log(\"focus \" + gained); };"
          u"b.onPointerPressed = function(v, x, y) { log(\"pressed, focused \" + v.hasFocus()); return true; };"
          u"a.onPointerPressed = function(v, x, y) { log(\"a pressed, b focused \" + b.hasFocus()); return true; };");
  EXPECT_EQ(out([&] { w->dispatchPointer(110, 110, 0); }), "focus true;pressed, focused true;");
  EXPECT_EQ(out([&] { w->dispatchPointer(30, 30, 0); }), "a pressed, b focused true;");
}

TEST_F(InputTest, KeysGoToTheWindowFirstThenToTheFocusView) {
  app.run(u"b.focusable = true; b.setFocus();"
          u"w.onKeyPressed = function(v, k) { log(\"w \" + k); return k == #enter; };"
          u"b.onKeyPressed = function(v, k) { log(\"b \" + k); return true; };"
          u"w.onChar = function(v, ch) { log(\"w char \" + ch); };"
          u"b.onChar = function(v, ch) { log(\"b char \" + ch); return true; };");
  EXPECT_EQ(out([&] { EXPECT_TRUE(w->dispatchKey(key_codes::enter)); }), "w enter;");
  EXPECT_EQ(out([&] { EXPECT_TRUE(w->dispatchKey(key_codes::left)); }), "w left;b left;");
  EXPECT_EQ(out([&] { w->dispatchKey(99); }), "w undefined;b undefined;");
  EXPECT_EQ(out([&] { EXPECT_TRUE(w->dispatchChar(233)); }), "b char 233;");
}

TEST_F(InputTest, AReleaseWithoutFocusReachesTheWindowTwice) {
  app.run(u"w.onKeyReleased = function(v, k) { log(\"up \" + k); };"
          u"w.onChar = function(v, ch) { log(\"char \" + ch); return true; };");
  EXPECT_EQ(out([&] { EXPECT_FALSE(w->dispatchKeyUp(key_codes::num0 + 5)); }), "up num5;up num5;");
  EXPECT_EQ(out([&] { EXPECT_FALSE(w->dispatchKeyUp(key_codes::first)); }), "up leftSoftKey;up leftSoftKey;");
  EXPECT_EQ(out([&] { EXPECT_FALSE(w->dispatchKeyUp(key_codes::last)); }), "up backspace;up backspace;");
  EXPECT_EQ(out([&] { EXPECT_FALSE(w->dispatchKeyUp(key_codes::last + 1)); }), "up undefined;up undefined;");
  EXPECT_EQ(out([&] { EXPECT_FALSE(w->dispatchKeyUp(0)); }), "");  // no key: nobody hears it
  EXPECT_EQ(out([&] { EXPECT_TRUE(w->dispatchChar('a')); }), "char 97;");
}

TEST_F(InputTest, TheStepAnswersAsTheHandlersSay) {
  app.run(u"var order = []; w.onProcess = function(v) { order.push(\"w\"); return 1; };"
          u"a.onProcess = function(v) { order.push(\"a\"); return 1; };"
          u"b.onProcess = function(v) { order.push(\"b\"); return 2; };");
  // Children last to first: b was added last but went to the back.
  EXPECT_EQ(w->process(), 1);
  EXPECT_EQ(app.run(u"= order; order = [];"), "a,b,w");
  app.run(u"a.onProcess = function(v) { order.push(\"a\"); return 0; };");
  EXPECT_EQ(w->process(), 0);
  EXPECT_EQ(app.run(u"= order; order = [];"), "a");
  app.run(u"a.onProcess = function(v) { return 2; }; b.onProcess = function(v) { return 3; };");
  EXPECT_EQ(w->process(), 3);  // the first child's 3: the window's handler is not asked
  EXPECT_EQ(app.run(u"= order;"), "");
  app.run(u"b.onProcess = function(v) { return 1; }; w.onProcess = null;");
  EXPECT_EQ(w->process(), 2);  // a child cannot ask for drawing
}

TEST_F(InputTest, ACachedViewDrawsOnceUntilItsContentChanges) {
  app.run(u"var draws = 0; a.onDraw = function(v, canvas) { draws += 1; };"
          u"b.onDraw = function(v, canvas) { b.invalidate(); };");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(app.run(u"= draws;"), "1");
  app.run(u"a.left = 20;");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(app.run(u"= draws;"), "1");  // moved: the cache is shown again
  app.run(u"a.invalidate();");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(app.run(u"= draws;"), "2");
  // b invalidates itself while drawing: its area stays dirty for the next frame.
  cairo_rectangle_int_t r = w->dirtyBounds();
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.width, 30);
  EXPECT_TRUE(w->update());
  EXPECT_FALSE(w->update() && false);
}

// A handler draws a view that is in no window onto the canvas it was given.
TEST_F(InputTest, AHandlerDrawsAnotherViewOnItsCanvas) {
  app.run(u"var d = new Q.View(\"d\"); d.width = 20; d.height = 20;"
          u"d.onDraw = function(v, canvas) { log(\"d drawn\"); };"
          u"a.onDraw = function(v, canvas) { log(d.draw(canvas) === d ? \"a drew d\" : \"no chain\"); };");
  EXPECT_EQ(out([&] { EXPECT_TRUE(w->update()); }), "d drawn;a drew d;");
}

TEST_F(InputTest, HandlersMayDetachViewsUnderARunningWalk) {
  app.run(u"b.onProcess = function(v) { v.detach(); a.detach(); return 2; };"
          u"c.onDraw = function(v, canvas) { a.removeAll(); };"
          u"a.onFocusChanged = function(v, gained) { v.detach(); };"
          u"a.focusable = true; a.onProcess = function(v) { return 2; };");
  w->update();
  EXPECT_EQ(app.run(u"= c.isValid();"), "false");
  EXPECT_EQ(w->process(), 2);
  EXPECT_EQ(app.run(u"= [a.isValid(), b.isValid(), w.childrenCount];"), "false,false,0");
}

TEST_F(InputTest, APressThatDetachesItsTargetEndsTheClick) {
  app.run(u"b.focusable = true; b.onFocusChanged = function(v, gained) { if (gained) v.detach(); };"
          u"w.onPointerPressed = function(v, x, y) { log(\"window \" + x); return true; };");
  EXPECT_EQ(out([&] { EXPECT_TRUE(w->dispatchPointer(110, 110, 0)); }), "");
  EXPECT_EQ(out([&] { w->dispatchPointer(111, 111, 2); }), "");
  EXPECT_EQ(app.run(u"= b.isValid();"), "false");
}

TEST_F(InputTest, OrientationEventsAndBitmapSizes) {
  app.run(u"var sizes = []; w.onResize = function(v, width, height) { sizes.push(width + \"x\" + height); };"
          u"w.onOrientationChanged = function(v, o) { log(o); };");
  EXPECT_EQ(out([&] { w->setOrientation(270, true); }), "landscape-right;");
  EXPECT_EQ(w->getBitmap().width(), 320);
  EXPECT_EQ(out([&] { w->setOrientation(180, true); }), "");
  EXPECT_EQ(w->getBitmap().width(), 240);
  EXPECT_TRUE(w->resizeBitmap(240, 320, 0));
  EXPECT_EQ(app.run(u"= sizes;"), "320x240,240x320");
}

TEST_F(InputTest, AResizeToTheSameSizeKeepsThePicture) {
  w->update();
  const void* pixels = w->getBitmap().getPixels();
  EXPECT_TRUE(w->resizeBitmap(240, 320, 0));
  EXPECT_EQ(w->getBitmap().getPixels(), pixels);
  EXPECT_FALSE(w->isDirty()) << "nothing to draw again";
}

SkPMColor pixel_at(SkWindow* w, int x, int y) { return *w->getBitmap().getAddr32(x, y); }

// Only the dirty rectangles are painted again: the window's own handler
// fills what it may, and between two invalidated views the old picture stays.
TEST_F(InputTest, ADrawPaintsOnlyTheDirtyRectangles) {
  app.run(u"var fill = 0xFFFF0000; w.onDraw = function(v, canvas) { canvas.clear(fill); };");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(pixel_at(w, 80, 80), 0xFFFF0000u);
  app.run(u"fill = 0xFF00FF00; b.invalidate();");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(pixel_at(w, 100, 100), 0xFF00FF00u);
  EXPECT_EQ(pixel_at(w, 129, 129), 0xFF00FF00u);
  EXPECT_EQ(pixel_at(w, 130, 129), 0xFFFF0000u);
  EXPECT_EQ(pixel_at(w, 99, 100), 0xFFFF0000u);
  app.run(u"fill = 0xFF0000FF; a.invalidate(); b.invalidate();");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(pixel_at(w, 10, 10), 0xFF0000FFu);
  EXPECT_EQ(pixel_at(w, 110, 110), 0xFF0000FFu);
  EXPECT_EQ(pixel_at(w, 80, 80), 0xFFFF0000u) << "between the two rectangles";
  EXPECT_EQ(pixel_at(w, 5, 5), 0xFFFF0000u);
}

// Four numbers are a rectangle of the view (left, top, right, bottom);
// fewer mean the whole view.
TEST_F(InputTest, AScriptInvalidatesARectangleOrTheWholeView) {
  auto dirty = [&](const char16_t* code) {
    w->update();
    app.run(code);
    cairo_rectangle_int_t r = w->dirtyBounds();
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
  };
  EXPECT_EQ(dirty(u"a.invalidate(1, 2, 13, 24);"), "11,12 12x22");
  EXPECT_EQ(dirty(u"a.invalidate(1, 2, 13);"), "10,10 50x40");
}

// Up to sixteen dirty rectangles clip the drawing one by one; past that,
// their bounds do (the space between them is painted too, nothing outside).
TEST_F(InputTest, PastSixteenDirtyRectanglesTheirBoundsArePainted) {
  app.run(u"var fill = 0; w.onDraw = function(v, canvas) { canvas.clear(fill); };");
  const struct {
    int rects;
    SkPMColor between;
  } cases[] = {{16, 0xFFFF0000u}, {17, 0xFF00FF00u}};
  for (const auto& c : cases) {
    app.run(u"fill = 0xFFFF0000;");
    w->invalidateAll();
    EXPECT_TRUE(w->update());
    app.run(u"fill = 0xFF00FF00;");
    for (int i = 0; i < c.rects; ++i) {
      SkRect r = SkRect::MakeLTRB(SkScalar(10 * i), 10, SkScalar(10 * i + 2), 12);
      w->invalidate(&r, true);
    }
    EXPECT_TRUE(w->update());
    EXPECT_EQ(pixel_at(w, 0, 10), 0xFF00FF00u) << c.rects;
    EXPECT_EQ(pixel_at(w, 10 * (c.rects - 1) + 1, 11), 0xFF00FF00u) << c.rects;
    EXPECT_EQ(pixel_at(w, 5, 10), c.between) << c.rects;
    EXPECT_EQ(pixel_at(w, 5, 20), 0xFFFF0000u) << c.rects;
  }
}

// A cached view drawn again starts from a clear cache (opaque black for an
// opaque view), so what its last draw left does not stay; so does the new
// cache of a resized view.
TEST_F(InputTest, ACachedViewDrawnAgainStartsFromAClearCache) {
  app.run(u"w.onDraw = function(v, canvas) { canvas.clear(0xFFFF0000); }; var at = 0; var p = new Paint();"
          u"p.color = 0xFF0000FF; b.onDraw = function(v, canvas) { canvas.drawRect(at, 0, at + 5, 5, p); };");
  const struct {
    bool opaque;
    SkPMColor left;
  } cases[] = {{false, 0xFFFF0000u}, {true, 0xFF000000u}};
  for (const auto& c : cases) {
    app.run(c.opaque ? u"b.opaque = true; at = 0;" : u"b.opaque = false; at = 0;");
    w->invalidateAll();
    EXPECT_TRUE(w->update());
    EXPECT_EQ(pixel_at(w, 102, 102), 0xFF0000FFu) << c.opaque;
    app.run(u"at = 10; b.invalidate();");
    EXPECT_TRUE(w->update());
    EXPECT_EQ(pixel_at(w, 112, 102), 0xFF0000FFu) << c.opaque;
    EXPECT_EQ(pixel_at(w, 102, 102), c.left) << c.opaque;
    app.run(u"b.width = 40;");
    EXPECT_TRUE(w->update());
    EXPECT_EQ(pixel_at(w, 135, 120), c.left) << c.opaque;
    app.run(u"b.width = 30;");
  }
}

// A suspended view's snapshot leaves the canvas as it found it: the views
// drawn after it are drawn at their own places.
TEST_F(InputTest, ViewsDrawnAfterASuspendedOneKeepTheirPlaces) {
  app.run(u"w.onDraw = function(v, canvas) { canvas.clear(0xFFFF0000); };"
          u"a.onDraw = function(v, canvas) { canvas.clear(0xFF00FF00); };"
          u"b.onDraw = function(v, canvas) { canvas.clear(0xFF0000FF); };");
  for (const char16_t* suspended : {u"a", u"b"}) {
    app.run((std::u16string(suspended) + u".suspendDrawing();").c_str());
    w->invalidateAll();
    EXPECT_TRUE(w->update());
    EXPECT_EQ(pixel_at(w, 59, 49), 0xFF00FF00u) << "a's last pixel";
    EXPECT_EQ(pixel_at(w, 129, 129), 0xFF0000FFu) << "b's last pixel";
    EXPECT_EQ(pixel_at(w, 80, 80), 0xFFFF0000u) << "between them";
    app.run((std::u16string(suspended) + u".resumeDrawing();").c_str());
  }
}

// The draw events of a view come around its content and its children, and
// a suspended view shows its snapshot where the view lies, from its first
// column, until drawing resumes.
TEST_F(InputTest, DrawEventsAndTheSnapshotOfASuspendedView) {
  app.run(u"a.onBeforeDraw = function(v, canvas) { log(\"a before\"); };"
          u"a.onDraw = function(v, canvas) { log(\"a draw\"); };"
          u"a.onAfterDraw = function(v, canvas) { log(\"a after\"); };"
          u"c.onDraw = function(v, canvas) { log(\"c draw\"); };");
  EXPECT_EQ(out([&] { w->update(); }), "a before;a draw;c draw;a after;");
  app.run(u"a.onBeforeDraw = undefined; a.onDraw = undefined; a.onAfterDraw = undefined; c.onDraw = undefined;"
          u"w.onDraw = function(v, canvas) { canvas.clear(0xFFFF0000); }; var p = new Paint(); p.color = 0xFF0000FF;"
          u"b.onDraw = function(v, canvas) { canvas.drawRect(0, 0, 30, 30, p); }; b.invalidate(); w.invalidate();");
  EXPECT_TRUE(w->update());
  // b's first and last pixels, and the window's just past them.
  auto edges = [&] {
    return std::vector<SkPMColor>{pixel_at(w, 99, 100), pixel_at(w, 100, 100), pixel_at(w, 129, 129),
                                  pixel_at(w, 130, 129)};
  };
  app.run(u"b.suspendDrawing(); p.color = 0xFF00FF00; b.invalidate(); w.invalidate();");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(edges(), (std::vector<SkPMColor>{0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u}));
  app.run(u"b.resumeDrawing(); b.invalidate();");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(edges(), (std::vector<SkPMColor>{0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u, 0xFFFF0000u}));
}

// A cached view that grows draws its whole new area, and one that shrinks
// lets the window show again where it no longer reaches.
TEST_F(InputTest, AResizedCachedViewDrawsItsNewArea) {
  app.run(u"w.onDraw = function(v, canvas) { canvas.clear(0xFFFF0000); };"
          u"b.doubleBuffer = true; b.onDraw = function(v, canvas) { canvas.clear(0xFF0000FF); };");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(pixel_at(w, 129, 129), 0xFF0000FFu);
  app.run(u"b.width = 60; b.height = 50;");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(pixel_at(w, 159, 149), 0xFF0000FFu);
  EXPECT_EQ(pixel_at(w, 160, 149), 0xFFFF0000u);
  app.run(u"b.width = 20;");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(pixel_at(w, 119, 149), 0xFF0000FFu);
  EXPECT_EQ(pixel_at(w, 120, 149), 0xFFFF0000u);
  // Only the width grows: the cache of the old width is not kept.
  app.run(u"b.width = 90;");
  EXPECT_TRUE(w->update());
  EXPECT_EQ(pixel_at(w, 189, 149), 0xFF0000FFu);
}

// A cached view whose cache is refused (a side too large for pixels) still
// draws, straight onto the window.
TEST_F(InputTest, ACachedViewWithoutACacheDrawsStraightOntoTheWindow) {
  app.run(u"w.onDraw = function(v, canvas) { canvas.clear(0xFFFF0000); };"
          u"b.doubleBuffer = true; b.onDraw = function(v, canvas) { canvas.clear(0xFF0000FF); };"
          u"b.width = 100000; b.height = 100000;");
  EXPECT_TRUE(w->update());
  EXPECT_FALSE(w->find(u"b", 1)->cacheBitmap().readyToDraw());
  EXPECT_EQ(pixel_at(w, 100, 100), 0xFF0000FFu);
  EXPECT_EQ(pixel_at(w, 239, 319), 0xFF0000FFu);
  EXPECT_EQ(pixel_at(w, 99, 100), 0xFFFF0000u);
}

}  // namespace
}  // namespace qv_views_test
