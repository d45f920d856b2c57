#pragma once
// Helpers of the canvas tests: a small canvas over a fresh bitmap, golden
// image comparison (tests/graphics/golden/<name>.png, tolerance 1 per
// channel; QV_UPDATE_GOLDENS=1 in the environment writes them anew), and
// the font set-up every text test shares (the distribution's free fonts).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/font_host.h"
#include "graphics/font_strike.h"
#include "graphics/image_codec.h"
#include "graphics/sk_canvas.h"
#include "image_test_util.h"

inline SkBitmap blank_bitmap(int w, int h, SkPMColor fill = 0xFFFFFFFF) {
  SkBitmap b;
  EXPECT_TRUE(b.setConfig(SkBitmap::kARGB_8888_Config, w, h));
  EXPECT_TRUE(b.allocPixels());
  b.eraseColor(fill);
  return b;
}

inline SkPMColor pixel(const SkBitmap& b, int x, int y) { return *b.getAddr32(x, y); }

// Beside the data folder, found by name: a folder without data files has no
// data folder for "data/.." to pass through.
inline std::string golden_path(const std::string& name) {
  std::string folder = QV_TEST_DATA;
  return folder.substr(0, folder.rfind('/')) + "/golden/" + name + ".png";
}

inline testing::AssertionResult matches_golden(const SkBitmap& drawn, const std::string& name) {
  if (const char* update = std::getenv("QV_UPDATE_GOLDENS"); update && *update == '1') {
    if (!SkImageEncoder::EncodeFile(golden_path(name).c_str(), drawn, SkImageEncoder::kPNG_Type, 100))
      return testing::AssertionFailure() << "cannot write " << golden_path(name);
    return testing::AssertionSuccess();
  }
  SkBitmap golden;
  if (!SkImageDecoder::DecodeFile(golden_path(name).c_str(), &golden, 1, SkImageDecoder::kDecodePixels_Mode))
    return testing::AssertionFailure() << "no golden " << golden_path(name);
  return images_near(drawn, golden, 1) << " (" << name << ")";
}

// The free fonts of the distribution, found the way the skin's list finds them.
inline void use_test_fonts(void (*warn)(std::string_view) = nullptr) {
  font_strike::purgeAll();
  configureFontHost(font_sources{{kSystemFontFolder}, {}, kDefaultFontList, warn, {}});
}
