// Boundaries of wrapped text a user reaches: no text at all, U+FFFF as the
// last character of the first plane, boxes one pixel wide or less, a hit
// on the top edge of a character's box, and points below the last line.
#include <gtest/gtest.h>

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

}  // namespace
