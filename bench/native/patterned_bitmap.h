// A bitmap whose every pixel differs from its neighbours, so that drawing it
// does the work a real picture does (no run of equal pixels to shortcut).
#pragma once

#include "graphics/sk_bitmap.h"

inline SkBitmap makeBitmap(int w, int h) {
  SkBitmap b;
  b.setConfig(SkBitmap::kARGB_8888_Config, w, h);
  b.allocPixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *b.getAddr32(x, y) = packARGB(255, unsigned(x), unsigned(y), unsigned(x ^ y) & 0xFF);
  return b;
}
