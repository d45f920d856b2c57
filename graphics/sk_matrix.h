#pragma once
// A 3x3 transform of 32-bit floats in row order (scaleX, skewX, transX,
// skewY, scaleY, transY, persp0, persp1, persp2) acting on column vectors.
// A pre operation applies the new transform to points first (M * T), a post
// operation applies it last (T * M). Angles are in degrees; sines and cosines
// closer to 0 than 1/65536 are taken as 0 so quarter turns are exact. The
// classification (getType) is cached and recomputed after any change.
#include <cstdint>

#include "graphics/sk_types.h"

class SkMatrix {
 public:
  enum {
    kMScaleX, kMSkewX, kMTransX,
    kMSkewY, kMScaleY, kMTransY,
    kMPersp0, kMPersp1, kMPersp2,
  };
  enum TypeMask : uint8_t {
    kIdentity_Mask = 0,
    kTranslate_Mask = 1,
    kScale_Mask = 2,
    kAffine_Mask = 4,
    kPerspective_Mask = 8,
  };
  enum ScaleToFit { kFill_ScaleToFit, kStart_ScaleToFit, kCenter_ScaleToFit, kEnd_ScaleToFit };

  SkMatrix() { reset(); }

  SkScalar get(int index) const { return fMat[index]; }
  SkScalar operator[](int index) const { return fMat[index]; }
  void set(int index, SkScalar v) { fMat[index] = v; fTypeDirty = true; }
  void setAll(SkScalar sx, SkScalar kx, SkScalar tx, SkScalar ky, SkScalar sy, SkScalar ty,
              SkScalar p0, SkScalar p1, SkScalar p2);

  TypeMask getType() const;
  bool isIdentity() const { return getType() == kIdentity_Mask; }
  bool hasPerspective() const { return (getType() & kPerspective_Mask) != 0; }
  // Every element is finite.
  bool isFinite() const;

  void reset();
  void setTranslate(SkScalar dx, SkScalar dy);
  void setScale(SkScalar sx, SkScalar sy);
  void setScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py);
  void setRotate(SkScalar degrees);
  void setRotate(SkScalar degrees, SkScalar px, SkScalar py);
  void setSinCos(SkScalar sinV, SkScalar cosV);
  void setSinCos(SkScalar sinV, SkScalar cosV, SkScalar px, SkScalar py);
  void setSkew(SkScalar kx, SkScalar ky);
  void setSkew(SkScalar kx, SkScalar ky, SkScalar px, SkScalar py);
  // this = a * b.
  void setConcat(const SkMatrix& a, const SkMatrix& b);

  void preConcat(const SkMatrix& other) { setConcat(*this, other); }
  void postConcat(const SkMatrix& other) { setConcat(other, *this); }
  void preTranslate(SkScalar dx, SkScalar dy);
  void postTranslate(SkScalar dx, SkScalar dy);
  void preScale(SkScalar sx, SkScalar sy);
  void preScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py);
  void postScale(SkScalar sx, SkScalar sy);
  void postScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py);
  void preRotate(SkScalar degrees);
  void preRotate(SkScalar degrees, SkScalar px, SkScalar py);
  void postRotate(SkScalar degrees);
  void postRotate(SkScalar degrees, SkScalar px, SkScalar py);
  void preSkew(SkScalar kx, SkScalar ky);
  void preSkew(SkScalar kx, SkScalar ky, SkScalar px, SkScalar py);
  void postSkew(SkScalar kx, SkScalar ky);
  void postSkew(SkScalar kx, SkScalar ky, SkScalar px, SkScalar py);

  // Maps src onto dst by the fit. An empty source leaves the identity and
  // answers false.
  bool setRectToRect(const SkRect& src, const SkRect& dst, ScaleToFit fit);

  // False (and inverse untouched) when the matrix cannot be inverted.
  bool invert(SkMatrix* inverse) const;

  SkPoint mapXY(SkScalar x, SkScalar y) const;
  void mapPoints(SkPoint dst[], const SkPoint src[], int count) const;
  void mapPoints(SkPoint pts[], int count) const { mapPoints(pts, pts, count); }
  // The bounds of the four mapped corners.
  SkRect mapRect(const SkRect& src) const;
  // The point before the perspective divide: (x', y', w) in doubles.
  void mapHomogeneous(SkScalar x, SkScalar y, double out[3]) const;

  bool operator==(const SkMatrix& o) const;

  static SkMatrix I() { return SkMatrix(); }
  static SkMatrix MakeTrans(SkScalar dx, SkScalar dy) { SkMatrix m; m.setTranslate(dx, dy); return m; }
  static SkMatrix MakeScale(SkScalar sx, SkScalar sy) { SkMatrix m; m.setScale(sx, sy); return m; }
  static SkMatrix MakeScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py) {
    SkMatrix m;
    m.setScale(sx, sy, px, py);
    return m;
  }
  static SkMatrix MakeRotate(SkScalar degrees) { SkMatrix m; m.setRotate(degrees); return m; }
  static SkMatrix MakeRotate(SkScalar degrees, SkScalar px, SkScalar py) {
    SkMatrix m;
    m.setRotate(degrees, px, py);
    return m;
  }
  static SkMatrix MakeSkew(SkScalar kx, SkScalar ky) { SkMatrix m; m.setSkew(kx, ky); return m; }
  static SkMatrix MakeSkew(SkScalar kx, SkScalar ky, SkScalar px, SkScalar py) {
    SkMatrix m;
    m.setSkew(kx, ky, px, py);
    return m;
  }

 private:
  SkScalar fMat[9];
  mutable TypeMask fType = kIdentity_Mask;
  mutable bool fTypeDirty = false;
};
