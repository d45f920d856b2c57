// Boundaries of wrapped text a user reaches: no text at all, U+FFFF as the
// last character of the first plane, boxes one pixel wide or less, a hit
// on the top edge of a character's box, points below the last line, a line
// whose top lies exactly at the box's height, one whose bottom lies
// exactly at the canvas's top, and a caret column far past the end.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "canvas_test_util.h"
#include "graphics/sk_wrapped_text.h"

namespace {

class WrappedTextBoundary : public testing::Test {
 protected:
  static void SetUpTestSuite() { use_test_fonts(); }
  void SetUp() override { paint.setTextSize(20); }

  SkScalar width(const std::string& s) const { return paint.measureText(s.data(), s.size()); }
  void set(const std::string& text, SkScalar box_width) {
    box.setBox(0, 0, box_width, 200);
    box.setText(text.data(), text.size(), &paint);
  }
  // The answer for the caret at (line, column), its box in *rect.
  int caret(int line, int column, SkRect* rect) const { return box.locateCursor(&line, &column, rect, nullptr); }

  SkPaint paint;
  SkWrappedText box;
};

// No text, whatever length comes with it, is the empty text: one line
// without characters.
TEST_F(WrappedTextBoundary, NullTextIsEmpty) {
  box.setBox(0, 0, 100, 100);
  box.setText(nullptr, 5, &paint);
  EXPECT_TRUE(box.text().empty());
  EXPECT_EQ(box.countLines(), 1);
  EXPECT_EQ(box.lineCharCount(0), -1);
}

// U+FFFF is one UTF-16 unit: column 2 lies after the "a" that follows it.
TEST_F(WrappedTextBoundary, LastCharacterOfTheFirstPlaneIsOneColumn) {
  const std::string last = "\xEF\xBF\xBF";
  set(last + "ab", 1000);
  SkRect rect;
  EXPECT_EQ(caret(0, 2, &rect), 2);
  EXPECT_NEAR(rect.fLeft, width(last + "a"), 0.01);
  EXPECT_EQ(box.lineCharCount(0), 3);
}

// A box one pixel wide or less still holds a character on each line.
TEST_F(WrappedTextBoundary, BoxesOnePixelWideOrLessStillLocateCarets) {
  for (SkScalar w : {SkScalar(1), SkScalar(0.5)}) {
    SCOPED_TRACE(w);
    set("ab", w);
    ASSERT_EQ(box.countLines(), 2);
    SkRect rect;
    EXPECT_EQ(caret(0, 0, &rect), 0);
    EXPECT_EQ(caret(1, 0, &rect), 1);
    EXPECT_GT(rect.fTop, 0);  // the second line's baseline
  }
}

// A character's box runs from its ascent line (included) down to its
// baseline (excluded); below the last line no character is hit.
TEST_F(WrappedTextBoundary, HitsIncludeTheAscentLineAndStopAtTheLastLine) {
  set("ab", 1000);
  SkRect c;
  ASSERT_EQ(caret(0, 1, &c), 1);
  ASSERT_LT(c.fBottom, c.fTop);  // from the baseline up to the ascent line
  auto hit = [&](SkPoint at, int* line, int* column) {
    SkRect r;
    return box.locateCursor(line, column, &r, &at);
  };
  int line = -5, column = -5;
  EXPECT_EQ(hit({c.fLeft + 1, c.fBottom}, &line, &column), 1);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(column, 1);
  SkScalar step = paint.getFontSpacing();
  for (SkScalar x : {SkScalar(0), SkScalar(1), c.fLeft + 1}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(hit({x, c.fBottom + step + 1}, &line, &column), -99);
  }
}

// Laid out from the top of a box at y = 0, the second line's top lies at
// ((0 - ascent) + step) + ascent: with the box exactly that high the line
// is neither drawn nor located, a little higher and it is.
TEST_F(WrappedTextBoundary, LineWhoseTopReachesTheHeightIsLeftOut) {
  const std::string text = "ab cd";
  SkFontMetrics m;
  SkScalar step = paint.getFontMetrics(&m);
  SkScalar reach = ((SkScalar(0) + SkScalar(0) - m.fAscent) + step) + m.fAscent;
  SkBitmap first = blank_bitmap(60, 80);
  SkCanvas on_first(first);
  box.setBox(0, 0, width("ab ") + 1, 80);
  box.drawText(&on_first, "ab ", 3, paint);
  for (SkScalar height : {reach, std::nextafter(reach, SkScalar(1000))}) {
    SCOPED_TRACE(height);
    bool second = height > reach;
    box.setBox(0, 0, width("ab ") + 1, height);
    box.setText(text.data(), text.size(), &paint);
    ASSERT_EQ(box.countLines(), 2);
    SkRect rect;
    EXPECT_EQ(caret(1, 0, &rect), second ? 3 : -99);
    SkBitmap all = blank_bitmap(60, 80);
    SkCanvas on_all(all);
    box.drawText(&on_all, text.data(), text.size(), paint);
    EXPECT_EQ(std::memcmp(all.getPixels(), first.getPixels(), size_t(all.rowBytes()) * 80) == 0, !second);
  }
}

// A line whose bottom (baseline, descent and leading) lies exactly at the
// canvas's top y = 0 is wholly above it: it is skipped, though a translated
// canvas would show it, while one a little lower is drawn and located.
TEST_F(WrappedTextBoundary, LineEndingAtTheCanvasTopIsSkipped) {
  SkFontMetrics m;
  paint.getFontMetrics(&m);
  // The box top whose first line's bottom, computed as layout does, is 0.
  auto bottom = [&](SkScalar top) { return ((SkScalar(0) + top - m.fAscent) + m.fDescent) + m.fLeading; };
  SkScalar top = m.fAscent - m.fDescent - m.fLeading;
  for (int i = 0; i < 4096 && bottom(top) != 0; ++i) top = std::nextafter(top, bottom(top) > 0 ? -1000.f : 1000.f);
  ASSERT_EQ(bottom(top), 0);
  for (SkScalar t : {top, std::nextafter(top, SkScalar(1000))}) {
    SCOPED_TRACE(t);
    bool shown = bottom(t) > 0;
    box.setBox(0, t, 1000, t + 200);
    box.setText("ab", 2, &paint);
    SkRect rect;
    EXPECT_EQ(caret(0, 0, &rect), shown ? 0 : -99);
    SkBitmap b = blank_bitmap(60, 60);
    SkCanvas c(b);
    c.translate(0, 40);
    box.drawText(&c, "ab", 2, paint);
    bool inked = false;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) inked = inked || pixel(b, x, y) != 0xFFFFFFFF;
    EXPECT_EQ(inked, shown);
  }
}

// A caret column far past the end of the text (as large as a script's
// integer goes) stops at the end: the box stands after the last character.
TEST_F(WrappedTextBoundary, CaretColumnFarPastTheEndStopsThere) {
  set("ab", 1000);
  SkRect rect;
  EXPECT_GE(caret(0, INT32_MAX, &rect), 0);
  EXPECT_NEAR(rect.fLeft, width("ab"), 0.01);
}

}  // namespace
