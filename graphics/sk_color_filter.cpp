/*
 * Applies the gray or lighting rule pixel by pixel to premultiplied spans, and filters a single
 * colour as a span of one.
 */
#include "graphics/sk_color_filter.h"

#include <algorithm>

SkColor SkColorFilter::filterColor(SkColor c) const {
  SkPMColor p = SkPreMultiplyColor(c);
  // Source and result are the same pixel here, so a filter has to read each element before writing
  // it.
  filterSpan(&p, 1, &p);
  return SkUnPreMultiply(p);
}

SkColorFilter* SkColorFilter::CreateLightingFilter(SkColor mul, SkColor add) {
  return new SkLightingColorFilter(mul, add);
}

void SkGrayScaleColorFilter::filterSpan(const SkPMColor src[], int count, SkPMColor result[]) const {
  for (int i = 0; i < count; ++i) result[i] = toGray(src[i]);
}

void SkLightingColorFilter::filterSpan(const SkPMColor src[], int count, SkPMColor result[]) const {
  unsigned mr = SkColorGetR(fMul), mg = SkColorGetG(fMul), mb = SkColorGetB(fMul);
  unsigned ar = SkColorGetR(fAdd), ag = SkColorGetG(fAdd), ab = SkColorGetB(fAdd);
  for (int i = 0; i < count; ++i) {
    SkPMColor c = src[i];
    unsigned a = SkGetPackedA32(c);
    // The sum can pass the alpha, which a premultiplied channel must not: with a = 128, v = 100, m
    // = 255 and add = 255 it is 100 + 128 = 228, pinned to 128.
    auto channel = [a](unsigned v, unsigned m, unsigned add) {
      return std::min(a, SkMulDiv255Round(v, m) + SkMulDiv255Round(add, a));
    };
    result[i] = packARGB(a, channel(SkGetPackedR32(c), mr, ar), channel(SkGetPackedG32(c), mg, ag),
                         channel(SkGetPackedB32(c), mb, ab));
  }
}
