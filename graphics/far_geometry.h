#pragma once
// Geometry for shapes that reach far beyond the pixels being drawn: Cairo
// keeps device coordinates in 24.8 fixed point (they wrap beyond about
// eight million pixels) and flattens curves to a tenth of a pixel (billions
// of segments for a curve the size of 1e30 pixels). Here a path in its own
// coordinates is mapped through an affine transform in doubles, flattened
// with bounded work and cut to a box around the drawn area, so that what
// reaches Cairo is small and near.
//
// Contract:
// - flatten refuses (answers false) a path with a point that is not finite
//   once mapped. Curves come within the tolerance of their flattening,
//   except where their control points all lie outside the keep box: there
//   the chord stands in (the region between curve and chord lies within
//   the control hull, so no winding number inside the box changes), and
//   beyond a budget of kMaxCurvePoints points per path every further curve
//   is its chord (bounded work for hostile paths).
// - clip_closed cuts a closed contour to the box with the winding number of
//   every point inside the box unchanged (Sutherland-Hodgman, one half-plane
//   at a time); points on the result lie within the box.
// - clip_open keeps the parts of a polyline inside the box, as open runs; a
//   closed polyline wholly inside stays closed, one crossing the box is cut
//   into runs that keep the join at its first point.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace far_geometry {

struct point {
  double x, y;
};

struct box {
  double left, top, right, bottom;
  bool contains(point p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// x' = xx x + xy y + x0, y' = yx x + yy y + y0 (Cairo's order).
struct affine {
  double xx, yx, xy, yy, x0, y0;
  point map(point p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
};

enum class verb : uint8_t { move, line, cubic, close };

// Move and line use p[0]; a cubic has its controls in p[0], p[1] and its
// end in p[2].
struct segment {
  verb v;
  point p[3];
};

struct polyline {
  std::vector<point> pts;
  bool closed = false;
};

constexpr size_t kMaxCurvePoints = size_t(1) << 18;

// Each contour of at least two points becomes a polyline in device
// coordinates; a close marks it closed.
bool flatten(std::span<const segment> path, const affine& m, const box& keep, double tolerance,
             std::vector<polyline>* out);

std::vector<point> clip_closed(std::span<const point> contour, const box& b);

void clip_open(const polyline& line, const box& b, std::vector<polyline>* out);

}  // namespace far_geometry
