#include "graphics/sk_camera.h"

#include <cmath>
#include <numbers>

namespace {

// Sines and cosines this close to 0 are 0, so quarter turns are exact.
constexpr double kSnap = 1.0 / 65536;

void sin_cos(SkScalar degrees, double* s, double* c) {
  double r = double(degrees) * std::numbers::pi / 180.0;
  *s = std::sin(r);
  *c = std::cos(r);
  if (std::fabs(*s) < kSnap) *s = 0;
  if (std::fabs(*c) < kSnap) *c = 0;
}

// Only what the float result can hold: no infinities from huge inputs.
SkScalar to_scalar(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kMax = 3.0e38;
  return SkScalar(v > kMax ? kMax : v < -kMax ? -kMax : v);
}

}  // namespace

Sk3DView::Sk3DView() {
  fCurrent = transform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
}

void Sk3DView::save() { fStack.push_back(fCurrent); }

void Sk3DView::restore() {
  if (fStack.empty()) return;
  fCurrent = fStack.back();
  fStack.pop_back();
}

void Sk3DView::preConcat(const double l[3][3]) {
  transform t = fCurrent;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      t.m[r][c] = fCurrent.m[r][0] * l[0][c] + fCurrent.m[r][1] * l[1][c] + fCurrent.m[r][2] * l[2][c];
  fCurrent = t;
}

void Sk3DView::translate(SkScalar x, SkScalar y, SkScalar z) {
  for (int r = 0; r < 3; ++r)
    fCurrent.m[r][3] += fCurrent.m[r][0] * x + fCurrent.m[r][1] * y + fCurrent.m[r][2] * z;
}

void Sk3DView::rotateX(SkScalar degrees) {
  double s, c;
  sin_cos(degrees, &s, &c);
  const double l[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
  preConcat(l);
}

void Sk3DView::rotateY(SkScalar degrees) {
  double s, c;
  sin_cos(degrees, &s, &c);
  const double l[3][3] = {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
  preConcat(l);
}

void Sk3DView::rotateZ(SkScalar degrees) {
  double s, c;
  sin_cos(degrees, &s, &c);
  const double l[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
  preConcat(l);
}

void Sk3DView::getMatrix(SkMatrix* out) const {
  // A patch point (u, v) sits at P = O + u U + v V; the camera maps P to
  // (d P.x, d P.y) / (P.z + d). Scaled by 1 / d, that is the 3x3 below.
  const auto& m = fCurrent.m;
  const double d = kCameraDistance;
  double e[9] = {m[0][0], m[0][1], m[0][3], m[1][0], m[1][1], m[1][3],
                 m[2][0] / d, m[2][1] / d, (m[2][3] + d) / d};
  // In front of the camera the divide is exact and leaves 1 in the corner.
  if (e[8] > 1e-6)
    for (int i = 0; i < 8; ++i) e[i] /= e[8];
  if (e[8] > 1e-6) e[8] = 1;
  out->setAll(to_scalar(e[0]), to_scalar(e[1]), to_scalar(e[2]), to_scalar(e[3]), to_scalar(e[4]), to_scalar(e[5]),
              to_scalar(e[6]), to_scalar(e[7]), to_scalar(e[8]));
}

SkScalar Sk3DView::dotWithNormal(SkScalar x, SkScalar y, SkScalar z) const {
  // The normal (0, 0, -1) under the linear part.
  const auto& m = fCurrent.m;
  return to_scalar(-(m[0][2] * x + m[1][2] * y + m[2][2] * z));
}
