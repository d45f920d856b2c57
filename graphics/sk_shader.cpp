/*
 * Computes spans of premultiplied pixels for gradients, tiled bitmaps and single colours. A caller
 * first gets the device-to-shader matrix from deviceToShader() and then hands it to shadeSpan(),
 * where the sampling kinds map each pixel centre through it. Gradients reduce that point to a
 * position t and look it up in a table built once at construction; bitmaps reduce it to tiled
 * pixel indices. The factories check their input, and the shader classes rely on those checks.
 */
#include "graphics/sk_shader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

void SkShader::setLocalMatrix(const SkMatrix& m) {
  fLocal = m;
  // An identity matrix counts as none, which lets deviceToShader() skip the multiplication.
  fHasLocal = !m.isIdentity();
}

bool SkShader::getLocalMatrix(SkMatrix* m) const {
  *m = fHasLocal ? fLocal : SkMatrix::I();
  return fHasLocal;
}

bool SkShader::deviceToShader(const SkMatrix& ctm, SkMatrix* inverse) const {
  SkMatrix total = ctm;
  // Local matrix first, then ctm, is the way from shader to device space; inverting the product
  // gives the way back.
  if (fHasLocal) total.preConcat(fLocal);
  return total.isFinite() && total.invert(inverse) && inverse->isFinite();
}

namespace {

// Maps the centre of device pixel (x, y) into shader space.
SkPoint mapCentre(const SkMatrix& inverse, double x, double y) {
  return inverse.mapXY(SkScalar(x + 0.5), SkScalar(y + 0.5));
}

// 256 premultiplied colours from t = 0 to t = 1.
class GradientShader : public SkShader {
 public:
  // Needs a count of at least 1, as stops[0] and colors[0] are read; the factories see to that.
  GradientShader(const SkColor colors[], const SkScalar pos[], int count) {
    count = std::min(count, SkGradientShader::kMaxGradientStops);
    std::vector<float> stops(static_cast<size_t>(count));
    float last = 0;
    for (int i = 0; i < count; ++i) {
      float p = pos ? pos[i] : (count == 1 ? 0.f : float(i) / float(count - 1));
      if (!(p >= 0)) p = 0;  // NaN too
      p = std::min(p, 1.f);
      // A position below its predecessor is raised to it, so 0, 0.6, 0.4, 1 becomes 0, 0.6, 0.6,
      // 1. The search below depends on this order.
      last = std::max(last, p);
      stops[size_t(i)] = last;
    }
    for (int i = 0; i < 256; ++i) {
      float t = float(i) / 255.f;
      // Finds the stop pair around t. With stops 0, 0.25 and 1, entry 128 has t of about 0.502, so
      // k is 1 and f is about 0.336. Two stops at one position make a hard edge: entries past it
      // step over both and start from the later colour.
      int k = 0;
      while (k + 1 < count && stops[size_t(k + 1)] < t) ++k;
      SkColor c0 = colors[k], c1 = k + 1 < count ? colors[k + 1] : colors[k];
      float span = k + 1 < count ? stops[size_t(k + 1)] - stops[size_t(k)] : 0.f;
      float f = span > 0 ? std::clamp((t - stops[size_t(k)]) / span, 0.f, 1.f) : (t > stops[size_t(k)] ? 1.f : 0.f);
      if (t < stops[0]) f = 0, c1 = c0;
      auto mix = [f](unsigned a, unsigned b) { return unsigned(std::lround(float(a) + (float(b) - float(a)) * f)); };
      // Mixing comes before premultiplying, so a stop's colour keeps its full weight even where
      // its alpha is low.
      fLut[size_t(i)] = SkPreMultiplyColor(SkColorSetARGB(mix(SkColorGetA(c0), SkColorGetA(c1)),
                                                          mix(SkColorGetR(c0), SkColorGetR(c1)),
                                                          mix(SkColorGetG(c0), SkColorGetG(c1)),
                                                          mix(SkColorGetB(c0), SkColorGetB(c1))));
    }
  }

 protected:
  SkPMColor at(float t) const {
    // NaN fails the comparison and becomes 0, so the table index stays within 0 to 255.
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    return fLut[size_t(std::lround(t * 255.f))];
  }

 private:
  std::array<SkPMColor, 256> fLut{};
};

class LinearGradient final : public GradientShader {
 public:
  LinearGradient(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[], int count)
      : GradientShader(colors, pos, count), fStart(pts[0]) {
    double dx = double(pts[1].fX) - pts[0].fX, dy = double(pts[1].fY) - pts[0].fY;
    double len2 = dx * dx + dy * dy;
    // Dividing by the squared length makes the dot product in shadeSpan() give t directly: 0 at
    // the start and 1 at the end. From (10, 0) to (30, 0) fDir is (0.05, 0), and x = 20 gives 0.5.
    if (len2 > 0 && std::isfinite(len2)) fDir = {float(dx / len2), float(dy / len2)};
  }
  void shadeSpan(const SkMatrix& inverse, bool, int x, int y, SkPMColor out[], int count) const override {
    for (int i = 0; i < count; ++i) {
      SkPoint p = mapCentre(inverse, double(x) + i, y);
      out[i] = at((p.fX - fStart.fX) * fDir.fX + (p.fY - fStart.fY) * fDir.fY);
    }
  }

 private:
  SkPoint fStart;
  SkPoint fDir{};  // zero for coinciding ends: every t is 0
};

class SweepGradient final : public GradientShader {
 public:
  SweepGradient(SkScalar cx, SkScalar cy, const SkColor colors[], const SkScalar pos[], int count)
      : GradientShader(colors, pos, count), fCentre{cx, cy} {}
  void shadeSpan(const SkMatrix& inverse, bool, int x, int y, SkPMColor out[], int count) const override {
    for (int i = 0; i < count; ++i) {
      SkPoint p = mapCentre(inverse, double(x) + i, y);
      double a = std::atan2(double(p.fY) - fCentre.fY, double(p.fX) - fCentre.fX) / (2 * std::numbers::pi);
      // atan2 yields -0.5 to 0.5 of a turn, so the negative half moves up: straight toward -y is
      // -0.25 and becomes 0.75.
      if (a < 0) a += 1;
      out[i] = at(float(a));
    }
  }

 private:
  SkPoint fCentre;
};

// Brings any index into 0 to n - 1; n must be positive.
int tile(int64_t i, int n, SkShader::TileMode mode) {
  switch (mode) {
    case SkShader::kRepeat_TileMode: {
      int64_t m = i % n;
      // The remainder takes the sign of i in C++, so with n = 4 index -1 gives -1 and is moved to
      // 3.
      return int(m < 0 ? m + n : m);
    }
    case SkShader::kMirror_TileMode: {
      int64_t period = int64_t(n) * 2, m = i % period;
      if (m < 0) m += period;
      // The second half of the period runs backwards and the edge pixel appears twice: with n = 4,
      // index 4 gives 3 and index 7 gives 0.
      return int(m < n ? m : period - 1 - m);
    }
    case SkShader::kClamp_TileMode: break;
  }
  return int(std::clamp<int64_t>(i, 0, n - 1));
}

// Coordinates far outside any bitmap are pinned before the integer
// conversion; the tile modes give the same pixel for them anyway.
int64_t cell(double v) {
  constexpr double kLimit = 1e15;
  // The negated comparison sends NaN here as well, since converting it to an integer is undefined.
  if (!(v > -kLimit)) return int64_t(-kLimit);
  if (v > kLimit) return int64_t(kLimit);
  return int64_t(std::floor(v));
}

class BitmapShader final : public SkShader {
 public:
  BitmapShader(const SkBitmap& bitmap, TileMode tx, TileMode ty) : fBitmap(bitmap), fTileX(tx), fTileY(ty) {}
  void shadeSpan(const SkMatrix& inverse, bool filter, int x, int y, SkPMColor out[], int count) const override {
    int w = fBitmap.width(), h = fBitmap.height();
    for (int i = 0; i < count; ++i) {
      SkPoint p = mapCentre(inverse, double(x) + i, y);
      if (!filter) {
        out[i] = *fBitmap.getAddr32(tile(cell(p.fX), w, fTileX), tile(cell(p.fY), h, fTileY));
        continue;
      }
      // Pixel values sit at centres, so half a pixel comes off before flooring. Under an identity
      // matrix device pixel 3 maps to 3.5, u is 3 and the weight 0, which returns the bitmap's
      // pixel unchanged.
      double u = double(p.fX) - 0.5, v = double(p.fY) - 0.5;
      int64_t u0 = cell(u), v0 = cell(v);
      // Weights in 256ths toward the next pixel: u = 2.25 gives u0 = 2 and fu = 64.
      unsigned fu = unsigned(std::lround((u - double(u0)) * 256)), fv = unsigned(std::lround((v - double(v0)) * 256));
      // Each neighbour is tiled on its own, so in repeat mode the last column blends with the
      // first.
      int x0 = tile(u0, w, fTileX), x1 = tile(u0 + 1, w, fTileX);
      int y0 = tile(v0, h, fTileY), y1 = tile(v0 + 1, h, fTileY);
      SkPMColor c00 = *fBitmap.getAddr32(x0, y0), c10 = *fBitmap.getAddr32(x1, y0);
      SkPMColor c01 = *fBitmap.getAddr32(x0, y1), c11 = *fBitmap.getAddr32(x1, y1);
      SkPMColor r = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        unsigned top = ((c00 >> shift) & 0xFF) * (256 - fu) + ((c10 >> shift) & 0xFF) * fu;
        unsigned bottom = ((c01 >> shift) & 0xFF) * (256 - fu) + ((c11 >> shift) & 0xFF) * fu;
        // The two weightings scale by 65536 together, so the shift by 16 undoes them and the added
        // half rounds to nearest.
        unsigned value = (top * (256 - fv) + bottom * fv + (1u << 15)) >> 16;
        r |= SkPMColor(std::min(value, 255u)) << shift;
      }
      out[i] = r;
    }
  }

 private:
  SkBitmap fBitmap;  // shares the pixels
  TileMode fTileX, fTileY;
};

class SolidShader final : public SkShader {
 public:
  explicit SolidShader(SkColor c) : fColor(SkPreMultiplyColor(c)) {}
  void shadeSpan(const SkMatrix&, bool, int, int, SkPMColor out[], int count) const override {
    std::fill_n(out, count, fColor);
  }

 private:
  SkPMColor fColor;
};

}  // namespace

SkShader* SkShader::CreateBitmapShader(const SkBitmap& bitmap, TileMode tileX, TileMode tileY) {
  // tile() divides by the size and shadeSpan() reads 32-bit pixels, so empty bitmaps and other
  // configurations must stop here. The returned shader carries one reference, which belongs to the
  // caller.
  if (bitmap.config() != SkBitmap::kARGB_8888_Config || !bitmap.getPixels() || bitmap.empty()) return nullptr;
  return new BitmapShader(bitmap, tileX, tileY);
}

SkShader* SkGradientShader::CreateLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[],
                                         int count, SkShader::TileMode) {
  if (count <= 0) return nullptr;
  // A single colour needs no table, and neither pts nor pos is read.
  if (count == 1) return new SolidShader(colors[0]);
  return new LinearGradient(pts, colors, pos, count);
}

SkShader* SkGradientShader::CreateSweep(SkScalar cx, SkScalar cy, const SkColor colors[], const SkScalar pos[],
                                        int count) {
  if (count <= 0) return nullptr;
  if (count == 1) return new SolidShader(colors[0]);
  return new SweepGradient(cx, cy, colors, pos, count);
}
