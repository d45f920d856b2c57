/*
 * Supplies bitmaps to image tests, painted by a function or decoded from a stored file, and
 * compares two of them as packed 32-bit pixels. A bitmap that fails to set up or decode is
 * recorded as a non-fatal failure, so the caller still gets it back and runs on. The comparison
 * returns its verdict with a message, for use inside EXPECT_TRUE.
 */
#pragma once
// Helpers of the image tests: bitmaps from functions and golden files,
// pixel comparison with a tolerance per channel, and the heap in use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/sk_bitmap.h"
#include "tests/heap_in_use.h"

using qvtest::heap_in_use;

inline std::string test_data(const std::string& name) { return std::string(QV_TEST_DATA) + "/" + name; }

inline SkBitmap make_bitmap(int w, int h, const std::function<SkPMColor(int, int)>& f) {
  SkBitmap b;
  EXPECT_TRUE(b.setConfig(SkBitmap::kARGB_8888_Config, w, h));
  EXPECT_TRUE(b.allocPixels());
  bool opaque = true;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      *b.getAddr32(x, y) = f(x, y);
      // While every earlier pixel is opaque, f runs a second time here, so it must give the same
      // colour for the same x and y.
      opaque = opaque && SkGetPackedA32(f(x, y)) == 255;
    }
  b.setIsOpaque(opaque);
  return b;
}

inline SkBitmap load_golden(const std::string& name) {
  SkBitmap b;
  EXPECT_TRUE(SkImageDecoder::DecodeFile(test_data(name).c_str(), &b, 1, SkImageDecoder::kDecodePixels_Mode))
      << name;
  return b;
}

// Every channel of every pixel within tol; reports the first difference.
inline testing::AssertionResult images_near(const SkBitmap& a, const SkBitmap& b, int tol = 1) {
  if (a.width() != b.width() || a.height() != b.height())
    return testing::AssertionFailure() << "size " << a.width() << "x" << a.height() << " vs " << b.width() << "x"
                                       << b.height();
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      SkPMColor p = *a.getAddr32(x, y), q = *b.getAddr32(x, y);
      // With tol 1, bytes 0x20 and 0x22 differ by 2 and fail.
      for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        if (d > tol)
          return testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex << p << " vs " << q;
      }
    }
  return testing::AssertionSuccess();
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
inline std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> data;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int keeps EOF apart from the byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) data.push_back(uint8_t(c));
    std::fclose(f);
  }
  return data;
}
