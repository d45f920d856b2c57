// TextView as scripts see it: each tests/views/data/text_view_*.qv runs in
// a fresh application with the view classes (a manual clock, the bundled
// fonts) and what it prints must equal the .out file beside it. The
// scripts need the application's UI group, which the plain script runner
// does not make, so they run here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/codepage.h"
#include "tests/case_name.h"
#include "tests/graphics/canvas_test_util.h"
#include "tests/views/view_app.h"
#include "views/key_names.h"
#include "views/sk_text_view.h"
#include "views/view_canvas.h"

namespace qv_views_test {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct script_file {
  const char* source;  // the file's name without ".qv"
};

void PrintTo(const script_file& f, std::ostream* os) { *os << f.source; }

class TextViewScript : public testing::TestWithParam<script_file> {};

TEST_P(TextViewScript, PrintsWhatItsOutFileHolds) {
  std::string base = std::string(QV_TEST_DATA) + "/" + GetParam().source;
  std::string code = read_file(base + ".qv");
  ASSERT_FALSE(code.empty()) << base << ".qv";
  view_app app;
  std::string out = app.run(tool::wide_of(code).c_str());
  // QV_UPDATE_GOLDENS=1 writes the .out files anew, to be read over before
  // they are committed.
  if (const char* update = std::getenv("QV_UPDATE_GOLDENS"); update && *update == '1') {
    std::ofstream(base + ".out", std::ios::binary) << out;
    return;
  }
  EXPECT_EQ(out, read_file(base + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, TextViewScript,
                         testing::Values(script_file{"text_view_members"}, script_file{"text_view_editing"},
                                         script_file{"text_view_events"}),
                         [](const testing::TestParamInfo<script_file>& info) {
                           return qvtest::case_name(info.param.source, info.index);
                         });

// The text view "t" of the application's window, focused; more settings
// of the script's own come before it is added.
SkTextView* focused_text_view(view_app& app, const char16_t* settings) {
  std::u16string code = u"var w = new Quorvin.Window(\"w\"); var t = new Quorvin.TextView(\"t\"); t.text = \"ab\";"
                        u"t.focusable = true;";
  code += settings;
  code += u"w.add(t); t.setFocus();";
  EXPECT_EQ(app.run(code), "");
  auto* view = static_cast<SkTextView*>(app.root()->firstChild());
  EXPECT_TRUE(view && view->hasFocus());
  return view;
}

// The blink runs on the host's clock, which only this test moves.
TEST(TextViewBlink, PhaseChangesOnlyAfterMoreThanHalfASecond) {
  view_app app;
  SkTextView* view = focused_text_view(app, u"t.height = 20;");
  ASSERT_NE(view, nullptr);
  // Read-only views do not blink.
  bool phase = view->isCaretVisible();
  app.clock.time += 10000;
  view->process();
  EXPECT_EQ(view->isCaretVisible(), phase);

  view->setReadOnly(false);
  view->process();  // the first pass finds the last change long ago
  phase = view->isCaretVisible();
  app.clock.time += SkTextView::kBlinkMs;
  view->process();
  EXPECT_EQ(view->isCaretVisible(), phase) << "exactly 500 ms changes nothing";
  app.clock.time += 1;
  view->process();
  EXPECT_NE(view->isCaretVisible(), phase);
  // Without the focus the phase stays.
  view->setFocusable(false);
  app.root()->findFocusTaker(nullptr);
  phase = view->isCaretVisible();
  app.clock.time += 5000;
  view->process();
  EXPECT_EQ(view->isCaretVisible(), phase);
}

TEST(TextViewBlink, ClockWrapsWithoutStopping) {
  view_app app;
  SkTextView* view = focused_text_view(app, u"t.height = 20; t.readOnly = false;");
  ASSERT_NE(view, nullptr);
  // A clock of the view's own, instead of the host's.
  manual_clock own;
  view->setClock(&own);
  own.time = 0xFFFFFF00u;
  view->process();
  bool phase = view->isCaretVisible();
  own.time = 0x100000000u + 0xF0;  // 496 ms later, past the 32-bit wrap
  view->process();
  EXPECT_EQ(view->isCaretVisible(), phase);
  own.time += 5;
  view->process();
  EXPECT_NE(view->isCaretVisible(), phase);
  view->setClock(nullptr);
}

// The caret drawn by a handler, given the canvas and the rectangle and
// nothing more, else as a 2-pixel black line at the right edge of its
// rectangle; only on a focused, editable view in its visible phase.
TEST(TextViewCaretDrawing, HandlerOrBlackLine) {
  view_app app;
  // Wider than its text, so the caret at the end is not cut by the edge.
  SkTextView* view = focused_text_view(
      app, u"t.autoSize = #fixed; t.width = 60; t.height = 30; t.marginX = 10; t.readOnly = false; t.doubleBuffer = false;");
  ASSERT_NE(view, nullptr);
  view->moveCursor(key_codes::end);
  SkRect r;
  ASSERT_EQ(view->cursorRect(&r, false), 2);
  auto draw = [&] {
    SkBitmap b = blank_bitmap(int(view->getWidth()) + 20, 30);
    SkCanvas c(b);
    ViewCanvas canvas(c);
    view->draw(canvas, false);
    return b;
  };
  int x = SkScalarRoundToInt(r.fRight), y = SkScalarRoundToInt((r.fTop + r.fBottom) / 2);
  SkBitmap lined = draw();
  // At the end of the text the rectangle is that of the code point 0.
  EXPECT_GT(r.fRight, r.fLeft);
  EXPECT_EQ(pixel(lined, x - 1, y), 0xFF000000u);

  ASSERT_EQ(app.run(u"t.onDrawCursor = function(v, canvas, l, tp, rt, b, more..) { = [canvas instanceof Canvas, "
                    u"l, tp, rt, b, more.length].join(\" \") + \"\\n\"; };"),
            "");
  size_t before = app.session->text().size();
  SkBitmap handled = draw();
  std::string expected = "true " + std::to_string(SkScalarRoundToInt(r.fLeft)) + " " +
                         std::to_string(SkScalarRoundToInt(r.fTop)) + " " + std::to_string(x) + " " +
                         std::to_string(SkScalarRoundToInt(r.fBottom)) + " 0\n";
  EXPECT_EQ(app.session->text().substr(before), expected);
  EXPECT_EQ(pixel(handled, x - 1, y), 0xFFFFFFFFu) << "the handler draws instead";

  view->setReadOnly(true);
  before = app.session->text().size();
  SkBitmap plain = draw();
  EXPECT_EQ(app.session->text().substr(before), "") << "no caret on a read-only view";
  EXPECT_EQ(pixel(plain, x - 1, y), 0xFFFFFFFFu);
  // Two pixels wide: what the line darkens along a row adds up to two
  // whole pixels.
  double ink = 0;
  for (int i = x - 4; i <= x + 4; ++i) ink += double(pixel(plain, i, y) & 0xFF) - double(pixel(lined, i, y) & 0xFF);
  EXPECT_NEAR(ink / 255, 2.0, 0.05);
}

}  // namespace
}  // namespace qv_views_test
