// Script classes derived from the view classes, as apps write them
// (`class Board : Quorvin.View`): the native view is made by the base
// constructor, the class's methods answer the view events, and the
// instances pass every "Instance of View" test.
#include <gtest/gtest.h>

#include "tests/views/view_app.h"

namespace qv_views_test {
namespace {

class DerivedViewTest : public ::testing::Test {
 protected:
  DerivedViewTest() {
    EXPECT_EQ(app.run(u"var Q = Quorvin;"
                      u"class Board : Q.View {"
                      u"  function this(name) { super.this(name); this.steps = 0; this.presses = []; }"
                      u"  function onProcess(v) { this.steps += 1; return 2; }"
                      u"  function onPointerPressed(v, x, y) { this.presses.push(x + \",\" + y); return true; }"
                      u"  function onDraw(v, canvas) { var p = new Pen(); canvas.drawRect(0, 0, 4, 4, p); drawn += 1; }"
                      u"}"
                      u"class Pen : Paint { function this() { super.this(); this.color = 0xff0000ff; } }"
                      u"class Main : Q.Window {}"
                      u"var drawn = 0; var w = new Main(\"w\"); var board = new Board(\"board\");"
                      u"board.width = 40; board.height = 30; board.left = 5; board.top = 5; w.add(board);"),
              "");
    w = app.root();
  }

  view_app app;
  SkWindow* w = nullptr;
};

TEST_F(DerivedViewTest, TheInstanceIsANativeViewWithTheClassesMembers) {
  EXPECT_EQ(app.run(u"= [board.name, board.width, board.steps, board.isValid(), w.childrenCount];"),
                    "board,40,0,true,1");
  EXPECT_EQ(app.run(u"= [board instanceof Board, board instanceof Q.View, w instanceof Main, "
                    u"w instanceof Q.Window, w[0] === board, board.parent === w];"),
            "true,true,true,true,true,true");
}

TEST_F(DerivedViewTest, TheClassesMethodsAnswerTheViewEvents) {
  EXPECT_EQ(w->process(), 2);
  w->dispatchPointer(12, 13, 0);
  w->dispatchPointer(12, 13, 2);
  EXPECT_TRUE(w->update());
  EXPECT_EQ(app.run(u"= [board.steps, board.presses, drawn];"), "1,7,8,1");
}

TEST_F(DerivedViewTest, ADerivedViewIsAddedAndDetachedLikeAView) {
  EXPECT_EQ(app.run(u"var inner = new Board(\"inner\"); board.add(inner); = [board.childrenCount, "
                    u"board.find(\"inner\") === inner];"),
            "1,true");
  EXPECT_EQ(app.run(u"inner.detach(); = [inner.isValid(), board.childrenCount];"), "false,0");
  EXPECT_EQ(app.run(u"try { inner.width; } catch (e) { = e.message; }"), "Object already destroyed");
}

// View.subclass(text, name) makes a View object over a new view: the view
// answers with that object (the tree hands it back, not a new wrapper) and
// calls the handlers set on it. Called on a script class, which is no
// native class, it answers null.
TEST_F(DerivedViewTest, SubclassBindsTheNewObjectToItsView) {
  EXPECT_EQ(app.run(u"var s = Q.View.subclass(\"x\", \"sub\"); s.width = 10; s.height = 10; s.left = 100;"
                    u"s.top = 50; w.add(s); var got = \"\";"
                    u"s.onPointerPressed = function(v, x, y) { got = x + \",\" + y; return true; };"
                    u"= [s.name, w[0] === s, w.find(\"sub\") === s, s.parent === w, Board.subclass(\"x\")];"),
            "sub,true,true,true,null");
  w->dispatchPointer(104, 57, 0);
  EXPECT_EQ(app.run(u"= got;"), "4,7");
}

}  // namespace
}  // namespace qv_views_test
