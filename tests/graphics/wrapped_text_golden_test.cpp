// Wrapped text boxes drawn with each horizontal and vertical alignment,
// compared with golden pictures (tests/graphics/golden/wrapped_text_*.png,
// tolerance 1 per channel). The box is inset in the picture, so a line
// placed outside it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "canvas_test_util.h"
#include "graphics/sk_wrapped_text.h"
#include "tests/case_name.h"

namespace {

struct align_case {
  const char* source;  // also the golden picture's name
  SkPaint::Align horizontal;
  SkWrappedText::VerticalAlign vertical;
  SkWrappedText::Mode mode;
};

void PrintTo(const align_case& c, std::ostream* os) { *os << c.source; }

class WrappedTextGolden : public testing::TestWithParam<align_case> {
 protected:
  static void SetUpTestSuite() { use_test_fonts(); }
};

TEST_P(WrappedTextGolden, MatchesItsPicture) {
  const align_case& c = GetParam();
  SkBitmap b = blank_bitmap(72, 64);
  SkCanvas canvas(b);
  SkPaint frame;
  frame.setColor(0xFFD0D0E0);
  canvas.drawRect(SkRect::MakeLTRB(4, 0, 68, 60), frame);
  SkPaint paint;
  paint.setTextAlign(c.horizontal);
  paint.setAntiAlias(true);
  paint.setColor(0xFF203060);
  SkWrappedText box;
  box.setBox(4, 0, 68, 60);
  box.setVerticalAlign(c.vertical);
  box.setMode(c.mode);
  const char* text = "Wrap me into a few short lines";
  box.drawText(&canvas, text, std::strlen(text), paint);
  EXPECT_TRUE(matches_golden(b, std::string("wrapped_text_") + c.source));
}

constexpr SkWrappedText::Mode kWrap = SkWrappedText::kLineBreak_Mode;

INSTANTIATE_TEST_SUITE_P(
    Alignments, WrappedTextGolden,
    testing::Values(align_case{"left_top", SkPaint::kLeft_Align, SkWrappedText::kStart_Align, kWrap},
                    align_case{"center_top", SkPaint::kCenter_Align, SkWrappedText::kStart_Align, kWrap},
                    align_case{"right_top", SkPaint::kRight_Align, SkWrappedText::kStart_Align, kWrap},
                    align_case{"left_middle", SkPaint::kLeft_Align, SkWrappedText::kCenter_Align, kWrap},
                    align_case{"center_middle", SkPaint::kCenter_Align, SkWrappedText::kCenter_Align, kWrap},
                    align_case{"right_bottom", SkPaint::kRight_Align, SkWrappedText::kEnd_Align, kWrap},
                    // One-line mode places the block as if it had one line.
                    align_case{"one_line_middle", SkPaint::kLeft_Align, SkWrappedText::kCenter_Align,
                               SkWrappedText::kOneLine_Mode}),
    [](const testing::TestParamInfo<align_case>& info) { return qvtest::case_name(info.param.source, info.index); });

}  // namespace
