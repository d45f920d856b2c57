// Measures of a path's curves shared by the path tests: how far the
// sampled points of its cubics stray from a circle.
#pragma once

#include <cmath>

#include "graphics/sk_path.h"

// Largest distance of the curve points (sampled) from a circle.
inline double max_radius_error(const SkPath& p, double cx, double cy, double r) {
  const auto& pts = p.points();
  double worst = 0;
  size_t i = 0;
  SkPoint last{};
  for (SkPath::Verb v : p.verbs()) {
    if (v == SkPath::kMove_Verb || v == SkPath::kLine_Verb) {
      last = pts[i++];
    } else if (v == SkPath::kCubic_Verb) {
      SkPoint a = last, b = pts[i], c = pts[i + 1], d = pts[i + 2];
      for (int k = 0; k <= 16; ++k) {
        double t = k / 16.0, u = 1 - t;
        double x = u * u * u * a.fX + 3 * u * u * t * b.fX + 3 * u * t * t * c.fX + t * t * t * d.fX;
        double y = u * u * u * a.fY + 3 * u * u * t * b.fY + 3 * u * t * t * c.fY + t * t * t * d.fY;
        worst = std::fmax(worst, std::fabs(std::hypot(x - cx, y - cy) - r));
      }
      last = d;
      i += 3;
    } else if (v == SkPath::kQuad_Verb) {
      last = pts[i + 1];
      i += 2;
    }
  }
  return worst;
}
