#pragma once
// Unpremultiplied colours (SkColor: 0xAARRGGBB as scripts write them) and
// their conversion to the premultiplied pixels of SkBitmap. Rounding is to
// nearest, so opaque colours convert exactly both ways.
#include <cstdint>

#include "graphics/sk_bitmap.h"

using SkColor = uint32_t;
using SkAlpha = uint8_t;

constexpr SkColor SkColorSetARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return SkColor(a) << 24 | SkColor(r) << 16 | SkColor(g) << 8 | SkColor(b);
}
constexpr unsigned SkColorGetA(SkColor c) { return c >> 24; }
constexpr unsigned SkColorGetR(SkColor c) { return (c >> 16) & 0xFF; }
constexpr unsigned SkColorGetG(SkColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned SkColorGetB(SkColor c) { return c & 0xFF; }

constexpr SkColor SK_ColorBLACK = 0xFF000000;
constexpr SkColor SK_ColorWHITE = 0xFFFFFFFF;
constexpr SkColor SK_ColorTRANSPARENT = 0;

// a * b / 255, rounded.
constexpr unsigned SkMulDiv255Round(unsigned a, unsigned b) {
  unsigned prod = a * b + 128;
  return (prod + (prod >> 8)) >> 8;
}

constexpr SkPMColor SkPreMultiplyColor(SkColor c) {
  unsigned a = SkColorGetA(c);
  return packARGB(a, SkMulDiv255Round(SkColorGetR(c), a), SkMulDiv255Round(SkColorGetG(c), a),
                  SkMulDiv255Round(SkColorGetB(c), a));
}

constexpr SkColor SkUnPreMultiply(SkPMColor p) {
  unsigned a = SkGetPackedA32(p);
  if (a == 0) return 0;
  auto un = [a](unsigned v) { unsigned r = (v * 255 + a / 2) / a; return r > 255 ? 255u : r; };
  return SkColorSetARGB(a, un(SkGetPackedR32(p)), un(SkGetPackedG32(p)), un(SkGetPackedB32(p)));
}

// Scales every channel of a premultiplied pixel by alpha / 255.
constexpr SkPMColor SkAlphaMulQ(SkPMColor p, unsigned alpha) {
  return packARGB(SkMulDiv255Round(SkGetPackedA32(p), alpha), SkMulDiv255Round(SkGetPackedR32(p), alpha),
                  SkMulDiv255Round(SkGetPackedG32(p), alpha), SkMulDiv255Round(SkGetPackedB32(p), alpha));
}
