#pragma once
// Paint sources that give every device pixel its own colour: linear and
// sweep gradients and tiled bitmaps. A shader is evaluated at pixel centres
// mapped back through the inverse of (canvas matrix x local matrix), so
// every kind, every tile-mode pair and every local matrix is handled alike.
// Gradients interpolate unpremultiplied colours between their stops (at
// most kMaxGradientStops; positions are pinned to 0..1 and made
// non-decreasing) and premultiply the result; a gradient of one colour is
// solid; a linear gradient whose ends coincide is solid in its first colour.
// The sweep angle starts at +x and turns toward +y.
#include <vector>

#include "graphics/sk_bitmap.h"
#include "graphics/sk_color.h"
#include "graphics/sk_matrix.h"
#include "graphics/sk_refcnt.h"

class SkShader : public SkRefCnt {
 public:
  enum TileMode { kClamp_TileMode, kRepeat_TileMode, kMirror_TileMode };

  // An identity matrix leaves the shader without a local matrix.
  void setLocalMatrix(const SkMatrix& m);
  void resetLocalMatrix() { fHasLocal = false; fLocal.reset(); }
  // False, with the identity in *m, when there is no local matrix.
  bool getLocalMatrix(SkMatrix* m) const;

  // The matrix from device space to the shader's own space for a draw under
  // ctm; false when it cannot be inverted (nothing is drawn then).
  bool deviceToShader(const SkMatrix& ctm, SkMatrix* inverse) const;
  // Colours of count pixels of row y from x on, through deviceToShader's
  // matrix; filter asks for bilinear sampling where the kind samples.
  virtual void shadeSpan(const SkMatrix& inverse, bool filter, int x, int y, SkPMColor out[], int count) const = 0;

  static SkShader* CreateBitmapShader(const SkBitmap& bitmap, TileMode tileX, TileMode tileY);

 private:
  SkMatrix fLocal;
  bool fHasLocal = false;
};

class SkGradientShader {
 public:
  static constexpr int kMaxGradientStops = 1024;
  // Null when count is 0 or less. pos may be null for even spacing.
  static SkShader* CreateLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[], int count,
                                SkShader::TileMode mode);
  static SkShader* CreateSweep(SkScalar cx, SkScalar cy, const SkColor colors[], const SkScalar pos[], int count);
};
