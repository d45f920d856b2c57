#pragma once
// The geometry values of the 2D layer: 32-bit float scalars, points and
// rectangles (left, top, right, bottom; empty when right <= left or
// bottom <= top), and the one saturating float-to-int rounding that every
// rounded coordinate goes through.
#include <cmath>
#include <cstdint>

using SkScalar = float;

struct SkPoint {
  SkScalar fX = 0;
  SkScalar fY = 0;

  static constexpr SkPoint Make(SkScalar x, SkScalar y) { return SkPoint{x, y}; }
  void set(SkScalar x, SkScalar y) { fX = x; fY = y; }
  bool operator==(const SkPoint&) const = default;
};

struct SkRect {
  SkScalar fLeft = 0;
  SkScalar fTop = 0;
  SkScalar fRight = 0;
  SkScalar fBottom = 0;

  static constexpr SkRect MakeLTRB(SkScalar l, SkScalar t, SkScalar r, SkScalar b) { return SkRect{l, t, r, b}; }
  SkScalar width() const { return fRight - fLeft; }
  SkScalar height() const { return fBottom - fTop; }
  bool isEmpty() const { return !(fLeft < fRight && fTop < fBottom); }
  void setEmpty() { *this = SkRect{}; }
  bool operator==(const SkRect&) const = default;

  // The smallest rectangle holding every point; all zero for none.
  static SkRect BoundsOf(const SkPoint pts[], int count) {
    if (count <= 0) return SkRect{};
    SkRect r{pts[0].fX, pts[0].fY, pts[0].fX, pts[0].fY};
    for (int i = 1; i < count; ++i) {
      r.fLeft = std::fmin(r.fLeft, pts[i].fX);
      r.fTop = std::fmin(r.fTop, pts[i].fY);
      r.fRight = std::fmax(r.fRight, pts[i].fX);
      r.fBottom = std::fmax(r.fBottom, pts[i].fY);
    }
    return r;
  }
};

// floor(v + 0.5) as an int: NaN gives 0, values beyond the int range give
// the nearest limit, so no conversion is ever undefined.
inline int32_t SkScalarRoundToInt(double v) {
  if (std::isnan(v)) return 0;
  double r = std::floor(v + 0.5);
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return int32_t(r);
}
