/*
 * Checks nearest and bilinear resizing of 32-bit bitmaps against hand-computed pixels, stored
 * golden images and degenerate input. Small sources are built from a function of x and y, so an
 * expected pixel can be worked out from its coordinates. Where a rule holds for both resizers, a
 * test loops over them through one function pointer type. The return value and the state of the
 * output bitmap are checked separately, since an empty target still counts as success while an
 * unusable source or an oversized target does not.
 */
#include "graphics/resample.h"

#include <gtest/gtest.h>

#include "tests/graphics/image_test_util.h"

namespace {

using resampler = bool (*)(const SkBitmap&, int, int, SkBitmap*);

// Going from 4 to 2 makes the step 4 / 2 = 2, so target column 1 reads source column 2, whose red
// is 2 * 10 = 20. Sampling from pixel centres would land elsewhere and fail here.
TEST(Resample, NearestTakesTopLeftAlignedPixels) {
  SkBitmap src = make_bitmap(4, 4, [](int x, int y) { return packARGB(255, x * 10, y * 10, 0); });
  SkBitmap out;
  ASSERT_TRUE(resizeNearest(src, 2, 2, &out));
  EXPECT_EQ(*out.getAddr32(0, 0), packARGB(255, 0, 0, 0));
  EXPECT_EQ(*out.getAddr32(1, 0), packARGB(255, 20, 0, 0));
  EXPECT_EQ(*out.getAddr32(0, 1), packARGB(255, 0, 20, 0));
  EXPECT_EQ(*out.getAddr32(1, 1), packARGB(255, 20, 20, 0));
  EXPECT_EQ(out.config(), SkBitmap::kARGB_8888_Config);
  EXPECT_TRUE(out.isOpaque());
}

// The step is 2 / 4 = 0.5. Target 1 samples at 0.5, half red and half blue, and 127.5 is cut to
// 127. Target 3 samples at 1.5, where there is no column 2 to mix in, so column 1 stands alone.
TEST(Resample, BilinearHoldsTheLastColumn) {
  SkBitmap src = make_bitmap(2, 1, [](int x, int) { return x == 0 ? packARGB(255, 255, 0, 0) : packARGB(255, 0, 0, 255); });
  SkBitmap out;
  ASSERT_TRUE(resizeBilinear(src, 4, 1, &out));
  EXPECT_EQ(*out.getAddr32(0, 0), packARGB(255, 255, 0, 0));
  EXPECT_EQ(*out.getAddr32(1, 0), packARGB(255, 127, 0, 127));
  EXPECT_EQ(*out.getAddr32(2, 0), packARGB(255, 0, 0, 255));
  EXPECT_EQ(*out.getAddr32(3, 0), packARGB(255, 0, 0, 255));
}

TEST(Resample, BilinearHoldsTheLastRow) {
  SkBitmap src = make_bitmap(1, 2, [](int, int y) { return y == 0 ? packARGB(255, 255, 0, 0) : packARGB(255, 0, 0, 255); });
  SkBitmap out;
  ASSERT_TRUE(resizeBilinear(src, 1, 4, &out));
  EXPECT_EQ(*out.getAddr32(0, 1), packARGB(255, 127, 0, 127));
  EXPECT_EQ(*out.getAddr32(0, 2), packARGB(255, 0, 0, 255));
  EXPECT_EQ(*out.getAddr32(0, 3), packARGB(255, 0, 0, 255));
}

// At the size of the source both give it back pixel for pixel; at 1 x 1
// both take the first pixel.
TEST(Resample, SameSizeIsTheSourceAndOnePixelIsTheFirst) {
  // Every pixel gets its own colour, so a shift by one row or column shows.
  SkBitmap src = make_bitmap(5, 3, [](int x, int y) { return packARGB(255, x * 50, y * 100, 7); });
  for (resampler r : {resampler(resizeNearest), resampler(resizeBilinear)}) {
    SkBitmap same, one;
    ASSERT_TRUE(r(src, 5, 3, &same));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(*same.getAddr32(x, y), *src.getAddr32(x, y)) << x << "," << y;
    ASSERT_TRUE(r(src, 1, 1, &one));
    EXPECT_EQ(*one.getAddr32(0, 0), *src.getAddr32(0, 0));
  }
}

TEST(Resample, AlphaIsRaisedToTheLargestChannel) {
  // Not valid premultiplied input: colour above alpha.
  SkBitmap src = make_bitmap(1, 1, [](int, int) { return packARGB(10, 200, 20, 30); });
  // With the source's opaque flag cleared, the result must not be marked opaque either.
  src.setIsOpaque(false);
  for (resampler f : {resizeNearest, resizeBilinear}) {
    SkBitmap out;
    ASSERT_TRUE(f(src, 3, 2, &out));
    // Alpha 10 is below red 200, so it rises to 200 and the colours stay as they are.
    EXPECT_EQ(*out.getAddr32(2, 1), packARGB(200, 200, 20, 30));
    EXPECT_FALSE(out.isOpaque());
  }
}

struct golden_case {
  const char* name;
  bool bilinear;
  int w, h;
  const char* file;
};

class ResampleGolden : public testing::TestWithParam<golden_case> {};

TEST_P(ResampleGolden, MatchesWithinOne) {
  const golden_case& c = GetParam();
  SkBitmap src = load_golden("gradient_rgba.png");
  SkBitmap out;
  ASSERT_TRUE((c.bilinear ? resizeBilinear : resizeNearest)(src, c.w, c.h, &out));
  EXPECT_TRUE(images_near(out, load_golden(c.file)));
}

// The name becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Resample, ResampleGolden,
                         testing::Values(golden_case{"Nearest7x5", false, 7, 5, "gradient_nearest_7x5.png"},
                                         golden_case{"Bilinear7x5", true, 7, 5, "gradient_bilinear_7x5.png"},
                                         golden_case{"Nearest23x29", false, 23, 29, "gradient_nearest_23x29.png"},
                                         golden_case{"Bilinear23x29", true, 23, 29, "gradient_bilinear_23x29.png"}),
                         [](const testing::TestParamInfo<golden_case>& info) { return std::string(info.param.name); });

// A zero width or a negative height clears the size and config, while a zero height keeps width 5
// and the config. None of them gets pixels, yet the call succeeds.
TEST(Resample, NonPositiveSizesGiveWhatSetConfigLeaves) {
  SkBitmap src = make_bitmap(2, 2, [](int, int) { return packARGB(255, 1, 1, 1); });
  const struct {
    const char* name;
    int w, h, ew, eh;
    SkBitmap::Config config;
  } cases[] = {
      {"zero width", 0, 5, 0, 0, SkBitmap::kNo_Config},
      {"negative height", 5, -2, 0, 0, SkBitmap::kNo_Config},
      {"zero height", 5, 0, 5, 0, SkBitmap::kARGB_8888_Config},
  };
  for (resampler f : {resizeNearest, resizeBilinear})
    for (const auto& c : cases) {
      SkBitmap out;
      EXPECT_TRUE(f(src, c.w, c.h, &out)) << c.name;
      EXPECT_EQ(out.width(), c.ew) << c.name;
      EXPECT_EQ(out.height(), c.eh) << c.name;
      EXPECT_EQ(out.config(), c.config) << c.name;
      EXPECT_EQ(out.getPixels(), nullptr) << c.name;
    }
}

TEST(Resample, SourceWithoutPixelsGivesEmpty) {
  SkBitmap reset = make_bitmap(2, 2, [](int, int) { return 0u; });
  reset.reset();
  SkBitmap described;  // a size but no store
  ASSERT_TRUE(described.setConfig(SkBitmap::kARGB_8888_Config, 50, 50));
  SkBitmap flat;
  ASSERT_TRUE(flat.setConfig(SkBitmap::kA8_Config, 4, 4));
  SkBitmap zero_high;
  ASSERT_TRUE(zero_high.setConfig(SkBitmap::kARGB_8888_Config, 4, 0));
  // Allocation succeeds for 4 x 0, so this source is refused although no earlier step failed.
  ASSERT_TRUE(zero_high.allocPixels());
  for (resampler f : {resizeNearest, resizeBilinear})
    for (const SkBitmap* src : {&reset, &described, &flat, &zero_high}) {
      SkBitmap out;
      EXPECT_FALSE(f(*src, 10, 10, &out));
      EXPECT_EQ(out.width(), 0);
      EXPECT_EQ(out.config(), SkBitmap::kNo_Config);
    }
}

// 40000 x 40000 pixels of 4 bytes take 6.4e9 bytes, more than 32 bits can count. INT32_MAX * 2
// would wrap to -2 in 32-bit arithmetic, so a limit tested after such a product would miss it.
TEST(Resample, RefusesTargetsOverTheLimit) {
  SkBitmap src = make_bitmap(2, 2, [](int, int) { return packARGB(255, 1, 1, 1); });
  SkBitmap out;
  EXPECT_FALSE(resizeNearest(src, 40000, 40000, &out));
  EXPECT_EQ(out.width(), 0);
  EXPECT_FALSE(resizeBilinear(src, INT32_MAX, 2, &out));
}

TEST(Resample, SourceIsUnchanged) {
  SkBitmap src = make_bitmap(3, 3, [](int x, int y) { return packARGB(255, x, y, 7); });
  SkBitmap before;
  // The reference needs pixels of its own: if it shared them with the source, a stray write would
  // change both and go unseen.
  ASSERT_TRUE(src.copyTo(&before, SkBitmap::kARGB_8888_Config));
  SkBitmap out;
  ASSERT_TRUE(resizeBilinear(src, 9, 2, &out));
  EXPECT_TRUE(images_near(src, before, 0));
  EXPECT_NE(out.getPixels(), src.getPixels());
}

}  // namespace
