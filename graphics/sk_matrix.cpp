/*
 * Builds, combines, inverts and applies 3x3 transforms. The setters compute nine elements and hand
 * them to setAll, which marks the cached classification stale; the pre and post operations build a
 * temporary matrix and go through setConcat to the same place. Mapping asks for the classification
 * to decide whether a perspective divide is needed. Code that writes elements directly must mark
 * the cache stale too, or mapping may act on the old type.
 */
#include "graphics/sk_matrix.h"

#include <cmath>
#include <numbers>

namespace {

// Quarter turns must give exact zeros, which scripts see in the elements.
SkScalar snap_trig(double v) { return std::fabs(v) < 1.0 / 65536 ? 0.0f : SkScalar(v); }

// The double cosine of 90 degrees is about 6e-17 rather than 0, which the snap removes before the
// value reaches the matrix.
void sin_cos_degrees(SkScalar degrees, SkScalar* s, SkScalar* c) {
  double rad = double(degrees) * std::numbers::pi / 180.0;
  *s = snap_trig(std::sin(rad));
  *c = snap_trig(std::cos(rad));
}

}  // namespace

void SkMatrix::setAll(SkScalar sx, SkScalar kx, SkScalar tx, SkScalar ky, SkScalar sy, SkScalar ty,
                      SkScalar p0, SkScalar p1, SkScalar p2) {
  fMat[kMScaleX] = sx; fMat[kMSkewX] = kx; fMat[kMTransX] = tx;
  fMat[kMSkewY] = ky; fMat[kMScaleY] = sy; fMat[kMTransY] = ty;
  fMat[kMPersp0] = p0; fMat[kMPersp1] = p1; fMat[kMPersp2] = p2;
  fTypeDirty = true;
}

// Refreshes the cache on demand, so this const method writes the mutable fields. Perspective sets
// the other bits as well, while an affine matrix gets just those that apply: a quarter turn has
// zero scales and skews of -1 and 1, giving scale | affine = 6. A NaN in the last row counts as
// perspective, since it compares unequal to everything.
SkMatrix::TypeMask SkMatrix::getType() const {
  if (fTypeDirty) {
    unsigned mask = 0;
    if (fMat[kMPersp0] != 0 || fMat[kMPersp1] != 0 || fMat[kMPersp2] != 1) {
      mask = kTranslate_Mask | kScale_Mask | kAffine_Mask | kPerspective_Mask;
    } else {
      if (fMat[kMTransX] != 0 || fMat[kMTransY] != 0) mask |= kTranslate_Mask;
      if (fMat[kMScaleX] != 1 || fMat[kMScaleY] != 1) mask |= kScale_Mask;
      if (fMat[kMSkewX] != 0 || fMat[kMSkewY] != 0) mask |= kAffine_Mask;
    }
    fType = TypeMask(mask);
    fTypeDirty = false;
  }
  return fType;
}

bool SkMatrix::isFinite() const {
  for (SkScalar v : fMat)
    if (!std::isfinite(v)) return false;
  return true;
}

void SkMatrix::reset() { setAll(1, 0, 0, 0, 1, 0, 0, 0, 1); }

void SkMatrix::setTranslate(SkScalar dx, SkScalar dy) { setAll(1, 0, dx, 0, 1, dy, 0, 0, 1); }

void SkMatrix::setScale(SkScalar sx, SkScalar sy) { setAll(sx, 0, 0, 0, sy, 0, 0, 0, 1); }

// The translation keeps the pivot where it is: scaling by 2 about x = 10 gives tx = 10 - 20 = -10,
// and 10 maps to 20 - 10 = 10.
void SkMatrix::setScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py) {
  setAll(sx, 0, px - sx * px, 0, sy, py - sy * py, 0, 0, 1);
}

// The pair is taken as given and not normalized, so values off the unit circle scale as well as
// rotate.
void SkMatrix::setSinCos(SkScalar s, SkScalar c) { setAll(c, -s, 0, s, c, 0, 0, 0, 1); }

void SkMatrix::setSinCos(SkScalar s, SkScalar c, SkScalar px, SkScalar py) {
  // Rotation about the pivot: translate(p) * rotate * translate(-p).
  SkScalar oneMinusC = 1 - c;
  // A quarter turn (s = 1, c = 0) about (10, 0) gives a translation of (10, -10), which brings the
  // pivot back to itself.
  setAll(c, -s, s * py + oneMinusC * px, s, c, -s * px + oneMinusC * py, 0, 0, 1);
}

void SkMatrix::setRotate(SkScalar degrees) {
  SkScalar s, c;
  sin_cos_degrees(degrees, &s, &c);
  setSinCos(s, c);
}

void SkMatrix::setRotate(SkScalar degrees, SkScalar px, SkScalar py) {
  SkScalar s, c;
  sin_cos_degrees(degrees, &s, &c);
  setSinCos(s, c, px, py);
}

void SkMatrix::setSkew(SkScalar kx, SkScalar ky) { setAll(1, kx, 0, ky, 1, 0, 0, 0, 1); }

// Shifts are measured from the pivot: x' = x + kx * (y - py), so points level with the pivot keep
// their x.
void SkMatrix::setSkew(SkScalar kx, SkScalar ky, SkScalar px, SkScalar py) {
  setAll(1, kx, -kx * py, ky, 1, -ky * px, 0, 0, 1);
}

void SkMatrix::setConcat(const SkMatrix& a, const SkMatrix& b) {
  // Products are summed in double so that a chain of concatenations keeps
  // as much of float precision as one multiplication would.
  SkScalar r[9];
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += double(a.fMat[row * 3 + k]) * double(b.fMat[k * 3 + col]);
      r[row * 3 + col] = SkScalar(sum);
    }
  // Stored only once all nine sums are done, because preConcat and postConcat pass this matrix as
  // one of the operands.
  setAll(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
}

// With a scale of 2 already in the matrix, preTranslate(5, 0) gives tx = 10, as the shift is
// itself scaled, while postTranslate(5, 0) gives tx = 5.
void SkMatrix::preTranslate(SkScalar dx, SkScalar dy) { preConcat(MakeTrans(dx, dy)); }
void SkMatrix::postTranslate(SkScalar dx, SkScalar dy) { postConcat(MakeTrans(dx, dy)); }

void SkMatrix::preScale(SkScalar sx, SkScalar sy) { preConcat(MakeScale(sx, sy)); }
void SkMatrix::preScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py) { preConcat(MakeScale(sx, sy, px, py)); }
void SkMatrix::postScale(SkScalar sx, SkScalar sy) { postConcat(MakeScale(sx, sy)); }
void SkMatrix::postScale(SkScalar sx, SkScalar sy, SkScalar px, SkScalar py) { postConcat(MakeScale(sx, sy, px, py)); }
void SkMatrix::preRotate(SkScalar degrees) { preConcat(MakeRotate(degrees)); }
void SkMatrix::preRotate(SkScalar degrees, SkScalar px, SkScalar py) { preConcat(MakeRotate(degrees, px, py)); }
void SkMatrix::postRotate(SkScalar degrees) { postConcat(MakeRotate(degrees)); }
void SkMatrix::postRotate(SkScalar degrees, SkScalar px, SkScalar py) { postConcat(MakeRotate(degrees, px, py)); }
void SkMatrix::preSkew(SkScalar kx, SkScalar ky) { preConcat(MakeSkew(kx, ky)); }
void SkMatrix::preSkew(SkScalar kx, SkScalar ky, SkScalar px, SkScalar py) { preConcat(MakeSkew(kx, ky, px, py)); }
void SkMatrix::postSkew(SkScalar kx, SkScalar ky) { postConcat(MakeSkew(kx, ky)); }
void SkMatrix::postSkew(SkScalar kx, SkScalar ky, SkScalar px, SkScalar py) { postConcat(MakeSkew(kx, ky, px, py)); }

bool SkMatrix::setRectToRect(const SkRect& src, const SkRect& dst, ScaleToFit fit) {
  if (src.isEmpty()) {
    reset();
    return false;
  }
  // An empty destination is still a success: everything collapses to the origin, not to the
  // position of dst.
  if (dst.isEmpty()) {
    setScale(0, 0);
    return true;
  }
  SkScalar sx = dst.width() / src.width();
  SkScalar sy = dst.height() / src.height();
  bool x_larger = false;
  // Other fits than fill use the smaller scale on both axes so the source stays inside dst. A
  // 10x10 source into 40x20 gives scales 4 and 2, so both become 2 and x has 40 - 20 = 20 to
  // spare; center shifts by 10, end by 20 and start by nothing.
  if (fit != kFill_ScaleToFit) {
    if (sx > sy) {
      x_larger = true;
      sx = sy;
    } else {
      sy = sx;
    }
  }
  SkScalar tx = dst.fLeft - src.fLeft * sx;
  SkScalar ty = dst.fTop - src.fTop * sy;
  if (fit == kCenter_ScaleToFit || fit == kEnd_ScaleToFit) {
    // The axis with room to spare is shifted by all of it (end) or half (center).
    SkScalar diff = x_larger ? dst.width() - src.width() * sy : dst.height() - src.height() * sy;
    if (fit == kCenter_ScaleToFit) diff *= 0.5f;
    if (x_larger) tx += diff;
    else ty += diff;
  }
  setAll(sx, 0, tx, 0, sy, ty, 0, 0, 1);
  return true;
}

// Divides the transposed cofactors by the determinant, in doubles. The results are collected
// before being stored, so inverse may be this matrix, and it may be null to ask just whether an
// inverse exists.
bool SkMatrix::invert(SkMatrix* inverse) const {
  double m[9];
  for (int i = 0; i < 9; ++i) m[i] = fMat[i];
  double c00 = m[4] * m[8] - m[5] * m[7];
  double c01 = m[5] * m[6] - m[3] * m[8];
  double c02 = m[3] * m[7] - m[4] * m[6];
  double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  // The limit is absolute: a uniform scale of 1e-16 has a determinant of 1e-32 and is refused.
  if (!std::isfinite(det) || std::fabs(det) < 1e-30) return false;
  double inv = 1.0 / det;
  SkScalar r[9] = {
      SkScalar(c00 * inv),
      SkScalar((m[2] * m[7] - m[1] * m[8]) * inv),
      SkScalar((m[1] * m[5] - m[2] * m[4]) * inv),
      SkScalar(c01 * inv),
      SkScalar((m[0] * m[8] - m[2] * m[6]) * inv),
      SkScalar((m[2] * m[3] - m[0] * m[5]) * inv),
      SkScalar(c02 * inv),
      SkScalar((m[1] * m[6] - m[0] * m[7]) * inv),
      SkScalar((m[0] * m[4] - m[1] * m[3]) * inv),
  };
  // An element that fits a double can still become infinite when narrowed to float.
  for (SkScalar v : r)
    if (!std::isfinite(v)) return false;
  if (inverse) inverse->setAll(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
  return true;
}

SkPoint SkMatrix::mapXY(SkScalar x, SkScalar y) const {
  double px = double(fMat[kMScaleX]) * x + double(fMat[kMSkewX]) * y + fMat[kMTransX];
  double py = double(fMat[kMSkewY]) * x + double(fMat[kMScaleY]) * y + fMat[kMTransY];
  if (hasPerspective()) {
    double w = double(fMat[kMPersp0]) * x + double(fMat[kMPersp1]) * y + fMat[kMPersp2];
    // A point with w = 0 has no finite image, so its undivided coordinates are returned instead of
    // infinities.
    if (w != 0) {
      px /= w;
      py /= w;
    }
  }
  return SkPoint{SkScalar(px), SkScalar(py)};
}

void SkMatrix::mapHomogeneous(SkScalar x, SkScalar y, double out[3]) const {
  out[0] = double(fMat[kMScaleX]) * x + double(fMat[kMSkewX]) * y + fMat[kMTransX];
  out[1] = double(fMat[kMSkewY]) * x + double(fMat[kMScaleY]) * y + fMat[kMTransY];
  out[2] = double(fMat[kMPersp0]) * x + double(fMat[kMPersp1]) * y + fMat[kMPersp2];
}

// Each source point is read in full before its result is written, so dst may be the same array as
// src.
void SkMatrix::mapPoints(SkPoint dst[], const SkPoint src[], int count) const {
  for (int i = 0; i < count; ++i) dst[i] = mapXY(src[i].fX, src[i].fY);
}

SkRect SkMatrix::mapRect(const SkRect& src) const {
  // All four corners are needed, since after a rotation or skew two opposite corners no longer
  // bound the shape.
  SkPoint c[4] = {{src.fLeft, src.fTop}, {src.fRight, src.fTop}, {src.fRight, src.fBottom}, {src.fLeft, src.fBottom}};
  mapPoints(c, 4);
  return SkRect::BoundsOf(c, 4);
}

// Compares elements, not the cached type, which may be stale on one side. 0 equals -0, and a
// matrix holding NaN is unequal even to itself.
bool SkMatrix::operator==(const SkMatrix& o) const {
  for (int i = 0; i < 9; ++i)
    if (fMat[i] != o.fMat[i]) return false;
  return true;
}
