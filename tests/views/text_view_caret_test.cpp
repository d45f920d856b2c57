// The text view's caret and editing: key sequences on a laid-out text (the
// text and the caret they leave), edits at stale and hidden positions,
// surrogate pairs kept whole, and auto sizing. Line widths come from the
// bundled font's own measuring, so the breaks are the ones drawing makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/case_name.h"
#include "tests/graphics/canvas_test_util.h"
#include "tests/views/scroll_clock.h"
#include "views/key_names.h"
#include "views/sk_event.h"
#include "views/sk_text_view.h"
#include "views/sk_window.h"

namespace {

using namespace key_codes;

// Key codes and edits in one stream: a character, a backspace, a caret key.
enum step_kind { key, ins, bs, rep };
struct step {
  step_kind kind;
  int value;
};
constexpr step K(int code) { return {key, code}; }
constexpr step I(int code) { return {ins, code}; }
constexpr step B{bs, 0};
constexpr step R(int code) { return {rep, code}; }

struct caret_case {
  const char* source;  // what the case does, its name
  const char* text;    // UTF-8
  std::vector<step> steps;
  const char* expected_text;
  int line, column, position;
};

void PrintTo(const caret_case& c, std::ostream* os) { *os << c.source; }

class TextViewCaret : public testing::TestWithParam<caret_case> {
 protected:
  void SetUp() override {
    use_test_fonts();
    view.setReadOnly(false);
    // Room for "ab " but not for "ab c": "ab cd ef" makes three lines.
    SkScalar w = view.getPaint()->measureText("ab ", 3) + 1;
    view.setSize(w, 200);
  }
  void apply(const std::vector<step>& steps) {
    for (const step& s : steps) {
      switch (s.kind) {
        case key: view.moveCursor(s.value); break;
        case ins: view.insertChar(s.value); break;
        case bs: view.backspace(); break;
        case rep: view.replaceChar(s.value); break;
      }
    }
  }
  SkTextView view;
};

TEST_P(TextViewCaret, KeysInTextAndCaretOut) {
  const caret_case& c = GetParam();
  view.setText(c.text);
  apply(c.steps);
  int line, column;
  view.getCursor(&line, &column);
  EXPECT_EQ(view.getText(), c.expected_text);
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(column, c.column);
  EXPECT_EQ(view.getCursorPosition(), c.position);
}

// "\xF0\x9F\x98\x80" is U+1F600, two UTF-16 units.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TextViewCaret,
    testing::Values(
        caret_case{"end goes after the last character", "ab cd ef", {K(end)}, "ab cd ef", 2, 2, 8},
        caret_case{"home after end", "ab cd ef", {K(end), K(home)}, "ab cd ef", 0, 0, 0},
        caret_case{"right walks past the trailing blank", "ab cd ef", {K(right), K(right), K(right)}, "ab cd ef", 0,
                   3, 3},
        caret_case{"right at a line end goes to the next line", "ab cd ef",
                   {K(right), K(right), K(right), K(right)}, "ab cd ef", 1, 0, 3},
        caret_case{"right at the end of the text stays", "ab cd ef", {K(end), K(right)}, "ab cd ef", 2, 2, 8},
        caret_case{"left at a line start goes before the previous line's last", "ab cd ef", {K(down), K(left)},
                   "ab cd ef", 0, 2, 2},
        caret_case{"left at the start stays", "ab cd ef", {K(left)}, "ab cd ef", 0, 0, 0},
        caret_case{"down keeps the column", "ab cd ef", {K(right), K(down)}, "ab cd ef", 1, 1, 4},
        caret_case{"down on the last line stays", "ab cd ef", {K(end), K(down)}, "ab cd ef", 2, 2, 8},
        caret_case{"up on the first line stays", "ab cd ef", {K(right), K(up)}, "ab cd ef", 0, 1, 1},
        caret_case{"up from the second line goes to the first", "ab cd ef", {K(down), K(right), K(up)},
                   "ab cd ef", 0, 1, 1},
        caret_case{"up limits the column to the line", "ab cd ef", {K(end), K(up)}, "ab cd ef", 1, 2, 5},
        caret_case{"other keys do nothing", "ab", {K(enter), K(num0 + 5), K(backspace)}, "ab", 0, 0, 0},
        caret_case{"backspace on the last line stays on it", "ab cd ef", {K(end), B}, "ab cd e", 2, 1, 7},
        // Position 3 ends line 0 and starts line 1: the caret stays on its line.
        caret_case{"backspace to the start of a line stays on that line", "ab cd ef", {K(down), K(right), B},
                   "ab d ef", 1, 0, 3},
        caret_case{"insert at the start", "ab", {I('X')}, "Xab", 0, 1, 1},
        caret_case{"insert into an empty text", "", {I('a'), I('b')}, "ab", 0, 2, 2},
        caret_case{"codes keep their low 16 bits", "", {I(0x10041)}, "A", 0, 1, 1},
        caret_case{"backspace removes the character before", "abc", {K(right), K(right), B}, "ac", 0, 1, 1},
        caret_case{"backspace at the start does nothing", "abc", {B}, "abc", 0, 0, 0},
        caret_case{"replace the character at the caret", "abc", {K(right), R('X')}, "aXc", 0, 1, 1},
        caret_case{"replace at the end appends", "ab", {K(end), R('c')}, "abc", 0, 2, 2},
        caret_case{"replace with a surrogate code gives U+FFFD", "ab", {R(0xD800)}, "\xEF\xBF\xBD" "b", 0, 0, 0},
        caret_case{"replace beyond Unicode gives U+FFFD", "ab", {R(0x110000)}, "\xEF\xBF\xBD" "b", 0, 0, 0},
        caret_case{"right steps over a pair", "a\xF0\x9F\x98\x80" "b", {K(right), K(right)},
                   "a\xF0\x9F\x98\x80" "b", 0, 3, 3},
        caret_case{"left steps over a pair", "a\xF0\x9F\x98\x80" "b", {K(end), K(left), K(left)},
                   "a\xF0\x9F\x98\x80" "b", 0, 1, 1},
        caret_case{"backspace removes a whole pair", "a\xF0\x9F\x98\x80" "b", {K(end), K(left), B}, "ab", 0, 1, 1},
        caret_case{"backspace after a pair at the start removes it whole", "\xF0\x9F\x98\x80" "b", {K(right), B},
                   "b", 0, 0, 0},
        caret_case{"backspace after a pair that is the whole text", "\xF0\x9F\x98\x80", {K(end), B}, "", 0, 0, 0},
        caret_case{"right over a pair at the start", "\xF0\x9F\x98\x80" "b", {K(right)}, "\xF0\x9F\x98\x80" "b", 0,
                   2, 2},
        caret_case{"left over a pair at the start", "\xF0\x9F\x98\x80" "b", {K(right), K(left)},
                   "\xF0\x9F\x98\x80" "b", 0, 0, 0},
        caret_case{"backspace after a pair at the end", "a\xF0\x9F\x98\x80", {K(end), B}, "a", 0, 1, 1},
        caret_case{"replace at a pair at the end", "a\xF0\x9F\x98\x80", {K(right), R('b')}, "ab", 0, 1, 1},
        caret_case{"a pair typed in halves stays whole", "", {I(0xD83D), I(0xDE00)}, "\xF0\x9F\x98\x80", 0, 2, 2},
        caret_case{"a lone low half becomes U+FFFD", "", {I(0xDE00)}, "\xEF\xBF\xBD", 0, 1, 1},
        // A backspace drops a waiting high half: what comes next stands alone.
        caret_case{"a backspace drops a waiting high half", "ab", {K(end), I(0xD83D), B, I('x')}, "ax", 0, 2, 2},
        caret_case{"a high half without its partner becomes U+FFFD", "", {I(0xD83D), I('x')}, "\xEF\xBF\xBD" "x",
                   0, 2, 2},
        caret_case{"the first surrogate stored alone is U+FFFD after an edit", "\xED\xA0\x80" "b", {K(end), B},
                   "\xEF\xBF\xBD", 0, 1, 1},
        caret_case{"the last surrogate stored alone is U+FFFD after an edit", "\xED\xBF\xBF" "b", {K(end), B},
                   "\xEF\xBF\xBD", 0, 1, 1},
        caret_case{"replace at a pair replaces the pair", "\xF0\x9F\x98\x80" "b", {R('a')}, "ab", 0, 0, 0}),
    [](const testing::TestParamInfo<caret_case>& info) { return qvtest::case_name(info.param.source, info.index); });

TEST_F(TextViewCaret, StalePositionIsClampedBeforeEdits) {
  view.setSize(500, 100);
  view.setText("abcdef");
  view.moveCursor(end);
  ASSERT_EQ(view.getCursorPosition(), 6);
  // A new text does not move the caret...
  view.setText("ab");
  EXPECT_EQ(view.getCursorPosition(), 6);
  // ...but the edit acts inside the text: one character goes, not more.
  EXPECT_TRUE(view.backspace());
  EXPECT_EQ(view.getText(), "a");
  EXPECT_EQ(view.getCursorPosition(), 1);
  view.setText("xyz");
  view.moveCursor(end);
  view.setText("q");
  EXPECT_TRUE(view.insertChar('!'));
  EXPECT_EQ(view.getText(), "q!");
  EXPECT_EQ(view.getCursorPosition(), 2);
  view.setText("");
  EXPECT_FALSE(view.backspace());
  EXPECT_TRUE(view.replaceChar('z'));
  EXPECT_EQ(view.getText(), "z");
  // The first half of a pair is an edit too, though it only waits.
  view.moveCursor(end);
  view.setText("");
  EXPECT_TRUE(view.insertChar(0xD83D));
  EXPECT_EQ(view.getCursorPosition(), 0);
}

// The second line partly shown, then wholly below the box (where the caret
// cannot be located and its position is counted from the lines' text).
TEST_F(TextViewCaret, CaretOnAHiddenLineKeepsAUsablePosition) {
  const SkScalar spacing = view.getPaint()->getFontSpacing();
  for (SkScalar height : {spacing + 1, spacing - 1}) {
    view.setSize(view.getWidth(), height);
    view.setText("ab cd ef");
    view.moveCursor(home);
    EXPECT_TRUE(view.moveCursor(down));
    int line, column;
    view.getCursor(&line, &column);
    EXPECT_EQ(line, 1) << height;
    EXPECT_EQ(view.getCursorPosition(), 3) << height;
    EXPECT_TRUE(view.moveCursor(down));
    EXPECT_TRUE(view.moveCursor(right));
    EXPECT_EQ(view.getCursorPosition(), 7) << height;
    view.insertChar('X');
    EXPECT_EQ(view.getText(), "ab cd eXf") << height;
  }
}

// A caret left on a line the new text no longer has goes to the text's own
// last line, whether it goes up or left from the start of that line.
TEST_F(TextViewCaret, CaretFromALineTheTextLostLandsOnItsLastLine) {
  struct lost_line_case {
    const char* name;
    std::vector<int> to_line_two;  // on "ab cd ef", before the text becomes "ab"
    int key, line, column, position;
  };
  const lost_line_case cases[] = {
      {"up from the end", {end}, up, 0, 1, 1},
      {"left from the start", {home, down, down}, left, 0, 1, 1},
  };
  for (const lost_line_case& c : cases) {
    view.setText("ab cd ef");
    for (int k : c.to_line_two) view.moveCursor(k);
    view.setText("ab");
    EXPECT_TRUE(view.moveCursor(c.key)) << c.name;
    int line, column;
    view.getCursor(&line, &column);
    EXPECT_EQ(line, c.line) << c.name;
    EXPECT_EQ(column, c.column) << c.name;
    EXPECT_EQ(view.getCursorPosition(), c.position) << c.name;
  }
}

// In a box one character wide each line holds one byte: an edit finds the
// caret's line past every such line, not on the first.
TEST_F(TextViewCaret, EditsAmongOneByteLinesKeepTheCaretsLine) {
  view.setSize(view.getPaint()->measureText("a", 1) + 1, 200);
  view.setText("aaa");
  view.moveCursor(end);
  EXPECT_TRUE(view.backspace());
  int line, column;
  view.getCursor(&line, &column);
  EXPECT_EQ(view.getText(), "aa");
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(view.getCursorPosition(), 2);
  EXPECT_TRUE(view.insertChar('b'));
  view.getCursor(&line, &column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(view.getCursorPosition(), 3);
}

// What a caret change makes the window redraw: one pixel around the old and
// the new caret rectangles, and at each blink one pixel around the caret.
TEST(TextViewCaretRedraw, CoversOnePixelAroundTheCaret) {
  use_test_fonts();
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(200, 100, 0);
  auto* v = new SkTextView();
  v->setVisible(true);
  v->setReadOnly(false);
  v->setFocusable(true);
  v->setLocation(20, 10);
  v->setSize(150, 50);
  v->setMargin(5, 5);  // the widened rectangles stay inside the view
  w->addChildFront(v);
  v->unref();
  qvtest::step_clock clock;
  v->setClock(&clock);
  v->setText("abc");
  ASSERT_TRUE(v->setFocus());
  SkRect old, now;
  ASSERT_EQ(v->cursorRect(&old, true), 0);
  w->update();
  ASSERT_FALSE(w->isDirty());
  v->moveCursor(end);
  ASSERT_EQ(v->cursorRect(&now, false), 3);
  auto expect_dirty = [&](SkScalar left, SkScalar top, SkScalar right, SkScalar bottom, const char* what) {
    cairo_rectangle_int_t d = w->dirtyBounds();
    EXPECT_EQ(d.x, int(std::floor(20 + left - 1))) << what;
    EXPECT_EQ(d.y, int(std::floor(10 + top - 1))) << what;
    EXPECT_EQ(d.x + d.width, int(std::ceil(20 + right + 1))) << what;
    EXPECT_EQ(d.y + d.height, int(std::ceil(10 + bottom + 1))) << what;
  };
  expect_dirty(old.fLeft, std::min(old.fTop, now.fTop), now.fRight, std::max(old.fBottom, now.fBottom), "move");
  w->update();
  v->process();  // takes the blink's start
  w->update();
  clock.advance(SkTextView::kBlinkMs + 1);
  v->process();
  expect_dirty(now.fLeft, now.fTop, now.fRight, now.fBottom, "blink");
  // New margins move the text: the whole view is drawn again.
  w->update();
  v->setMargin(6, 5);
  expect_dirty(1, 1, 149, 49, "margins");  // the view's 150 x 50, less the one pixel the helper adds
}

TEST_F(TextViewCaret, KeysWithoutLinesKeepAValidCaret) {
  // An empty text: end cannot take the count of a line that has none.
  view.setText("");
  EXPECT_TRUE(view.moveCursor(end));
  int line, column;
  view.getCursor(&line, &column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(view.getCursorPosition(), 0);
  // A box without width has no lines at all.
  // The caret walks the text as one line: the first and the last position
  // included, up and down leave it.
  view.setSize(0, 100);
  view.setText("abc");
  const struct {
    int key, position;
  } walk[] = {{end, 3}, {right, 3}, {left, 2}, {up, 2}, {right, 3}, {down, 3}, {home, 0}, {left, 0}, {right, 1},
               {home, 0}};
  for (const auto& k : walk) {
    view.moveCursor(k.key);
    view.getCursor(&line, &column);
    EXPECT_EQ(line, 0) << k.key;
    EXPECT_EQ(column, k.position) << k.key;
    EXPECT_EQ(view.getCursorPosition(), k.position) << k.key;
  }
  view.insertChar('d');
  EXPECT_EQ(view.getText(), "dabc");
}

struct click_case {
  const char* source;
  bool readOnly;
  const char* at;  // the character whose box is clicked, or null for a point beside the text
  bool handled;
  int position;
};

TEST_F(TextViewCaret, ClicksPlaceTheCaretOnAnEditableView) {
  view.setSize(300, 100);
  view.setText("abc def");
  const click_case cases[] = {
      {"a click on the e", false, "abc d", true, 5},
      {"a click on the first character", false, "", true, 0},
      {"a click beside the text", false, nullptr, false, 0},
      {"a read-only view leaves clicks to the view", true, "abc d", false, 0},
  };
  for (const click_case& c : cases) {
    view.setReadOnly(c.readOnly);
    view.moveCursor(home);
    SkFontMetrics m;
    view.getPaint()->getFontMetrics(&m);
    SkScalar x = c.at ? view.getPaint()->measureText(c.at, std::strlen(c.at)) + 1 : 250;
    SkEvent click("click");
    click.setScalar("x", x);
    click.setScalar("y", -m.fAscent / 2);
    EXPECT_EQ(view.handleEvent(click), c.handled) << c.source;
    EXPECT_EQ(view.getCursorPosition(), c.position) << c.source;
  }
}

// A click moves the caret elsewhere: a high half typed before it is dropped,
// and what is typed next stands alone at the clicked place.
TEST_F(TextViewCaret, AClickDropsAWaitingHighHalf) {
  view.setSize(300, 100);
  view.setText("abc def");
  view.moveCursor(end);
  view.insertChar(0xD83D);
  SkFontMetrics m;
  view.getPaint()->getFontMetrics(&m);
  SkEvent click("click");
  click.setScalar("x", view.getPaint()->measureText("abc d", 5) + 1);
  click.setScalar("y", -m.fAscent / 2);
  ASSERT_TRUE(view.handleEvent(click));
  view.insertChar('x');
  EXPECT_EQ(view.getText(), "abc dxef");
  EXPECT_EQ(view.getCursorPosition(), 6);
}

TEST_F(TextViewCaret, EditsOnAReadOnlyView) {
  view.setText("abc");
  view.setReadOnly(true);
  EXPECT_FALSE(view.insertChar('x'));
  EXPECT_FALSE(view.backspace());
  SkRect before;
  view.cursorRect(&before, true);
  // Replacing works on a read-only view and leaves the caret as it was.
  EXPECT_TRUE(view.replaceChar('X'));
  EXPECT_EQ(view.getText(), "Xbc");
  SkRect after;
  EXPECT_EQ(view.cursorRect(&after, false), 0);
  EXPECT_EQ(before, after);
}

TEST_F(TextViewCaret, CaretRectangleAndItsFallback) {
  view.setMargin(3, 4);
  view.setText("ab");
  SkRect r;
  ASSERT_EQ(view.cursorRect(&r, true), 0);
  SkFontMetrics m;
  view.getPaint()->getFontMetrics(&m);
  EXPECT_FLOAT_EQ(r.fLeft, 3);
  EXPECT_FLOAT_EQ(r.fBottom, 4 - m.fAscent);
  EXPECT_FLOAT_EQ(r.fTop, 4);
  // An empty text cannot be located: one pixel wide, 20 high, at the margins.
  view.setText("");
  EXPECT_LT(view.cursorRect(&r, true), 0);
  EXPECT_EQ(r, SkRect::MakeLTRB(3, 4, 4, 24));
  // Asked again without recompute, the stored rectangle is answered.
  EXPECT_EQ(view.cursorRect(&r, false), 0);
}

TEST_F(TextViewCaret, AutoSizeFollowsTheText) {
  const SkPaint& p = *view.getPaint();
  SkTextView wide;
  wide.setMargin(4, 2);
  wide.setAutoSize(SkTextView::kWidth_AutoSize);
  wide.setText("hello");
  EXPECT_FLOAT_EQ(wide.getWidth(), p.measureText("hello", 5) + 8);
  // Setting another width does not last while the text has a width.
  wide.setWidth(300);
  EXPECT_FLOAT_EQ(wide.getWidth(), p.measureText("hello", 5) + 8);
  wide.setText("");
  EXPECT_FLOAT_EQ(wide.getWidth(), p.measureText("hello", 5) + 8);

  // Another paint measures the text again.
  sk_sp<SkPaint> big(new SkPaint(p));
  big->setTextSize(p.getTextSize() * 2);
  wide.setText("hello");
  wide.setPaint(big.get());
  EXPECT_FLOAT_EQ(wide.getWidth(), big->measureText("hello", 5) + 8);

  SkTextView tall;
  tall.setMargin(4, 3);
  tall.setAutoSize(SkTextView::kHeight_AutoSize);
  EXPECT_FLOAT_EQ(tall.getHeight(), 6);  // no width, no lines
  tall.setWidth(p.measureText("ab ", 3) + 1 + 8);
  tall.setText("ab cd ef");
  EXPECT_FLOAT_EQ(tall.getHeight(), 3 * p.getFontSpacing() + 6);
  // The text fits on one line when the width less both margins holds it,
  // and wraps when it is one pixel short.
  tall.setWidth(p.measureText("ab cd ef", 8) + 9);
  EXPECT_FLOAT_EQ(tall.getHeight(), p.getFontSpacing() + 6);
  tall.setWidth(p.measureText("ab cd ef", 8) + 7);
  EXPECT_FLOAT_EQ(tall.getHeight(), 2 * p.getFontSpacing() + 6);
  tall.setWidth(p.measureText("ab cd ef", 8) + 9);
  // A change made to the assigned paint itself is measured when the mode is set.
  sk_sp<SkPaint> shared(new SkPaint(p));
  wide.setPaint(shared.get());
  shared->setTextSize(p.getTextSize() * 3);
  wide.setMultiLine(true);
  EXPECT_FLOAT_EQ(wide.getWidth(), shared->measureText("hello", 5) + 8);
  // The text box sits inside the margins.
  EXPECT_EQ(tall.textBox().box(), SkRect::MakeLTRB(4, 3, tall.getWidth() - 4, tall.getHeight() - 3));
}

}  // namespace
