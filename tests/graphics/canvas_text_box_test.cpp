// Line breaking and placement of wrapped text, on structure rather than
// pixel widths: where lines break, how many there are, where the block sits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas_test_util.h"
#include "graphics/sk_wrapped_text.h"

namespace {

class WrappedText : public testing::Test {
 protected:
  static void SetUpTestSuite() { use_test_fonts(); }
  void SetUp() override { paint.setTextSize(20); }

  SkScalar width(const char* s) const { return paint.measureText(s, std::strlen(s)); }
  std::vector<std::string> lines(const std::string& text, SkScalar w) const {
    std::vector<std::string> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      size_t n = SkWrappedText::breakLine(p, end, paint, w);
      out.emplace_back(p, n);
      p += n;
    }
    return out;
  }
  SkPaint paint;
};

TEST_F(WrappedText, BlankAtTheBreakStaysOnTheFirstLine) {
  SkScalar w = width("ab ") + 1;
  EXPECT_EQ(lines("ab cd", w), (std::vector<std::string>{"ab ", "cd"}));
  EXPECT_EQ(lines("ab   cd", width("ab") + 1), (std::vector<std::string>{"ab   ", "cd"}));
}

TEST_F(WrappedText, LongWordSplitsWhereItOverflows) {
  EXPECT_EQ(lines("abcdef", width("abc") + 1), (std::vector<std::string>{"abc", "def"}));
  // A single character wider than the box still makes a line.
  EXPECT_EQ(lines("WW", 2), (std::vector<std::string>{"W", "W"}));
}

TEST_F(WrappedText, LineFeedIsABlankNotABreak) {
  EXPECT_EQ(lines("a\nb", 1000), (std::vector<std::string>{"a\nb"}));
}

TEST_F(WrappedText, MultiByteCharactersStayWhole) {
  std::string text = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  for (const std::string& line : lines(text, width("\xC3\xA9\xC3\xA9") + 1)) EXPECT_EQ(line.size() % 2, 0u) << line;
}

// A line's length is counted in UTF-16 units, as scripts count a string:
// a character past U+FFFF takes two.
TEST_F(WrappedText, LineLengthCountsUtf16Units) {
  SkWrappedText box;
  box.setBox(0, 0, 1000, 100);
  const std::string text = "a\xF0\x9F\x98\x80" "b";
  box.setText(text.data(), text.size(), &paint);
  EXPECT_EQ(box.lineCharCount(0), 4);
}

TEST_F(WrappedText, CountLines) {
  EXPECT_EQ(SkWrappedText::countLinesIn("", 0, paint, 10), 1);
  EXPECT_EQ(SkWrappedText::countLinesIn("", 0, paint, 0), 0);
  EXPECT_EQ(SkWrappedText::countLinesIn("ab cd ef", 8, paint, width("ab ") + 1), 3);
  EXPECT_EQ(SkWrappedText::countLinesIn("ab cd ef", 8, paint, -5), 0);
}

// The rows that received ink.
std::vector<int> inked_rows(const SkBitmap& b) {
  std::vector<int> rows;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (pixel(b, x, y) != 0xFFFFFFFF) {
        rows.push_back(y);
        break;
      }
  return rows;
}

struct placement {
  SkWrappedText::VerticalAlign align;
  SkWrappedText::Mode mode;
};

std::vector<int> draw_box(const SkPaint& paint, placement how, const char* text, SkScalar top = 0) {
  SkBitmap b = blank_bitmap(60, 120);
  SkCanvas c(b);
  SkWrappedText box;
  box.setBox(0, top, 40, top + 120);
  box.setVerticalAlign(how.align);
  box.setMode(how.mode);
  box.drawText(&c, text, std::strlen(text), paint);
  return inked_rows(b);
}

TEST_F(WrappedText, VerticalAlignmentPlacesTheBlock) {
  const char* three = "ab cd ef";
  SkWrappedText::Mode wrap = SkWrappedText::kLineBreak_Mode;
  auto top = draw_box(paint, {SkWrappedText::kStart_Align, wrap}, three);
  auto centre = draw_box(paint, {SkWrappedText::kCenter_Align, wrap}, three);
  auto bottom = draw_box(paint, {SkWrappedText::kEnd_Align, wrap}, three);
  ASSERT_FALSE(top.empty());
  ASSERT_FALSE(centre.empty());
  ASSERT_FALSE(bottom.empty());
  // Three lines take the spacing F three times: the block of height 3F moves
  // by (H - 3F) / 2 for centre and H - 3F for end.
  double block = 3 * double(paint.getFontSpacing());
  EXPECT_NEAR(centre.front() - top.front(), (120 - block) / 2, 1);
  EXPECT_NEAR(bottom.front() - top.front(), 120 - block, 1);
  // One-line mode centres as if there were one line, so the block starts lower.
  auto one_line = draw_box(paint, {SkWrappedText::kCenter_Align, SkWrappedText::kOneLine_Mode}, three);
  EXPECT_GT(one_line.front(), centre.front());
}

TEST_F(WrappedText, ZeroWidthOrEmptyTextDrawsNothing) {
  SkBitmap b = blank_bitmap(20, 20);
  SkCanvas c(b);
  SkWrappedText box;
  box.setBox(10, 0, 10, 20);
  box.drawText(&c, "abc", 3, paint);
  box.setBox(0, 0, -5, 20);
  box.drawText(&c, "abc", 3, paint);
  box.setBox(0, 0, 20, 20);
  box.drawText(&c, "", 0, paint);
  EXPECT_TRUE(inked_rows(b).empty());
}

TEST_F(WrappedText, StepsThatDoNotMoveDownDrawOneLine) {
  SkBitmap b = blank_bitmap(60, 60);
  SkCanvas c(b);
  SkWrappedText box;
  box.setBox(0, 0, 20, 60);
  box.setSpacing(0, -100);
  box.drawText(&c, "ab cd ef gh", 11, paint);
  EXPECT_FALSE(inked_rows(b).empty());
}

// A step of zero or a little upwards would lay the next lines over the
// first: only the first is drawn, and only it has a caret.
class WrappedTextStepInPlace : public WrappedText, public testing::WithParamInterface<SkScalar> {};

TEST_P(WrappedTextStepInPlace, OnlyTheFirstLineIsDrawnAndLocated) {
  const std::string text = "ab cd ef gh";
  SkWrappedText box;
  box.setBox(0, 0, width("ab ") + 1, 60);
  box.setSpacing(0, GetParam());
  box.setText(text.data(), text.size(), &paint);
  ASSERT_GE(box.countLines(), 2);
  SkBitmap all = blank_bitmap(60, 60), first = blank_bitmap(60, 60);
  SkCanvas on_all(all), on_first(first);
  box.drawText(&on_all, text.data(), text.size(), paint);
  box.drawText(&on_first, "ab ", 3, paint);
  ASSERT_FALSE(inked_rows(first).empty());
  EXPECT_EQ(std::memcmp(all.getPixels(), first.getPixels(), size_t(all.rowBytes()) * 60), 0);

  SkRect caret;
  int line = 0, column = 1;
  EXPECT_EQ(box.locateCursor(&line, &column, &caret, nullptr), 1);
  line = 1, column = 0;
  EXPECT_EQ(box.locateCursor(&line, &column, &caret, nullptr), -99);
}

INSTANTIATE_TEST_SUITE_P(Steps, WrappedTextStepInPlace, testing::Values(SkScalar(0), SkScalar(-1)),
                         [](const testing::TestParamInfo<SkScalar>& info) {
                           return info.param == 0 ? std::string("Zero") : std::string("OnePixelUp");
                         });

// A box over the own text, two words per line at the paint's size.
struct caret_box {
  explicit caret_box(const SkPaint& paint, const std::string& text, SkScalar width, SkScalar height = 200) {
    box.setBox(0, 0, width, height);
    box.setText(text.data(), text.size(), &paint);
  }
  SkWrappedText box;
};

TEST_F(WrappedText, LineStartsAndCharacterCounts) {
  std::string text = "ab cd \xE2\x82\xAC" "f";  // the euro sign is three bytes, one unit
  caret_box b(paint, text, width("ab ") + 1);
  ASSERT_EQ(b.box.countLines(), 3);
  size_t length;
  const char* start = b.box.lineStart(1, &length);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(std::string(start, length), "cd ");
  start = b.box.lineStart(2, &length);
  EXPECT_EQ(std::string(start, length), "\xE2\x82\xAC" "f");
  EXPECT_EQ(b.box.lineCharCount(2), 2);
  EXPECT_EQ(b.box.lineCharCount(0), 3);
  // Past the last line: the end of the text, with nothing in it.
  size_t first_length;
  const char* first = b.box.lineStart(0, &first_length);
  start = b.box.lineStart(5, &length);
  EXPECT_EQ(size_t(start - first), text.size());
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(b.box.lineCharCount(7), -1);
  // A line count smaller than the lines walked answers none.
  EXPECT_EQ(b.box.lineStart(3, &length, 1), nullptr);
}

TEST_F(WrappedText, CaretCodesForBadRequests) {
  caret_box b(paint, "ab cd", width("ab ") + 1);
  SkRect r;
  int line = 0, column = -1;
  EXPECT_EQ(b.box.locateCursor(&line, &column, &r, nullptr), -1);
  line = 2, column = 0;
  EXPECT_EQ(b.box.locateCursor(&line, &column, &r, nullptr), -2);
  caret_box empty(paint, "", 50);
  line = 0;
  EXPECT_EQ(empty.box.locateCursor(&line, &column, &r, nullptr), -3);
  // The second line lies below the height limit.
  caret_box low(paint, "ab cd", width("ab ") + 1, 20);
  line = 1;
  EXPECT_EQ(low.box.locateCursor(&line, &column, &r, nullptr), -99);
}

// A character beyond the first plane is two units of the column: column 3
// of an emoji and "ab" is after the "a".
TEST_F(WrappedText, CaretColumnsCountACharacterBeyondTheFirstPlaneTwice) {
  const std::string emoji = "\xF0\x9F\x98\x80";
  caret_box b(paint, emoji + "ab", 200);
  SkRect caret;
  int line = 0, column = 3;
  EXPECT_EQ(b.box.locateCursor(&line, &column, &caret, nullptr), 3);
  EXPECT_NEAR(caret.fLeft, width((emoji + "a").c_str()), 0.01);
}

TEST_F(WrappedText, CaretAndHitAgree) {
  std::string text = "\xE2\x82\xAC" "b cd";
  caret_box b(paint, text, width("\xE2\x82\xAC" "b ") + 1);
  SkRect caret;
  int line = 1, column = 1;
  // The three-byte character counts once in the position.
  EXPECT_EQ(b.box.locateCursor(&line, &column, &caret, nullptr), 4);
  EXPECT_LT(caret.fBottom, caret.fTop);  // from the baseline up to the ascent line
  EXPECT_NEAR(caret.fLeft, width("c"), 0.01);

  SkPoint inside{caret.fLeft + 1, (caret.fTop + caret.fBottom) / 2};
  int hit_line = -5, hit_column = -5;
  SkRect hit;
  EXPECT_EQ(b.box.locateCursor(&hit_line, &hit_column, &hit, &inside), 4);
  EXPECT_EQ(hit_line, 1);
  EXPECT_EQ(hit_column, 1);
  // Below the baseline, in the descent, nothing is hit.
  SkPoint below{caret.fLeft + 1, caret.fTop + 2};
  EXPECT_EQ(b.box.locateCursor(&hit_line, &hit_column, &hit, &below), -99);
}

}  // namespace
