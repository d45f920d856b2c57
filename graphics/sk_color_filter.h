#pragma once
// Colour filters rewrite every premultiplied pixel drawn with a paint. The
// gray filter keeps alpha and sets each colour channel to
// (11 r + 16 g + 5 b) >> 5; the lighting filter multiplies each colour
// channel by mul's (over 255) and adds add's scaled by the pixel's alpha,
// pinned to the alpha so the result stays premultiplied. Alpha bytes of
// mul and add are ignored; mul white with add 0 changes nothing.
#include "graphics/sk_color.h"
#include "graphics/sk_refcnt.h"

class SkColorFilter : public SkRefCnt {
 public:
  virtual void filterSpan(const SkPMColor src[], int count, SkPMColor result[]) const = 0;
  // The filtered form of one unpremultiplied colour.
  SkColor filterColor(SkColor c) const;

  static SkColorFilter* CreateLightingFilter(SkColor mul, SkColor add);
};

class SkGrayScaleColorFilter final : public SkColorFilter {
 public:
  static constexpr SkPMColor toGray(SkPMColor c) {
    unsigned gray = (11 * SkGetPackedR32(c) + 16 * SkGetPackedG32(c) + 5 * SkGetPackedB32(c)) >> 5;
    return packARGB(SkGetPackedA32(c), gray, gray, gray);
  }
  void filterSpan(const SkPMColor src[], int count, SkPMColor result[]) const override;
};

class SkLightingColorFilter final : public SkColorFilter {
 public:
  SkLightingColorFilter(SkColor mul, SkColor add) : fMul(mul), fAdd(add) {}
  void filterSpan(const SkPMColor src[], int count, SkPMColor result[]) const override;

 private:
  SkColor fMul;
  SkColor fAdd;
};
