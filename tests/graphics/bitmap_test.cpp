/*
 * Checks how a bitmap takes on a size, gets its pixels and shares them. The first tests cover the
 * bounds: setConfig describes a size and attaches no pixels, while pixelSizeAllowed and
 * SkPixelRef::Create decide on the byte count. The later tests follow the pixels after
 * allocPixels, where plain copies hold one reference-counted store and copyTo makes a second, then
 * the cases that copyTo refuses and the order of the packed channels.
 */
#include "graphics/sk_bitmap.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SkBitmap, SetConfigDescribesOrResets) {
  // Both zero sizes succeed but end differently: a zero width resets everything, so the height 5
  // reads back as 0, while a zero height keeps the width 5 and the config. The 40000 by 40000 case
  // asks for 6.4e9 bytes at 4 bytes a pixel, more than a 32-bit int can count.
  const struct {
    const char* name;
    int w, h;
    bool ok;
    int ew, eh;
    SkBitmap::Config config;
  } cases[] = {
      {"plain", 3, 2, true, 3, 2, SkBitmap::kARGB_8888_Config},
      {"zero width", 0, 5, true, 0, 0, SkBitmap::kNo_Config},
      {"zero height", 5, 0, true, 5, 0, SkBitmap::kARGB_8888_Config},
      {"negative width", -1, 5, false, 0, 0, SkBitmap::kNo_Config},
      {"negative height", 5, -1, false, 0, 0, SkBitmap::kNo_Config},
      {"width at the limit", kMaxBitmapSide, 1, true, kMaxBitmapSide, 1, SkBitmap::kARGB_8888_Config},
      {"height at the limit", 1, kMaxBitmapSide, true, 1, kMaxBitmapSide, SkBitmap::kARGB_8888_Config},
      {"side over the limit", kMaxBitmapSide + 1, 1, false, 0, 0, SkBitmap::kNo_Config},
      {"height over the limit", 1, kMaxBitmapSide + 1, false, 0, 0, SkBitmap::kNo_Config},
      {"bytes over the limit", 40000, 40000, false, 0, 0, SkBitmap::kNo_Config},
      {"int max", INT_MAX, INT_MAX, false, 0, 0, SkBitmap::kNo_Config},
  };
  for (const auto& c : cases) {
    SkBitmap b;
    EXPECT_EQ(b.setConfig(SkBitmap::kARGB_8888_Config, c.w, c.h), c.ok) << c.name;
    EXPECT_EQ(b.width(), c.ew) << c.name;
    EXPECT_EQ(b.height(), c.eh) << c.name;
    EXPECT_EQ(b.config(), c.config) << c.name;
    EXPECT_EQ(b.getPixels(), nullptr) << c.name;
  }
}

TEST(SkBitmap, PixelSizeLimit) {
  EXPECT_TRUE(pixelSizeAllowed(8192, 8192));  // exactly 256 MiB
  // One more row adds 8192 * 4 = 32768 bytes to the limit.
  EXPECT_FALSE(pixelSizeAllowed(8192, 8193));
  EXPECT_FALSE(pixelSizeAllowed(0, 10));
  EXPECT_FALSE(pixelSizeAllowed(int64_t(1) << 40, 1));
}

// A store of exactly the limit is made (untouched, so it costs no memory);
// one byte more, or none, is refused.
TEST(SkBitmap, PixelStoreOfTheLimitIsMadeOneByteMoreIsNot) {
  SkPixelRef* largest = SkPixelRef::Create(size_t(kMaxPixelBytes));
  ASSERT_NE(largest, nullptr);
  EXPECT_EQ(largest->size(), size_t(kMaxPixelBytes));
  largest->unref();
  EXPECT_EQ(SkPixelRef::Create(size_t(kMaxPixelBytes) + 1), nullptr);
  EXPECT_EQ(SkPixelRef::Create(0), nullptr);
}

TEST(SkBitmap, CopiesSharePixelsCopyToDoesNot) {
  SkBitmap a;
  ASSERT_TRUE(a.setConfig(SkBitmap::kARGB_8888_Config, 2, 2));
  ASSERT_TRUE(a.allocPixels());
  a.eraseColor(packARGB(255, 1, 2, 3));
  EXPECT_TRUE(a.isOpaque());
  SkBitmap shared = a;
  EXPECT_EQ(shared.getPixels(), a.getPixels());
  EXPECT_EQ(a.pixelRef()->getRefCnt(), 2);
  SkBitmap deep;
  ASSERT_TRUE(a.copyTo(&deep, SkBitmap::kARGB_8888_Config));
  EXPECT_NE(deep.getPixels(), a.getPixels());
  *a.getAddr32(1, 1) = 0;
  EXPECT_EQ(*shared.getAddr32(1, 1), 0u);
  EXPECT_EQ(*deep.getAddr32(1, 1), packARGB(255, 1, 2, 3));
  EXPECT_TRUE(deep.isOpaque());
  a.reset();
  // The reset gives back only a's reference, so the count drops from 2 to 1 and shared keeps the
  // store.
  EXPECT_EQ(shared.pixelRef()->getRefCnt(), 1);
  EXPECT_EQ(a.width(), 0);
  EXPECT_EQ(a.config(), SkBitmap::kNo_Config);
}

TEST(SkBitmap, CopyToRefusesEmptyAndOtherConfigs) {
  SkBitmap empty, out;
  EXPECT_FALSE(empty.copyTo(&out, SkBitmap::kARGB_8888_Config));
  SkBitmap a8;
  ASSERT_TRUE(a8.setConfig(SkBitmap::kA8_Config, 4, 4));
  // This config can be described but gets no pixels here, and the copy below is refused as well.
  EXPECT_FALSE(a8.allocPixels());
  EXPECT_FALSE(a8.copyTo(&out, SkBitmap::kARGB_8888_Config));
}

TEST(SkBitmap, PackedChannels) {
  SkPMColor c = packARGB(0x80, 0x40, 0x20, 0x10);
  EXPECT_EQ(c, 0x80402010u);
  EXPECT_EQ(SkGetPackedA32(c), 0x80u);
  EXPECT_EQ(SkGetPackedR32(c), 0x40u);
  EXPECT_EQ(SkGetPackedG32(c), 0x20u);
  EXPECT_EQ(SkGetPackedB32(c), 0x10u);
}

}  // namespace
