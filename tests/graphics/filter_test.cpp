// Colour filters on premultiplied pixels and the blur mask filter.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "graphics/sk_color_filter.h"
#include "graphics/sk_mask_filter.h"

namespace {

struct gray_case {
  const char* name;
  SkPMColor in;
  SkPMColor out;
};

void PrintTo(const gray_case& c, std::ostream* os) { *os << c.name; }

const gray_case kGrays[] = {
    {"red", 0xFFFF0000, 0xFF575757},          {"green", 0xFF00FF00, 0xFF7F7F7F},
    {"blue", 0xFF0000FF, 0xFF272727},         {"white", 0xFFFFFFFF, 0xFFFFFFFF},
    {"black", 0xFF000000, 0xFF000000},        {"half_red", 0x80800000, 0x802C2C2C},
    {"transparent", 0x00000000, 0x00000000},
};

class Gray : public testing::TestWithParam<gray_case> {};

TEST_P(Gray, WeighsElevenSixteenFiveOverThirtyTwo) {
  SkGrayScaleColorFilter f;
  SkPMColor out = 0;
  f.filterSpan(&GetParam().in, 1, &out);
  EXPECT_EQ(out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Pixels, Gray, testing::ValuesIn(kGrays),
                         [](const testing::TestParamInfo<gray_case>& i) { return std::string(i.param.name); });

TEST(Lighting, WhiteMulAndZeroAddChangeNothing) {
  std::vector<SkPMColor> px = {0xFF123456, 0x80402010, 0x00000000, 0xFFFFFFFF, 0x01010101};
  std::vector<SkPMColor> out(px.size());
  for (SkColor mul : {0xFFFFFFFFu, 0x00FFFFFFu}) {
    SkLightingColorFilter f(mul, 0);
    f.filterSpan(px.data(), int(px.size()), out.data());
    EXPECT_EQ(out, px);
  }
}

TEST(Lighting, MultipliesAddsAndStaysPremultiplied) {
  SkLightingColorFilter f(0xFF800000, 0xFF00FF40);
  SkPMColor in[2] = {0xFFFF8040, 0x80808080};
  SkPMColor out[2];
  f.filterSpan(in, 2, out);
  EXPECT_EQ(out[0], 0xFF80FF40u);
  // Half alpha: the add is scaled by it and nothing passes the alpha.
  EXPECT_EQ(out[1], 0x80408020u);
  EXPECT_EQ(f.filterColor(0xFFFFFFFF), 0xFF80FF40u);
}

// A colour that is not opaque goes through premultiplication and back: each
// channel comes back rounded to the nearest level, not cut one below.
TEST(FilterColor, SemiTransparentColoursRoundBackToTheirChannels) {
  SkLightingColorFilter identity(0xFFFFFFFF, 0);
  const SkColor kept[] = {0x80FF8040, 0x80808080, 0x40FFFFFF, 0xFE010203, 0x02FF00FF, 0x01FFFFFF};
  for (SkColor c : kept) EXPECT_EQ(identity.filterColor(c), c) << std::hex << c;
  // Red at half alpha grays to 0x2C premultiplied, which is 88.2 of 255.
  SkGrayScaleColorFilter gray;
  EXPECT_EQ(gray.filterColor(0x80FF0000), 0x80585858u);
  EXPECT_EQ(gray.filterColor(0x00FF0000), 0x00000000u);
}

TEST(Blur, RadiusZeroOrLessMakesNoFilter) {
  EXPECT_EQ(SkBlurMaskFilter::Create(0, SkBlurMaskFilter::kNormal_BlurStyle), nullptr);
  EXPECT_EQ(SkBlurMaskFilter::Create(-3, SkBlurMaskFilter::kNormal_BlurStyle), nullptr);
}

TEST(Blur, RadiusIsCappedAndScaledUnlessIgnoringTheTransform) {
  SkMaskFilter* huge = SkBlurMaskFilter::Create(1e9f, SkBlurMaskFilter::kNormal_BlurStyle);
  EXPECT_LE(huge->margin(1e6f), int(SkBlurMaskFilter::kMaxBlurRadius));
  huge->unref();
  SkMaskFilter* scaled = SkBlurMaskFilter::Create(4, SkBlurMaskFilter::kNormal_BlurStyle);
  SkMaskFilter* fixed = SkBlurMaskFilter::Create(4, SkBlurMaskFilter::kNormal_BlurStyle,
                                                 SkBlurMaskFilter::kIgnoreTransform_BlurFlag);
  EXPECT_EQ(scaled->margin(2), 8);
  EXPECT_EQ(fixed->margin(2), 4);
  scaled->unref();
  fixed->unref();
}

// The middle row of a 21x21 mask holding a solid block of rows 5 to 15 and
// columns left to right - 1 (an 11x11 square by default), blurred by 2.
std::vector<uint8_t> blurred_row(SkBlurMaskFilter::BlurStyle style, int left = 5, int right = 16) {
  constexpr int kSide = 21;
  std::vector<uint8_t> m(kSide * kSide, 0);
  for (int y = 5; y < 16; ++y)
    for (int x = left; x < right; ++x) m[size_t(y * kSide + x)] = 255;
  SkMaskFilter* f = SkBlurMaskFilter::Create(2, style);
  f->filterMask(m.data(), kSide, kSide, kSide, 1);
  f->unref();
  return std::vector<uint8_t>(m.begin() + 10 * kSide, m.begin() + 11 * kSide);
}

struct style_case {
  const char* name;
  SkBlurMaskFilter::BlurStyle style;
  bool inside_full;   // the middle of the run stays 255
  bool edge_inside;   // a pixel just inside the run keeps coverage
  bool outside;       // coverage spreads outside the run
};

void PrintTo(const style_case& c, std::ostream* os) { *os << c.name; }

const style_case kStyles[] = {
    {"normal", SkBlurMaskFilter::kNormal_BlurStyle, true, true, true},
    {"solid", SkBlurMaskFilter::kSolid_BlurStyle, true, true, true},
    {"outer", SkBlurMaskFilter::kOuter_BlurStyle, false, false, true},
    {"inner", SkBlurMaskFilter::kInner_BlurStyle, true, true, false},
};

class BlurStyles : public testing::TestWithParam<style_case> {};

TEST_P(BlurStyles, CombineOriginalAndBlurredCoverage) {
  std::vector<uint8_t> m = blurred_row(GetParam().style);
  EXPECT_EQ(m[10] == 255, GetParam().inside_full);
  EXPECT_EQ(m[5] > 0, GetParam().edge_inside);
  EXPECT_EQ(m[4] > 0, GetParam().outside);
  EXPECT_EQ(m[0], 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m[size_t(i)], m[size_t(20 - i)]) << i;  // symmetric
}

// A band across the whole width: its first and last columns are covered
// and lie on the mask's edges, where they combine like any other.
TEST_P(BlurStyles, EdgeColumnsOfTheMaskCombineLikeTheRest) {
  std::vector<uint8_t> m = blurred_row(GetParam().style, 0, 21);
  EXPECT_EQ(m[0], m[20]);
  EXPECT_EQ(m[0] > 0, GetParam().edge_inside);
}

// A mask whose rows are followed by bytes of something else (a stride past
// the width) is combined up to each row's width only: the bytes between the
// rows keep their value, whatever the style.
TEST_P(BlurStyles, BytesBetweenTheRowsAreLeftAlone) {
  constexpr int kWidth = 9, kHeight = 6, kStride = kWidth + 1;
  constexpr uint8_t kOther = 90;
  std::vector<uint8_t> m(kStride * kHeight, kOther);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) m[size_t(y * kStride + x)] = x < 3 ? 200 : 0;
  SkMaskFilter* f = SkBlurMaskFilter::Create(1, GetParam().style);
  f->filterMask(m.data(), kWidth, kHeight, kStride, 1);
  f->unref();
  for (int y = 0; y < kHeight; ++y) EXPECT_EQ(m[size_t(y * kStride + kWidth)], kOther) << y;
}

INSTANTIATE_TEST_SUITE_P(Styles, BlurStyles, testing::ValuesIn(kStyles),
                         [](const testing::TestParamInfo<style_case>& i) { return std::string(i.param.name); });

// A span is filtered up to its count and no further: the pixels after it
// in the same buffer stay as they were.
TEST(ColorFilterSpan, WritesExactlyCountPixels) {
  SkGrayScaleColorFilter gray;
  SkLightingColorFilter lighting(0xFF808080, 0xFF000040);
  for (const SkColorFilter* f : {static_cast<const SkColorFilter*>(&gray), static_cast<const SkColorFilter*>(&lighting)}) {
    for (int count : {0, 1, 3}) {
      SCOPED_TRACE(count);
      std::vector<SkPMColor> src(5, 0xFFFF0000), out(5, 0x12345678);
      f->filterSpan(src.data(), count, out.data());
      for (int i = 0; i < 5; ++i) EXPECT_EQ(out[size_t(i)] == 0x12345678, i >= count) << i;
    }
  }
}

}  // namespace
