// Sk3DView against its definition, computed here in double: a 4x4
// transform that each operation multiplies on the right (the last call acts
// on points first), a patch point (u, v) at P = M (u, v, 0, 1), seen by a
// camera 576 units in front of the plane z = 0 at (576 P.x, 576 P.y) /
// (P.z + 576). Over a table of operation sequences every element of the
// projection, the mapped patch points and the dot with the normal are
// compared, so a fault in any one element shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "graphics/sk_camera.h"

namespace {

constexpr double kDistance = 576;

struct space {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  void times(const double t[4][4]) {
    double r[4][4] = {};
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col)
        for (int k = 0; k < 4; ++k) r[row][col] += m[row][k] * t[k][col];
    std::copy(&r[0][0], &r[0][0] + 16, &m[0][0]);
  }
};

// Quarter turns are exact: sines and cosines below 1/65536 are 0.
void sin_cos(double degrees, double* s, double* c) {
  double rad = degrees * std::numbers::pi / 180;
  *s = std::fabs(std::sin(rad)) < 1.0 / 65536 ? 0 : std::sin(rad);
  *c = std::fabs(std::cos(rad)) < 1.0 / 65536 ? 0 : std::cos(rad);
}

// One operation on both the view and the reference.
struct step {
  char what;  // 't'ranslate, rotate about 'x', 'y' or 'z'
  float a, b = 0, c = 0;

  void apply(Sk3DView& view, space& ref) const {
    double s, co;
    sin_cos(a, &s, &co);
    switch (what) {
      case 't': {
        view.translate(a, b, c);
        const double t[4][4] = {{1, 0, 0, a}, {0, 1, 0, b}, {0, 0, 1, c}, {0, 0, 0, 1}};
        ref.times(t);
        return;
      }
      case 'x': {
        view.rotateX(a);
        const double t[4][4] = {{1, 0, 0, 0}, {0, co, -s, 0}, {0, s, co, 0}, {0, 0, 0, 1}};
        ref.times(t);
        return;
      }
      case 'y': {
        view.rotateY(a);
        const double t[4][4] = {{co, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, co, 0}, {0, 0, 0, 1}};
        ref.times(t);
        return;
      }
      default: {
        view.rotateZ(a);
        const double t[4][4] = {{co, -s, 0, 0}, {s, co, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        ref.times(t);
        return;
      }
    }
  }
};

// What a float element can hold: NaN is 0, magnitudes stop at 3e38.
double held(double v) { return std::isnan(v) ? 0 : std::fmax(-3.0e38, std::fmin(3.0e38, v)); }

// The projection: (u, v, 1) to (576 P.x, 576 P.y, P.z + 576) / 576, made
// to end in 1 when the patch's origin is in front of the camera (depth
// above 1e-6 of the distance), left as it is at or behind the camera.
std::vector<double> projection(const space& s) {
  const auto& m = s.m;
  std::vector<double> e = {m[0][0], m[0][1], m[0][3], m[1][0], m[1][1], m[1][3],
                           m[2][0] / kDistance, m[2][1] / kDistance, (m[2][3] + kDistance) / kDistance};
  double w = e[8];
  if (w > 1e-6) {
    for (double& v : e) v /= w;
    e[8] = 1;
  }
  for (double& v : e) v = held(v);
  return e;
}

void expect_close(double actual, double expected, const std::string& what) {
  // Exact zeros stay exact (quarter turns); the rest to a few float steps.
  if (expected == 0) {
    EXPECT_EQ(actual, 0) << what;
    return;
  }
  EXPECT_NEAR(actual, expected, 4e-6 * std::fmax(1.0, std::fabs(expected))) << what;
}

struct camera_case {
  const char* name;
  std::vector<step> steps;
};

const std::vector<camera_case> kCases = {
    {"nothing", {}},
    {"translate in the plane", {{'t', 5, -7, 0}}},
    {"translate away", {{'t', 0, 0, 100}}},
    {"translate towards", {{'t', 3, 4, -200}}},
    {"rotate x", {{'x', 30}}},
    {"rotate y", {{'y', -50}}},
    {"rotate z", {{'z', 77}}},
    {"quarter turn x", {{'x', 90}}},
    {"quarter turn y", {{'y', 90}}},
    {"quarter turn z", {{'z', -90}}},
    {"half turn x", {{'x', 180}}},
    {"half turn z", {{'z', 180}}},
    {"turns then a move", {{'x', 20}, {'y', 35}, {'z', -15}, {'t', 10, -20, 50}}},
    {"a move then turns", {{'t', 10, -20, 50}, {'x', 20}, {'y', 35}, {'z', -15}}},
    {"moves between turns", {{'t', -30, 12, -80}, {'y', 60}, {'t', 5, 6, 7}, {'x', -110}, {'z', 40}}},
    {"quarter turns and a move", {{'y', 90}, {'t', 0, 0, 40}, {'x', 90}}},
    {"origin at the camera", {{'t', 0, 0, -576}, {'y', 25}}},
    {"origin behind the camera", {{'x', 15}, {'t', 8, -3, -700}}},
    {"origin just in front", {{'t', 2, 1, -575.99712f}, {'x', 10}}},
    {"origin nearer than counts as in front", {{'t', 2, 1, -575.9997f}, {'x', 10}}},
    {"beyond a float", {{'t', 3e38f, -3e38f, 0}, {'t', 3e38f, -3e38f, 0}}},
    {"infinite move", {{'t', INFINITY, 0, 0}}},
    {"infinitely far", {{'t', 0, 0, INFINITY}}},
};

const SkPoint kPatch[] = {{0, 0}, {1, 0}, {0, 1}, {-40, 25}, {60, 80}};

TEST(Sk3DViewReference, ProjectionOfEverySequence) {
  for (const camera_case& c : kCases) {
    SCOPED_TRACE(c.name);
    Sk3DView view;
    space ref;
    for (const step& s : c.steps) s.apply(view, ref);
    SkMatrix m;
    m.set(SkMatrix::kMPersp2, 7);
    view.getMatrix(&m);
    std::vector<double> want = projection(ref);
    for (int i = 0; i < 9; ++i) expect_close(m.get(i), want[i], "element " + std::to_string(i));
    EXPECT_TRUE(m.isFinite());

    // Points of a patch in front of the camera land where the camera sees them.
    for (const SkPoint& p : kPatch) {
      const auto& r = ref.m;
      double x = r[0][0] * p.fX + r[0][1] * p.fY + r[0][3];
      double y = r[1][0] * p.fX + r[1][1] * p.fY + r[1][3];
      double depth = r[2][0] * p.fX + r[2][1] * p.fY + r[2][3] + kDistance;
      if (depth < 1 || !std::isfinite(x * y * depth) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6) continue;
      SkPoint seen = m.mapXY(p.fX, p.fY);
      std::string at = std::to_string(p.fX) + "," + std::to_string(p.fY);
      EXPECT_NEAR(seen.fX, kDistance * x / depth, 1e-3 * std::fmax(1.0, std::fabs(kDistance * x / depth))) << at;
      EXPECT_NEAR(seen.fY, kDistance * y / depth, 1e-3 * std::fmax(1.0, std::fabs(kDistance * y / depth))) << at;
    }

    // The normal (0, 0, -1) under the linear part, dotted with each vector.
    const double vectors[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, -3, 5}};
    for (const auto& v : vectors) {
      double dot = 0;
      for (int row = 0; row < 3; ++row) dot += -ref.m[row][2] * v[row];
      expect_close(view.dotWithNormal(SkScalar(v[0]), SkScalar(v[1]), SkScalar(v[2])), held(dot),
                   "dot with " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]));
    }
  }
}

TEST(Sk3DViewReference, SaveAndRestoreGiveBackEachLevel) {
  auto elements = [](const Sk3DView& v) {
    SkMatrix m;
    v.getMatrix(&m);
    std::vector<float> e;
    for (int i = 0; i < 9; ++i) e.push_back(m.get(i));
    return e;
  };
  Sk3DView view;
  view.rotateY(30);
  auto bottom = elements(view);
  view.save();
  EXPECT_EQ(view.saveCount(), 1);
  EXPECT_EQ(elements(view), bottom);  // save changes nothing
  view.translate(5, 0, 40);
  auto middle = elements(view);
  view.save();
  view.rotateX(-45);
  EXPECT_EQ(view.saveCount(), 2);
  EXPECT_NE(elements(view), middle);
  view.restore();
  EXPECT_EQ(view.saveCount(), 1);
  EXPECT_EQ(elements(view), middle);
  view.restore();
  EXPECT_EQ(view.saveCount(), 0);
  EXPECT_EQ(elements(view), bottom);
  view.restore();  // nothing saved: the bottom stays
  EXPECT_EQ(view.saveCount(), 0);
  EXPECT_EQ(elements(view), bottom);
}

}  // namespace
