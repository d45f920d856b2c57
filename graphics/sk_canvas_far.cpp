// SkCanvas: shapes that reach far beyond the clip. The shape is taken in
// its own coordinates (recorded directly, or built by Cairo under a power
// of two scale that keeps it near the origin, so that Cairo's fixed point
// holds it exactly), mapped through the transform in doubles, flattened
// and cut to the drawn area by far_geometry, and handed to Cairo as a near
// polygon: fills with the identity matrix, strokes under the transform's
// linear part about the area's centre so the pen keeps its shape.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/sk_canvas.h"

namespace {

using far_geometry::point;

// The largest coordinate a shape is built with when Cairo records it: half
// of what its fixed point holds, for builders that stray past their bounds.
constexpr double kBuildReach = 1 << 22;
// Flattening error, in device pixels (Cairo's own default).
constexpr double kTolerance = 0.1;
// The finest flattening asked of Cairo, relative to the built size (about
// a float's precision).
constexpr double kFinestFlattening = 1.0 / (1 << 24);
// Fills are cut this far outside the area, so no cut edge touches a pixel.
constexpr double kFillMargin = 2;

far_geometry::affine affineOf(const SkMatrix& m) {
  return {m[SkMatrix::kMScaleX], m[SkMatrix::kMSkewY], m[SkMatrix::kMSkewX],
          m[SkMatrix::kMScaleY], m[SkMatrix::kMTransX], m[SkMatrix::kMTransY]};
}

far_geometry::box grown(const SkIRect& r, double by) {
  return {r.fLeft - by, r.fTop - by, r.fRight + by, r.fBottom + by};
}

// The most the transform's linear part stretches a length.
double majorScale(const far_geometry::affine& m) {
  double sum = m.xx * m.xx + m.yx * m.yx + m.xy * m.xy + m.yy * m.yy;
  double det = m.xx * m.yy - m.xy * m.yx;
  return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

bool finite(const SkRect& r) {
  return std::isfinite(r.fLeft) && std::isfinite(r.fTop) && std::isfinite(r.fRight) && std::isfinite(r.fBottom);
}

void appendCopied(const cairo_path_t* path, std::vector<far_geometry::segment>* out) {
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* d = &path->data[i];
    auto at = [&](int k) { return point{d[k].point.x, d[k].point.y}; };
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO: out->push_back({far_geometry::verb::move, {at(1)}}); break;
      case CAIRO_PATH_LINE_TO: out->push_back({far_geometry::verb::line, {at(1)}}); break;
      case CAIRO_PATH_CURVE_TO: out->push_back({far_geometry::verb::cubic, {at(1), at(2), at(3)}}); break;
      case CAIRO_PATH_CLOSE_PATH: out->push_back({far_geometry::verb::close, {}}); break;
    }
  }
}

}  // namespace

bool SkCanvas::reachesFar(const SkRect& local, SkScalar outset) const {
  SkRect dev = fMatrix.mapRect(SkRect::MakeLTRB(local.fLeft - outset, local.fTop - outset, local.fRight + outset,
                                                local.fBottom + outset));
  far_geometry::box near = grown(fClip.getBounds(), kFarReach);
  return !(dev.fLeft >= near.left && dev.fTop >= near.top && dev.fRight <= near.right && dev.fBottom <= near.bottom);
}

SkCanvas::owned_path SkCanvas::copyLocal(path_builder build, const void* ctx, const SkRect& bounds,
                                         double maxBuildScale, double flatTolerance, bool* evenOdd) {
  owned_path none(nullptr, cairo_path_destroy);
  if (!finite(bounds)) return none;
  double ox = (double(bounds.fLeft) + bounds.fRight) / 2, oy = (double(bounds.fTop) + bounds.fBottom) / 2;
  double extent = std::max({double(bounds.fRight) - ox, double(bounds.fBottom) - oy, 1e-30});
  // A power of two: scaling by it and back is exact.
  int exponent = std::ilogb(kBuildReach / extent);
  if (maxBuildScale < kAnyScale) exponent = std::min(exponent, std::ilogb(maxBuildScale));
  double s = std::ldexp(1.0, std::clamp(exponent, -1000, 1000));
  double largest = std::max({std::fabs(bounds.fLeft), std::fabs(bounds.fTop), std::fabs(bounds.fRight),
                             std::fabs(bounds.fBottom)});
  if (flatTolerance > 0 && largest <= kBuildReach) {
    // Flattened shapes that Cairo holds as they are keep the flattening
    // they always had.
    s = 1;
    ox = oy = 0;
  }
  cairo_save(fCr);
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, s, 0, 0, s, -ox * s, -oy * s);
  cairo_set_matrix(fCr, &cm);
  cairo_new_path(fCr);
  cairo_set_fill_rule(fCr, CAIRO_FILL_RULE_WINDING);
  build(fCr, ctx);
  if (evenOdd) *evenOdd = cairo_get_fill_rule(fCr) == CAIRO_FILL_RULE_EVEN_ODD;
  owned_path path = std::move(none);
  if (flatTolerance > 0) {
    // Never finer than the built size can show: bounded work for any scale.
    cairo_set_tolerance(fCr, std::max(flatTolerance * s, extent * s * kFinestFlattening));
    path.reset(cairo_copy_path_flat(fCr));
  } else {
    path.reset(cairo_copy_path(fCr));
  }
  cairo_new_path(fCr);
  cairo_restore(fCr);
  if (path && path->status != CAIRO_STATUS_SUCCESS) path.reset();
  return path;
}

bool SkCanvas::recordFar(path_builder build, const void* ctx, far_recorder record, double maxBuildScale,
                         const SkRect& localBounds, far_path* out) {
  out->segments.clear();
  if (record) {
    out->evenOdd = record(ctx, &out->segments);
    return true;
  }
  owned_path path = copyLocal(build, ctx, localBounds, maxBuildScale, 0, &out->evenOdd);
  if (!path) return false;
  appendCopied(path.get(), &out->segments);
  return true;
}

void SkCanvas::fillFar(cairo_t* cr, const far_path& path, const SkIRect& area, double dx, double dy) {
  far_geometry::box keep = grown(area, kFillMargin);
  std::vector<far_geometry::polyline> lines;
  if (!far_geometry::flatten(path.segments, affineOf(fMatrix), keep, kTolerance, &lines)) return;
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  for (const far_geometry::polyline& line : lines) {
    std::vector<point> pts = far_geometry::clip_closed(line.pts, keep);
    if (pts.size() < 3) continue;
    cairo_move_to(cr, pts[0].x + dx, pts[0].y + dy);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x + dx, pts[i].y + dy);
    cairo_close_path(cr);
  }
  cairo_set_fill_rule(cr, path.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

void SkCanvas::strokeFar(cairo_t* cr, const far_path& path, const SkPaint& paint, bool hairline,
                         const SkIRect& area, double dx, double dy) {
  far_geometry::affine m = affineOf(fMatrix);
  double width = hairline ? 1.0 : double(paint.getStrokeWidth());
  // How far from the path the pen can reach: half the width, stretched by
  // the transform, the miter's length and a square cap's corner.
  double join = !hairline && paint.getStrokeJoin() == SkPaint::kMiter_Join
                    ? std::max(double(paint.getStrokeMiter()), 1.0)
                    : 1.0;
  double reach = (hairline ? 1.0 : width / 2 * majorScale(m)) * std::max(join, std::numbers::sqrt2) + kFillMargin;
  if (!std::isfinite(reach)) return;
  if (reach > kMaxStrokeReach) {
    width *= kMaxStrokeReach / reach;
    reach = kMaxStrokeReach;
  }
  far_geometry::box keep = grown(area, reach);
  std::vector<far_geometry::polyline> lines, runs;
  if (!far_geometry::flatten(path.segments, m, keep, kTolerance, &lines)) return;
  for (const far_geometry::polyline& line : lines) far_geometry::clip_open(line, keep, &runs);
  if (runs.empty()) return;
  // Device points go back through the linear part, about the area's centre.
  double cx = (area.fLeft + double(area.fRight)) / 2, cy = (area.fTop + double(area.fBottom)) / 2;
  double det = m.xx * m.yy - m.xy * m.yx;
  cairo_matrix_t cm;
  if (hairline)
    cairo_matrix_init_translate(&cm, dx + 0.5, dy + 0.5);
  else
    cairo_matrix_init(&cm, m.xx, m.yx, m.xy, m.yy, cx + dx, cy + dy);
  auto user = [&](point p) {
    if (hairline) return p;
    double x = p.x - cx, y = p.y - cy;
    return point{(m.yy * x - m.xy * y) / det, (m.xx * y - m.yx * x) / det};
  };
  cairo_set_matrix(cr, &cm);
  cairo_new_path(cr);
  for (const far_geometry::polyline& run : runs) {
    point p = user(run.pts[0]);
    cairo_move_to(cr, p.x, p.y);
    for (size_t i = 1; i < run.pts.size(); ++i) {
      p = user(run.pts[i]);
      cairo_line_to(cr, p.x, p.y);
    }
    if (run.closed) cairo_close_path(cr);
  }
  setStroke(cr, paint, hairline);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_identity_matrix(cr);
}
