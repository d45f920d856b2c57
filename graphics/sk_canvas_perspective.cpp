// SkCanvas: the perspective path. Cairo's transforms are affine, so a
// transform with a perspective row is applied here: a shape is flattened
// into polygons in its own coordinates, every point is mapped to
// homogeneous device coordinates, the polygons are cut where w falls below
// a small positive bound (the part at or behind the camera is not drawn)
// and divided, and the result is drawn with the identity transform.
// Bitmaps are mapped pixel by pixel: each device pixel's centre goes
// through the inverse transform to the source pixel it shows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/sk_canvas.h"

namespace {

// Points closer to the camera plane than this are cut away: no divide by
// a w near 0 ever reaches Cairo.
constexpr double kMinW = 1.0 / 4096;
// Device coordinates are kept within what a float holds; drawShape takes
// shapes reaching that far out of Cairo's hands.
constexpr double kFar = 1e30;

struct hpoint {
  double x, y, w;
};

struct polygon {
  std::vector<SkPoint> pts;
  bool closed;
};

hpoint lerp(const hpoint& a, const hpoint& b) {
  double t = (kMinW - a.w) / (b.w - a.w);
  return hpoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), kMinW};
}

SkPoint divided(const hpoint& h) {
  return SkPoint{SkScalar(std::clamp(h.x / h.w, -kFar, kFar)), SkScalar(std::clamp(h.y / h.w, -kFar, kFar))};
}

// The part of the run in front of the camera, as device polygons.
void cut_and_divide(const std::vector<hpoint>& run, bool closed, std::vector<polygon>* out) {
  if (run.empty()) return;
  if (closed) {
    polygon p{{}, true};
    for (size_t i = 0; i < run.size(); ++i) {
      const hpoint& a = run[i];
      const hpoint& b = run[(i + 1) % run.size()];
      bool ain = a.w >= kMinW, bin = b.w >= kMinW;
      if (ain) p.pts.push_back(divided(a));
      if (ain != bin) p.pts.push_back(divided(lerp(a, b)));
    }
    if (p.pts.size() >= 2) out->push_back(std::move(p));
    return;
  }
  polygon p{{}, false};
  auto flush = [&] {
    if (p.pts.size() >= 2) out->push_back(p);
    p.pts.clear();
  };
  for (size_t i = 0; i < run.size(); ++i) {
    const hpoint& a = run[i];
    bool ain = a.w >= kMinW;
    if (ain) p.pts.push_back(divided(a));
    if (i + 1 == run.size()) break;
    const hpoint& b = run[i + 1];
    bool bin = b.w >= kMinW;
    if (ain && !bin) {
      p.pts.push_back(divided(lerp(a, b)));
      flush();
    } else if (!ain && bin) {
      p.pts.push_back(divided(lerp(a, b)));
    }
  }
  flush();
}

// The device polygons of a shape, filled in the shape's own rule.
struct projected {
  std::vector<polygon> polys;
  bool evenOdd;
};

void build_polygons(cairo_t* cr, const void* p) {
  const auto* shape = static_cast<const projected*>(p);
  for (const polygon& poly : shape->polys) {
    cairo_move_to(cr, poly.pts[0].fX, poly.pts[0].fY);
    for (size_t i = 1; i < poly.pts.size(); ++i) cairo_line_to(cr, poly.pts[i].fX, poly.pts[i].fY);
    if (poly.closed) cairo_close_path(cr);
  }
  if (shape->evenOdd) cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
}

bool record_polygons(const void* p, std::vector<far_geometry::segment>* out) {
  const auto* shape = static_cast<const projected*>(p);
  for (const polygon& poly : shape->polys) {
    out->push_back({far_geometry::verb::move, {{poly.pts[0].fX, poly.pts[0].fY}}});
    for (size_t i = 1; i < poly.pts.size(); ++i)
      out->push_back({far_geometry::verb::line, {{poly.pts[i].fX, poly.pts[i].fY}}});
    if (poly.closed) out->push_back({far_geometry::verb::close, {}});
  }
  return shape->evenOdd;
}

// How much the projection enlarges lengths around the local point: the
// square root of its Jacobian's determinant, or 0 where it cannot tell.
double local_scale(const SkMatrix& m, SkScalar x, SkScalar y) {
  hpoint h[3];
  const SkScalar dx[3] = {0, 1, 0}, dy[3] = {0, 0, 1};
  SkPoint d[3];
  for (int i = 0; i < 3; ++i) {
    m.mapHomogeneous(x + dx[i], y + dy[i], &h[i].x);
    if (!(h[i].w >= kMinW)) return 0;
    d[i] = divided(h[i]);
  }
  double det = (double(d[1].fX) - d[0].fX) * (double(d[2].fY) - d[0].fY) -
               (double(d[2].fX) - d[0].fX) * (double(d[1].fY) - d[0].fY);
  return std::isfinite(det) ? std::sqrt(std::fabs(det)) : 0;
}

}  // namespace

void SkCanvas::drawShapeInPerspective(const SkPaint& paint, SkPaint::Style style, const SkRect& localBounds,
                                      bool inverse, path_builder build, const void* ctx, double maxBuildScale) {
  if (!ready(true)) return;
  // Flatten in the shape's own coordinates, finely where the projection
  // enlarges.
  double scale = local_scale(fMatrix, SkScalar((double(localBounds.fLeft) + localBounds.fRight) / 2),
                             SkScalar((double(localBounds.fTop) + localBounds.fBottom) / 2));
  double tolerance = scale > 0 ? std::max(0.1 / scale, 1e-3) : 0.1;
  projected shape{{}, false};
  owned_path owned = copyLocal(build, ctx, localBounds, maxBuildScale, std::min(tolerance, 1.0), &shape.evenOdd);
  const cairo_path_t* flat = owned.get();
  if (!flat) return;

  std::vector<polygon>& polys = shape.polys;
  // A fill closes every contour, so an open one is cut as the closed one it
  // fills: the part in front keeps the edge along the camera plane.
  bool closeOpen = style == SkPaint::kFill_Style;
  std::vector<hpoint> run;
  bool ok = flat->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t& d = flat->data[i];
    if (d.header.type == CAIRO_PATH_MOVE_TO) {
      cut_and_divide(run, closeOpen, &polys);
      run.clear();
    }
    if (d.header.type == CAIRO_PATH_CLOSE_PATH) {
      // Cairo starts every run after a close with a move of its own.
      cut_and_divide(run, true, &polys);
      run.clear();
      continue;
    }
    if (d.header.type == CAIRO_PATH_MOVE_TO || d.header.type == CAIRO_PATH_LINE_TO) {
      hpoint h;
      fMatrix.mapHomogeneous(SkScalar(flat->data[i + 1].point.x), SkScalar(flat->data[i + 1].point.y), &h.x);
      run.push_back(h);
    }
  }
  if (ok) cut_and_divide(run, closeOpen, &polys);
  owned.reset();
  if (!ok || (polys.empty() && !inverse)) return;

  SkRect bounds{};
  bool first = true;
  for (const polygon& p : polys) {
    SkRect b = SkRect::BoundsOf(p.pts.data(), int(p.pts.size()));
    if (first)
      bounds = b;
    else
      bounds = SkRect::MakeLTRB(std::fmin(bounds.fLeft, b.fLeft), std::fmin(bounds.fTop, b.fTop),
                                std::fmax(bounds.fRight, b.fRight), std::fmax(bounds.fBottom, b.fBottom));
    first = false;
  }
  // The stroke keeps its width as seen where the shape lies.
  SkPaint devicePaint(paint);
  if (style != SkPaint::kFill_Style && paint.getStrokeWidth() > 0 && scale > 0)
    devicePaint.setStrokeWidth(SkScalar(std::min(paint.getStrokeWidth() * scale, kFar)));
  SkMatrix saved = fMatrix;
  fMatrix.reset();
  drawShape(devicePaint, style, bounds, inverse, build_polygons, &shape, record_polygons);
  fMatrix = saved;
}

void SkCanvas::drawBitmapSampled(const SkBitmap& bitmap, const SkIRect& src, const SkRect& dst,
                                       const SkPaint* paint) {
  if (!ready(true)) return;
  unsigned alpha = paint ? paint->getAlpha() : 255;
  if (alpha == 0) return;
  // Bitmap pixel coordinates to device.
  SkMatrix toDst;
  toDst.setRectToRect(SkRect::MakeLTRB(SkScalar(src.fLeft), SkScalar(src.fTop), SkScalar(src.fRight),
                                       SkScalar(src.fBottom)),
                      dst, SkMatrix::kFill_ScaleToFit);
  SkMatrix full;
  full.setConcat(fMatrix, toDst);
  SkMatrix inverse;
  if (!full.isFinite() || !full.invert(&inverse)) return;

  // The device bounds of the part of the source in front of the camera.
  std::vector<hpoint> corners(4);
  const SkScalar cx[4] = {SkScalar(src.fLeft), SkScalar(src.fRight), SkScalar(src.fRight), SkScalar(src.fLeft)};
  const SkScalar cy[4] = {SkScalar(src.fTop), SkScalar(src.fTop), SkScalar(src.fBottom), SkScalar(src.fBottom)};
  for (int i = 0; i < 4; ++i) full.mapHomogeneous(cx[i], cy[i], &corners[i].x);
  std::vector<polygon> quad;
  cut_and_divide(corners, true, &quad);
  if (quad.empty()) return;
  SkRect b = SkRect::BoundsOf(quad[0].pts.data(), int(quad[0].pts.size()));
  SkIRect clip = fClip.getBounds();
  auto within = [](double v) { return int32_t(std::clamp(v, -1e9, 1e9)); };
  SkIRect area{std::max(clip.fLeft, within(std::floor(b.fLeft))), std::max(clip.fTop, within(std::floor(b.fTop))),
               std::min(clip.fRight, within(std::ceil(b.fRight))), std::min(clip.fBottom, within(std::ceil(b.fBottom)))};
  if (area.isEmpty()) return;
  int w = int(area.width()), h = int(area.height());
  if (uint64_t(w) * uint64_t(h) * 4 > kMaxPixelBytes) return;
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return;
  }
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  SkColorFilter* filter = paint ? paint->getColorFilter() : nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<SkPMColor*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < w; ++x) {
      hpoint s;
      inverse.mapHomogeneous(SkScalar(area.fLeft + x + 0.5), SkScalar(area.fTop + y + 0.5), &s.x);
      row[x] = 0;
      if (s.w == 0) continue;
      double u = s.x / s.w, v = s.y / s.w;
      if (!(u >= src.fLeft && u < src.fRight && v >= src.fTop && v < src.fBottom)) continue;
      // Only the side in front of the camera shows.
      hpoint check;
      full.mapHomogeneous(SkScalar(u), SkScalar(v), &check.x);
      if (!(check.w >= kMinW)) continue;
      int px = std::clamp(int(u), int(src.fLeft), int(src.fRight) - 1);
      int py = std::clamp(int(v), int(src.fTop), int(src.fBottom) - 1);
      row[x] = *bitmap.getAddr32(px, py);
    }
    if (filter) filter->filterSpan(row, w, row);
  }
  cairo_surface_mark_dirty(img);
  cairo_save(fCr);
  cairo_identity_matrix(fCr);
  cairo_set_operator(fCr, CAIRO_OPERATOR_OVER);
  cairo_set_source_surface(fCr, img, area.fLeft, area.fTop);
  cairo_pattern_set_filter(cairo_get_source(fCr), CAIRO_FILTER_NEAREST);
  if (alpha == 255)
    cairo_paint(fCr);
  else
    cairo_paint_with_alpha(fCr, alpha / 255.0);
  cairo_restore(fCr);
  cairo_surface_destroy(img);
}
