/*
 * Holds a clip as an owned Cairo region and passes set operations and queries on to Cairo. The
 * object has exactly one cairo_region_t, so copies are deep and the code that swaps in a new one
 * destroys the old. FromMappedRect() turns a transformed rectangle into such a region by scanning
 * pixel rows, and its result can then be combined through op().
 */
#include "graphics/sk_region.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool SkIRect::intersect(const SkIRect& o) {
  // Built aside, so that this stays untouched when the overlap turns out empty.
  SkIRect r{std::max(fLeft, o.fLeft), std::max(fTop, o.fTop), std::min(fRight, o.fRight), std::min(fBottom, o.fBottom)};
  if (r.isEmpty()) return false;
  *this = r;
  return true;
}

SkRegion::SkRegion() : fRegion(cairo_region_create()) {}

SkRegion::SkRegion(const SkIRect& r) {
  if (r.isEmpty()) {
    fRegion = cairo_region_create();
    return;
  }
  cairo_rectangle_int_t cr{r.fLeft, r.fTop, int(r.width()), int(r.height())};
  fRegion = cairo_region_create_rectangle(&cr);
}

SkRegion::SkRegion(const SkRegion& o) : fRegion(cairo_region_copy(o.fRegion)) {}

SkRegion& SkRegion::operator=(const SkRegion& o) {
  if (this != &o) {
    // Copied before the old region is destroyed, as fRegion must always point at a live region.
    cairo_region_t* copy = cairo_region_copy(o.fRegion);
    cairo_region_destroy(fRegion);
    fRegion = copy;
  }
  return *this;
}

SkRegion::~SkRegion() { cairo_region_destroy(fRegion); }

bool SkRegion::isEmpty() const { return cairo_region_is_empty(fRegion); }

SkIRect SkRegion::getBounds() const {
  cairo_rectangle_int_t r;
  cairo_region_get_extents(fRegion, &r);
  return SkIRect{r.x, r.y, r.x + r.width, r.y + r.height};
}

bool SkRegion::contains(int x, int y) const { return cairo_region_contains_point(fRegion, x, y); }

int SkRegion::rectCount() const { return cairo_region_num_rectangles(fRegion); }

SkIRect SkRegion::rect(int i) const {
  cairo_rectangle_int_t r;
  cairo_region_get_rectangle(fRegion, i, &r);
  return SkIRect{r.x, r.y, r.x + r.width, r.y + r.height};
}

bool SkRegion::operator==(const SkRegion& o) const { return cairo_region_equal(fRegion, o.fRegion); }

bool SkRegion::op(const SkRegion& other, Op op) {
  switch (op) {
    case kDifference_Op: cairo_region_subtract(fRegion, other.fRegion); break;
    case kIntersect_Op: cairo_region_intersect(fRegion, other.fRegion); break;
    case kUnion_Op: cairo_region_union(fRegion, other.fRegion); break;
    case kXOR_Op: cairo_region_xor(fRegion, other.fRegion); break;
    // Cairo subtracts in place from its first argument, so other minus this needs a copy of other,
    // which then takes the place of fRegion.
    case kReverseDifference_Op: {
      cairo_region_t* r = cairo_region_copy(other.fRegion);
      cairo_region_subtract(r, fRegion);
      cairo_region_destroy(fRegion);
      fRegion = r;
      break;
    }
    case kReplace_Op: *this = other; break;
  }
  return !isEmpty();
}

namespace {

// The first pixel whose centre is at or right of v, kept inside the int range.
int32_t centreCeil(double v) {
  // Pixel n has its centre at n + 0.5, so 2.5 gives 2 and 2.6 gives 3. Used for both ends of a
  // span, with the end exclusive, it makes 0.4 to 2.5 cover pixels 0 and 1.
  double c = std::ceil(v - 0.5);
  // Written as a negation so that NaN lands here too instead of reaching the integer conversion.
  if (!(c > -1e9)) return -1000000000;
  return int32_t(std::min(c, 1e9));
}

}  // namespace

SkRegion SkRegion::FromMappedRect(const SkRect& rect, const SkMatrix& m, const SkIRect& within) {
  if (rect.isEmpty() || within.isEmpty() || !m.isFinite()) return SkRegion();
  // Listed around the outline, because the row scan treats neighbours, and the last with the
  // first, as edges.
  SkPoint corners[4] = {{rect.fLeft, rect.fTop}, {rect.fRight, rect.fTop}, {rect.fRight, rect.fBottom},
                        {rect.fLeft, rect.fBottom}};
  if (m.hasPerspective()) {
    for (const SkPoint& c : corners) {
      // w is linear over the rectangle, so being positive at the four corners makes it positive
      // everywhere inside. This must run before mapPoints() overwrites the corners.
      double w = double(m[SkMatrix::kMPersp0]) * c.fX + double(m[SkMatrix::kMPersp1]) * c.fY + m[SkMatrix::kMPersp2];
      if (!(w > 1e-6)) return SkRegion();
    }
  }
  m.mapPoints(corners, 4);
  for (const SkPoint& c : corners)
    if (!std::isfinite(c.fX) || !std::isfinite(c.fY)) return SkRegion();
  double top = corners[0].fY, bottom = top;
  for (const SkPoint& c : corners) top = std::min<double>(top, c.fY), bottom = std::max<double>(bottom, c.fY);
  int32_t y0 = std::max(centreCeil(top), within.fTop), y1 = std::min(centreCeil(bottom), within.fBottom);
  std::vector<cairo_rectangle_int_t> rows;
  for (int32_t y = y0; y < y1; ++y) {
    double cy = y + 0.5, lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < 4; ++i) {
      SkPoint a = corners[i], b = corners[(i + 1) % 4];
      double ay = a.fY, by = b.fY;
      // The lower end counts and the upper does not, so a corner lying exactly on the row's centre
      // line is not taken for both edges that meet there. Horizontal edges are left out, which
      // also keeps the division below from being by zero.
      if ((cy < std::min(ay, by)) || (cy >= std::max(ay, by)) || ay == by) continue;
      double x = a.fX + (cy - ay) * (double(b.fX) - a.fX) / (by - ay);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    // The shape is convex, so a single span from lo to hi describes the row; with no edge crossed,
    // lo stays above hi.
    if (!(lo < hi)) continue;
    int32_t x0 = std::max(centreCeil(lo), within.fLeft), x1 = std::min(centreCeil(hi), within.fRight);
    if (x0 < x1) rows.push_back(cairo_rectangle_int_t{x0, y, x1 - x0, 1});
  }
  return SkRegion(cairo_region_create_rectangles(rows.data(), int(rows.size())));
}
