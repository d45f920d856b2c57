/*
 * Scales a bitmap into a newly allocated one, either by picking the nearest pixel or by blending
 * four. Both entry points first hand the target to prepare, which says whether there is anything
 * to compute and, through ok, what to return when there is not. The loops then turn each target
 * index into a source position with one step per axis and pass each result through raise_alpha.
 */
#include "graphics/resample.h"

#include <algorithm>
#include <cmath>

namespace {

bool readable(const SkBitmap& b) {
  return b.config() == SkBitmap::kARGB_8888_Config && b.getPixels() && b.width() > 0 && b.height() > 0;
}

// The target described and allocated; false when nothing is to be computed.
bool prepare(const SkBitmap& src, int width, int height, SkBitmap* dst, bool* ok) {
  // The target is emptied before src is looked at, so the two must be different bitmap objects.
  dst->reset();
  *ok = true;
  // An empty request counts as success: ok stays true, while the false return stops the caller
  // before it divides by width and height.
  if (width <= 0 || height <= 0) {
    dst->setConfig(SkBitmap::kARGB_8888_Config, width, height);
    return false;
  }
  if (!readable(src) || !dst->setConfig(SkBitmap::kARGB_8888_Config, width, height)) {
    dst->reset();
    *ok = false;
    return false;
  }
  dst->allocPixelsOrThrow();
  return true;
}

SkPMColor raise_alpha(unsigned a, unsigned r, unsigned g, unsigned b) {
  return packARGB(std::max({a, r, g, b}), r, g, b);
}

// A step index scaled back to the source, never past its last pixel even
// where double rounding of i * step would reach it.
int floor_index(double pos, int limit) { return std::min(int(pos), limit - 1); }

// The conversion drops the fraction: halfway between 0 and 255 is 127.5 and gives 127.
unsigned lerp_trunc(unsigned a, unsigned b, double f) { return unsigned(double(a) * (1 - f) + double(b) * f); }

}  // namespace

bool resizeNearest(const SkBitmap& src, int width, int height, SkBitmap* dst) {
  bool ok;
  if (!prepare(src, width, height, dst, &ok)) return ok;
  // Shrinking 4 columns to 2 gives a step of 2 and picks columns 0 and 2.
  double stepX = double(src.width()) / width, stepY = double(src.height()) / height;
  for (int j = 0; j < height; ++j) {
    const SkPMColor* srow = src.getAddr32(0, floor_index(j * stepY, src.height()));
    SkPMColor* drow = dst->getAddr32(0, j);
    for (int i = 0; i < width; ++i) {
      SkPMColor c = srow[floor_index(i * stepX, src.width())];
      drow[i] = raise_alpha(SkGetPackedA32(c), SkGetPackedR32(c), SkGetPackedG32(c), SkGetPackedB32(c));
    }
  }
  dst->setIsOpaque(src.isOpaque());
  return true;
}

bool resizeBilinear(const SkBitmap& src, int width, int height, SkBitmap* dst) {
  bool ok;
  if (!prepare(src, width, height, dst, &ok)) return ok;
  double stepX = double(src.width()) / width, stepY = double(src.height()) / height;
  for (int j = 0; j < height; ++j) {
    double y = j * stepY;
    int y0 = floor_index(y, src.height());
    int y1 = y0 + 1 < src.height() ? y0 + 1 : y0;
    double fy = y - y0;
    const SkPMColor* r0 = src.getAddr32(0, y0);
    const SkPMColor* r1 = src.getAddr32(0, y1);
    SkPMColor* drow = dst->getAddr32(0, j);
    for (int i = 0; i < width; ++i) {
      double x = i * stepX;
      int x0 = floor_index(x, src.width());
      int x1 = x0 + 1 < src.width() ? x0 + 1 : x0;
      double fx = x - x0;
      SkPMColor q00 = r0[x0], q10 = r0[x1], q01 = r1[x0], q11 = r1[x1];
      unsigned ch[4];
      for (int s = 0; s < 4; ++s) {
        int shift = 24 - 8 * s;  // alpha, red, green, blue
        unsigned top = lerp_trunc((q00 >> shift) & 0xFF, (q10 >> shift) & 0xFF, fx);
        unsigned bottom = lerp_trunc((q01 >> shift) & 0xFF, (q11 >> shift) & 0xFF, fx);
        // Held to a byte because packARGB shifts its arguments without masking them.
        ch[s] = std::min(lerp_trunc(top, bottom, fy), 255u);
      }
      drow[i] = raise_alpha(ch[0], ch[1], ch[2], ch[3]);
    }
  }
  dst->setIsOpaque(src.isOpaque());
  return true;
}
