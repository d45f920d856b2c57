/*
 * Blurs an 8-bit coverage mask in place with sliding box averages, then mixes the result with the
 * unblurred coverage as the style asks. One helper turns the radius, scale and quality flag into a
 * box half-width and pass count; the margin and the filtering both use it, so they agree on how
 * far coverage can spread. Pixels beyond the mask count as zero, so a mask needs that margin
 * around its shape or the blur is cut off at the edge.
 */
#include "graphics/sk_mask_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

SkMaskFilter* SkBlurMaskFilter::Create(SkScalar radius, BlurStyle style, uint32_t flags) {
  if (!(radius > 0)) return nullptr;
  return new SkBlurMaskFilter(std::min(radius, kMaxBlurRadius), style, flags);
}

void SkBlurMaskFilter::boxes(SkScalar ctmScale, int* halfWidth, int* passes) const {
  double r = fRadius;
  if (!(fFlags & kIgnoreTransform_BlurFlag) && std::isfinite(ctmScale)) r *= std::fabs(ctmScale);
  r = std::min<double>(r, kMaxBlurRadius);
  // A device radius of 10 gives one pass of half-width 10 (margin 10), or in high quality three of
  // ceil(5.77) = 6 (margin 18).
  if (fFlags & kHighQuality_BlurFlag) {
    *passes = 3;
    *halfWidth = int(std::ceil(r / std::sqrt(3.0)));
  } else {
    *passes = 1;
    *halfWidth = int(std::ceil(r));
  }
}

int SkBlurMaskFilter::margin(SkScalar ctmScale) const {
  int half, passes;
  boxes(ctmScale, &half, &passes);
  return half * passes;
}

namespace {

// One sliding-window box pass over count values spaced step apart.
void boxPass(uint8_t* line, int count, int step, int half, std::vector<uint8_t>& tmp) {
  // The line is overwritten as the window moves while its old values are still to be subtracted,
  // so the pass reads from a copy.
  tmp.resize(size_t(count));
  for (int i = 0; i < count; ++i) tmp[size_t(i)] = line[size_t(i) * size_t(step)];
  unsigned window = unsigned(2 * half + 1);
  unsigned sum = 0;
  for (int i = 0; i <= half && i < count; ++i) sum += tmp[size_t(i)];
  for (int i = 0; i < count; ++i) {
    line[size_t(i) * size_t(step)] = uint8_t((sum + window / 2) / window);
    int in = i + half + 1, out = i - half;
    if (in < count) sum += tmp[size_t(in)];
    if (out >= 0) sum -= tmp[size_t(out)];
  }
}

}  // namespace

void SkBlurMaskFilter::filterMask(uint8_t* mask, int width, int height, int stride, SkScalar ctmScale) const {
  int half, passes;
  boxes(ctmScale, &half, &passes);
  if (half <= 0 || width <= 0 || height <= 0) return;
  std::vector<uint8_t> original;
  if (fStyle != kNormal_BlurStyle) {
    original.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      std::copy_n(mask + size_t(y) * size_t(stride), width, original.begin() + ptrdiff_t(y) * width);
  }
  std::vector<uint8_t> tmp;
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < height; ++y) boxPass(mask + size_t(y) * size_t(stride), width, 1, half, tmp);
    for (int x = 0; x < width; ++x) boxPass(mask + x, height, stride, half, tmp);
  }
  if (fStyle == kNormal_BlurStyle) return;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = mask + size_t(y) * size_t(stride);
    const uint8_t* a = original.data() + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
      unsigned b = row[x], o = a[x];
      switch (fStyle) {
        case kSolid_BlurStyle: row[x] = uint8_t(std::max(o, b)); break;
        // Adding 127 rounds the division to nearest: b = 200 and o = 128 give (25400 + 127) / 255
        // = 100.
        case kOuter_BlurStyle: row[x] = uint8_t((b * (255 - o) + 127) / 255); break;
        case kInner_BlurStyle: row[x] = uint8_t((b * o + 127) / 255); break;
        case kNormal_BlurStyle: break;
      }
    }
  }
}
