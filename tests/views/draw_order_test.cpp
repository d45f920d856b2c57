// The drawing traversal as a derived view sees it: each hook once per draw,
// in the documented order around the content and the children, and the
// children drawn into the canvas the parent's childCanvas answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/graphics/canvas_test_util.h"
#include "views/sk_view.h"
#include "views/view_canvas.h"

namespace {

// Writes "name hook" lines into a shared log; a view given a child canvas
// hands it to its children.
class RecordingView : public SkView {
 public:
  RecordingView(const char* name, std::vector<std::string>& log) : SkView(kVisible), name_(name), log_(log) {
    setSize(10, 10);
  }
  ViewCanvas* childTarget = nullptr;
  ViewCanvas* drawnInto = nullptr;

  void prepareDraw(ViewCanvas&) override { note("prepare"); }
  void drawContent(ViewCanvas& canvas) override {
    drawnInto = &canvas;
    note("content");
  }
  ViewCanvas& childCanvas(ViewCanvas& canvas) override {
    note("childCanvas");
    return childTarget ? *childTarget : canvas;
  }
  void childrenDrawn(ViewCanvas&) override { note("childrenDrawn"); }
  void willDrawChild(SkView* child, ViewCanvas&) override {
    note("willDraw " + static_cast<RecordingView*>(child)->name_);
  }
  void didDrawChild(SkView* child, ViewCanvas&) override {
    note("didDraw " + static_cast<RecordingView*>(child)->name_);
  }

 private:
  void note(const std::string& what) { log_.push_back(name_ + " " + what); }
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(DrawOrderTest, HooksRunOnceEachAroundTheContentAndTheChildren) {
  std::vector<std::string> log;
  sk_sp<RecordingView> parent(new RecordingView("p", log));
  sk_sp<RecordingView> first(new RecordingView("a", log));
  sk_sp<RecordingView> last(new RecordingView("b", log));
  parent->addChildFront(first.get());
  parent->addChildFront(last.get());
  SkBitmap bitmap = blank_bitmap(20, 20), other = blank_bitmap(20, 20);
  SkCanvas sk(bitmap), otherSk(other);
  ViewCanvas canvas(sk), childCanvas(otherSk);
  parent->childTarget = &childCanvas;
  log.clear();
  parent->draw(canvas, false);
  const std::vector<std::string> expected = {
      "p prepare", "p content", "p childCanvas",
      "a prepare", "p willDraw a", "a content", "p didDraw a", "a childCanvas", "a childrenDrawn",
      "b prepare", "p willDraw b", "b content", "p didDraw b", "b childCanvas", "b childrenDrawn",
      "p childrenDrawn"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(parent->drawnInto, &canvas);
  EXPECT_EQ(first->drawnInto, &childCanvas);
  EXPECT_EQ(last->drawnInto, &childCanvas);
}

// A view with any area is drawn, down to one pixel a side; one without
// width or height is passed over, hooks and all.
TEST(DrawOrderTest, AViewIsDrawnDownToOnePixelASide) {
  const struct {
    float w, h;
    bool drawn;
  } sizes[] = {{1, 1, true}, {1, 10, true}, {10, 1, true}, {0, 10, false}, {10, 0, false}};
  for (const auto& size : sizes) {
    std::vector<std::string> log;
    sk_sp<RecordingView> view(new RecordingView("v", log));
    view->setSize(size.w, size.h);
    SkBitmap bitmap = blank_bitmap(20, 20);
    SkCanvas sk(bitmap);
    ViewCanvas canvas(sk);
    view->draw(canvas, false);
    EXPECT_EQ(!log.empty(), size.drawn) << size.w << " x " << size.h;
  }
}

}  // namespace
