#pragma once
// Mask filters reshape the coverage of what a paint draws. The blur filter
// spreads coverage by its radius (scaled by the canvas transform unless
// kIgnoreTransform_BlurFlag is set): normal quality is one box pass of
// half-width ceil(radius) per axis, high quality three passes of
// radius / sqrt(3), which approach a Gaussian. Styles combine the original
// coverage A with the blurred B: normal B, solid max(A, B), outer
// B * (1 - A), inner B * A. Radii are capped at kMaxBlurRadius device pixels
// so a script cannot make masks of unbounded size.
#include <cstdint>

#include "graphics/sk_refcnt.h"
#include "graphics/sk_types.h"

class SkMaskFilter : public SkRefCnt {
 public:
  // How far (in device pixels) the filter can move coverage outwards under
  // a transform whose scale is ctmScale.
  virtual int margin(SkScalar ctmScale) const = 0;
  // Filters an 8-bit coverage mask in place.
  virtual void filterMask(uint8_t* mask, int width, int height, int stride, SkScalar ctmScale) const = 0;
};

class SkBlurMaskFilter final : public SkMaskFilter {
 public:
  enum BlurStyle { kNormal_BlurStyle, kSolid_BlurStyle, kOuter_BlurStyle, kInner_BlurStyle };
  enum BlurFlags : uint32_t {
    kNone_BlurFlag = 0,
    kIgnoreTransform_BlurFlag = 1,
    kHighQuality_BlurFlag = 2,
    kAll_BlurFlag = 3,
  };
  static constexpr SkScalar kMaxBlurRadius = 1024;

  // Null for a radius of 0 or less (or not a number): nothing to blur.
  static SkMaskFilter* Create(SkScalar radius, BlurStyle style, uint32_t flags = kNone_BlurFlag);

  BlurStyle style() const { return fStyle; }
  uint32_t flags() const { return fFlags; }
  SkScalar radius() const { return fRadius; }
  int margin(SkScalar ctmScale) const override;
  void filterMask(uint8_t* mask, int width, int height, int stride, SkScalar ctmScale) const override;

 private:
  SkBlurMaskFilter(SkScalar radius, BlurStyle style, uint32_t flags) : fRadius(radius), fStyle(style), fFlags(flags) {}
  // The device radius and the box half-width and pass count it gives.
  void boxes(SkScalar ctmScale, int* halfWidth, int* passes) const;

  SkScalar fRadius;
  BlurStyle fStyle;
  uint32_t fFlags;
};
