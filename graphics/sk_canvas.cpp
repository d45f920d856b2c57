/*
 * Draws shapes, lines, points and flat colour into a bitmap through Cairo. Matrix, clip and save
 * stack live in the canvas, and ready() passes the clip on to Cairo just before a draw. Shape
 * calls pack their geometry into a small argument struct and hand drawShape a builder that emits
 * it as a Cairo path, often with a recorder that lists the same geometry as segments. drawShape
 * then chooses between the perspective route, far shapes, drawing straight onto the surface and
 * going through a coverage mask.
 */
#include "graphics/sk_canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/bitmap_surface.h"
#include "graphics/canvas_event.h"

SkCanvas::SkCanvas(const SkBitmap& device) : fDevice(device) {
  // First: it is the one step that can throw, and no Cairo object is held yet.
  canvasCreated(this);
  fDeviceRect = SkIRect::MakeWH(device.width(), device.height());
  fSurface = createBitmapSurface(device);
  if (fSurface) {
    fCr = cairo_create(fSurface);
    if (cairo_status(fCr) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(fCr);
      fCr = nullptr;
    }
  }
  // An empty clip is what makes a canvas without a surface draw nothing: ready and quickReject
  // both stop on it.
  fClip = SkRegion(fSurface ? fDeviceRect : SkIRect{});
}

SkCanvas::~SkCanvas() {
  canvasDestroyed(this);
  if (fSourceSurface) cairo_surface_destroy(fSourceSurface);
  if (fCr) cairo_destroy(fCr);
  if (fSurface) {
    // Cairo may hold drawing back; the flush completes it before the canvas lets go of the
    // surface.
    cairo_surface_flush(fSurface);
    cairo_surface_destroy(fSurface);
  }
}

// Matrix and clip are both stored whatever the flags say, as the flags count only in restore. The
// returned count is the one from before the push, so giving it to restoreToCount undoes this save.
int SkCanvas::save(unsigned flags) {
  int count = getSaveCount();
  fStack.push_back(saved{flags, fMatrix, fClip});
  return count;
}

void SkCanvas::restore() {
  if (fStack.empty()) return;
  saved& s = fStack.back();
  // Just the parts named when saving come back: with the matrix flag alone, clipping done since
  // the save stays in force.
  if (s.flags & kMatrix_SaveFlag) fMatrix = s.matrix;
  if (s.flags & kClip_SaveFlag) {
    fClip = s.clip;
    // The new generation makes the next ready() send the clip to Cairo again.
    ++fClipGeneration;
  }
  fStack.pop_back();
}

// Counts below 1 act as 1 so that the loop can end: restore leaves an empty stack alone and could
// not bring the count any lower.
void SkCanvas::restoreToCount(int count) {
  while (getSaveCount() > std::max(count, 1)) restore();
}

// These calls multiply on the local side of the matrix, so the latest one acts on points first:
// translate(10, 0) followed by scale(2, 2) sends x = 3 to 3 * 2 + 10 = 16.
void SkCanvas::translate(SkScalar dx, SkScalar dy) { fMatrix.preTranslate(dx, dy); }
void SkCanvas::scale(SkScalar sx, SkScalar sy) { fMatrix.preScale(sx, sy); }
void SkCanvas::rotate(SkScalar degrees) { fMatrix.preRotate(degrees); }
void SkCanvas::skew(SkScalar sx, SkScalar sy) { fMatrix.preSkew(sx, sy); }
void SkCanvas::concat(const SkMatrix& m) { fMatrix.preConcat(m); }

bool SkCanvas::clipRect(const SkRect& rect, SkRegion::Op op) {
  // The rectangle is turned into device pixels at once, so later matrix changes do not move the
  // clip.
  fClip.op(SkRegion::FromMappedRect(rect, fMatrix, fDeviceRect), op);
  // Without a surface the clip stays empty, which union and the like would
  // open.
  fClip.op(SkRegion(fSurface ? fDeviceRect : SkIRect{}), SkRegion::kIntersect_Op);
  ++fClipGeneration;
  return !fClip.isEmpty();
}

// True means the rectangle cannot show; false is only a maybe, because the test uses the clip's
// bounds and not its separate rectangles. The rectangle is taken as given, with no allowance for
// stroke width or blur.
bool SkCanvas::quickReject(const SkRect& rect) const {
  if (fClip.isEmpty() || rect.isEmpty() || !fMatrix.isFinite()) return true;
  if (fMatrix.hasPerspective()) {
    // A corner at or behind the camera has no place on the device: the
    // drawing path cuts such shapes itself, so never reject them here.
    const SkScalar xs[2] = {rect.fLeft, rect.fRight}, ys[2] = {rect.fTop, rect.fBottom};
    for (SkScalar x : xs)
      for (SkScalar y : ys) {
        double h[3];
        fMatrix.mapHomogeneous(x, y, h);
        // Written as a negation so that a NaN depth also keeps the shape.
        if (!(h[2] > 0)) return false;
      }
  }
  SkRect dev = fMatrix.mapRect(rect);
  SkIRect clip = fClip.getBounds();
  // Edges that merely touch count as a miss, and a NaN edge fails its comparison and so rejects.
  return !(dev.fLeft < clip.fRight && dev.fRight > clip.fLeft && dev.fTop < clip.fBottom && dev.fBottom > clip.fTop);
}

// Answers whether Cairo can take a draw now, and brings its context up to date on the way. It
// therefore has to run after the last clip change and before anything is sent to fCr.
bool SkCanvas::ready(bool allowPerspective) {
  if (!fCr || fClip.isEmpty()) return false;
  if (!fMatrix.isFinite() || (fMatrix.hasPerspective() && !allowPerspective)) return false;
  if (!fMatrix.hasPerspective()) {
    // Cairo goes into an error state when given a matrix without an inverse, so flat ones stop
    // here. scale(1, 0) has determinant 0 and is refused; scale(0.001, 0.001) has 1e-6 and passes.
    double det = double(fMatrix[SkMatrix::kMScaleX]) * fMatrix[SkMatrix::kMScaleY] -
                 double(fMatrix[SkMatrix::kMSkewX]) * fMatrix[SkMatrix::kMSkewY];
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det)) return false;
  } else if (!fMatrix.invert(nullptr)) {
    return false;
  }
  if (cairo_status(fCr) != CAIRO_STATUS_SUCCESS) {
    // Whatever slipped past the checks, a context in its error state would
    // lose every later draw: start a fresh one on the same pixels.
    cairo_destroy(fCr);
    fCr = cairo_create(fSurface);
    // A fresh context starts unclipped, so the clip is marked as not yet applied.
    fAppliedClip = 0;
    if (cairo_status(fCr) != CAIRO_STATUS_SUCCESS) return false;
  }
  if (fAppliedClip != fClipGeneration) applyClip();
  return cairo_status(fCr) == CAIRO_STATUS_SUCCESS;
}

// Starts from no clip each time, since cairo_clip can only narrow the one in force. The region is
// in device pixels, hence the identity matrix, and a region equal to the whole device needs no
// clip path.
void SkCanvas::applyClip() {
  cairo_reset_clip(fCr);
  cairo_identity_matrix(fCr);
  if (!(fClip == SkRegion(fDeviceRect))) {
    int n = fClip.rectCount();
    for (int i = 0; i < n; ++i) {
      SkIRect r = fClip.rect(i);
      cairo_rectangle(fCr, r.fLeft, r.fTop, double(r.width()), double(r.height()));
    }
    // All the rectangles form one path, and the winding rule keeps their union. It is set outright
    // because an earlier builder may have left another rule on the context.
    cairo_set_fill_rule(fCr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(fCr);
  }
  fAppliedClip = fClipGeneration;
}

// Cairo lists the matrix by columns, so the vertical skew comes second and the horizontal one
// third. The perspective row has no counterpart there and is left out.
void SkCanvas::setCairoMatrix(const SkMatrix& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m[SkMatrix::kMScaleX], m[SkMatrix::kMSkewY], m[SkMatrix::kMSkewX], m[SkMatrix::kMScaleY],
                    m[SkMatrix::kMTransX], m[SkMatrix::kMTransY]);
  cairo_set_matrix(fCr, &cm);
}

// The device pixels inside the clip's bounds that a shape may touch. outset is in local units and
// is added before mapping, so it grows with the matrix.
SkIRect SkCanvas::deviceBounds(const SkRect& local, SkScalar outset) const {
  SkRect grown = SkRect::MakeLTRB(local.fLeft - outset, local.fTop - outset, local.fRight + outset,
                                  local.fBottom + outset);
  SkRect dev = fMatrix.mapRect(grown);
  SkIRect clip = fClip.getBounds();
  // Converting a float beyond the int32_t range is undefined; 1e9 fits, with room for the extra
  // pixel added below.
  auto clampF = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, -1e9, 1e9); };
  // Rounded outwards with a spare pixel on each side: edges 10.2 and 20.7 become 9 and 22.
  SkIRect r{int32_t(std::floor(clampF(dev.fLeft))) - 1, int32_t(std::floor(clampF(dev.fTop))) - 1,
            int32_t(std::ceil(clampF(dev.fRight))) + 1, int32_t(std::ceil(clampF(dev.fBottom))) + 1};
  if (!r.intersect(clip)) return SkIRect{};
  return r;
}

// Makes the paint the source of fCr. A paint without a shader gives one flat colour and ignores
// bounds. With a shader, the pixels of bounds are computed into a temporary image, and the source
// is transparent outside it, so bounds must cover all that will be drawn. False means there is no
// usable source and the draw must be dropped.
bool SkCanvas::setSource(const SkPaint& paint, const SkIRect& bounds) {
  // Cairo fixes a source's position by the matrix in force when it is set. Under the identity the
  // image lands on device pixels and stays there when fillBuilt or strokeBuilt changes the matrix
  // later.
  cairo_identity_matrix(fCr);
  cairo_set_operator(fCr, CAIRO_OPERATOR_OVER);
  SkShader* shader = paint.getShader();
  SkColorFilter* filter = paint.getColorFilter();
  if (!shader) {
    SkColor c = filter ? filter->filterColor(paint.getColor()) : paint.getColor();
    cairo_set_source_rgba(fCr, SkColorGetR(c) / 255.0, SkColorGetG(c) / 255.0, SkColorGetB(c) / 255.0,
                          SkColorGetA(c) / 255.0);
    return true;
  }
  SkMatrix inverse;
  if (bounds.isEmpty() || !shader->deviceToShader(fMatrix, &inverse)) return false;
  int w = int(bounds.width()), h = int(bounds.height());
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(img);
    return false;
  }
  unsigned char* data = cairo_image_surface_get_data(img);
  int stride = cairo_image_surface_get_stride(img);
  unsigned alpha = paint.getAlpha();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<SkPMColor*>(data + size_t(y) * size_t(stride));
    shader->shadeSpan(inverse, paint.isFilterBitmap(), bounds.fLeft, bounds.fTop + y, row, w);
    // The filter works on the shader's own colours, before the paint's alpha thins them.
    if (filter) filter->filterSpan(row, w, row);
    if (alpha != 255)
      for (int x = 0; x < w; ++x) row[x] = SkAlphaMulQ(row[x], alpha);
  }
  cairo_surface_mark_dirty(img);
  cairo_set_source_surface(fCr, img, bounds.fLeft, bounds.fTop);
  // Image and device pixels coincide one to one, so nearest copies them unchanged.
  cairo_pattern_set_filter(cairo_get_source(fCr), CAIRO_FILTER_NEAREST);
  // The context's source holds its own reference, so the image lives on until the source is
  // replaced.
  cairo_surface_destroy(img);
  return true;
}

void SkCanvas::setStroke(cairo_t* cr, const SkPaint& paint, bool hairline) {
  // Both tables are indexed by the paint's enum values and must keep the same order as those
  // enums.
  static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
  static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
  cairo_set_line_width(cr, hairline ? 1.0 : double(paint.getStrokeWidth()));
  cairo_set_line_cap(cr, kCaps[paint.getStrokeCap()]);
  cairo_set_line_join(cr, kJoins[paint.getStrokeJoin()]);
  cairo_set_miter_limit(cr, paint.getStrokeMiter());
}

namespace {

// Scale of the transform's area, for blur radii.
SkScalar matrixScale(const SkMatrix& m) {
  // The square root of the area factor gives one radius scale for both directions: scale(2, 8) has
  // area factor 16 and gives 4. The absolute value lets mirrored matrices through.
  double det = double(m[SkMatrix::kMScaleX]) * m[SkMatrix::kMScaleY] -
               double(m[SkMatrix::kMSkewX]) * m[SkMatrix::kMSkewY];
  return SkScalar(std::sqrt(std::fabs(det)));
}

// Builds the path, then strokes it as a one-pixel hairline through pixel
// centres when hairline, else with the paint's stroke in user space.
void strokeBuilt(cairo_t* cr, const SkMatrix& m, bool hairline, void (*build)(cairo_t*, const void*),
                 const void* ctx, double dx, double dy) {
  cairo_matrix_t cm;
  // dx and dy move device space to the target's own origin. The half pixel puts a line at y = 3 on
  // 3.5, where a one-pixel pen covers row 3 whole instead of half of two rows.
  cairo_matrix_init(&cm, m[SkMatrix::kMScaleX], m[SkMatrix::kMSkewY], m[SkMatrix::kMSkewX], m[SkMatrix::kMScaleY],
                    m[SkMatrix::kMTransX] + dx + (hairline ? 0.5 : 0), m[SkMatrix::kMTransY] + dy + (hairline ? 0.5 : 0));
  cairo_set_matrix(cr, &cm);
  cairo_new_path(cr);
  build(cr, ctx);
  // Cairo has already transformed the path's points, so changing the matrix now affects only the
  // pen: a hairline stays one pixel wide at any scale, while other strokes are stretched along
  // with the shape.
  if (hairline) cairo_identity_matrix(cr);
  cairo_stroke(cr);
}

void fillBuilt(cairo_t* cr, const SkMatrix& m, void (*build)(cairo_t*, const void*), const void* ctx, double dx,
               double dy) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m[SkMatrix::kMScaleX], m[SkMatrix::kMSkewY], m[SkMatrix::kMSkewX], m[SkMatrix::kMScaleY],
                    m[SkMatrix::kMTransX] + dx, m[SkMatrix::kMTransY] + dy);
  cairo_set_matrix(cr, &cm);
  cairo_new_path(cr);
  // Builders that care set their own rule; the rest must not inherit one.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  build(cr, ctx);
  cairo_fill(cr);
}

}  // namespace

// Takes a shape from geometry to pixels. localBounds covers the bare geometry, as stroke and blur
// are allowed for here, and inverse paints everything in the clip except the shape. build may run
// twice on the same ctx, once to fill and once to stroke, so it must leave ctx unchanged.
void SkCanvas::drawShape(const SkPaint& paint, SkPaint::Style style, const SkRect& localBounds, bool inverse,
                         path_builder build, const void* ctx, far_recorder record, double maxBuildScale) {
  if (fMatrix.hasPerspective())
    return drawShapeInPerspective(paint, style, localBounds, inverse, build, ctx, maxBuildScale);
  if (!ready()) return;
  bool stroke = style != SkPaint::kFill_Style, fill = style != SkPaint::kStroke_Style;
  // A stroke width of 0 asks for the thinnest line, not for none.
  bool hairline = stroke && paint.getStrokeWidth() == 0;
  SkMaskFilter* mf = paint.getMaskFilter();
  int margin = mf ? mf->margin(matrixScale(fMatrix)) : 0;
  // Allows for how far the stroke reaches past the geometry. A miter tip extends at most half the
  // width times the limit, so width 4 with limit 4 reaches 8, and the 16 reserved here is ample.
  SkScalar outset = stroke ? (hairline ? 1 : paint.getStrokeWidth() * (paint.getStrokeJoin() == SkPaint::kMiter_Join
                                                                            ? paint.getStrokeMiter()
                                                                            : 1.f))
                           : 0;
  // An inverse fill touches everything outside the shape, so its bounds are those of the clip.
  SkIRect bounds = inverse ? fClip.getBounds() : deviceBounds(localBounds, outset);
  if (margin > 0 && !inverse) {
    // Coverage from outside the clip can blur into it.
    SkIRect grown = deviceBounds(localBounds, outset);
    SkIRect dev = SkIRect{grown.fLeft - margin, grown.fTop - margin, grown.fRight + margin, grown.fBottom + margin};
    SkIRect all = fClip.getBounds();
    bounds = dev.intersect(all) ? dev : SkIRect{};
  }
  if (bounds.isEmpty()) return;
  far_path farPath;
  bool far = reachesFar(localBounds, outset);
  // Cairo stores path points in fixed point with a limited range, so a shape reaching far out is
  // recorded as segments first and drawn from those by fillFar and strokeFar.
  if (far && !recordFar(build, ctx, record, maxBuildScale, localBounds, &farPath)) return;
  cairo_antialias_t aa = paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE;
  // Three cases need a mask: a mask filter has to see the coverage, an inverse fill has to cut the
  // shape out, and stroke-and-fill has to merge both parts, or a half-transparent paint would show
  // darker where they overlap.
  bool direct = !mf && !inverse && style != SkPaint::kStrokeAndFill_Style;
  if (!setSource(paint, bounds)) return;
  if (direct) {
    cairo_set_antialias(fCr, aa);
    if (fill && far) {
      fillFar(fCr, farPath, fClip.getBounds(), 0, 0);
    } else if (fill) {
      fillBuilt(fCr, fMatrix, build, ctx, 0, 0);
    } else if (far) {
      strokeFar(fCr, farPath, paint, hairline, fClip.getBounds(), 0, 0);
    } else {
      setStroke(fCr, paint, hairline);
      strokeBuilt(fCr, fMatrix, hairline, build, ctx, 0, 0);
    }
    return;
  }
  // Coverage first, in a mask a little larger than the shape.
  int pad = inverse ? 0 : margin;
  // The padding keeps coverage from just outside bounds that a blur can carry in: bounds from 10
  // to 20 with a margin of 3 give a mask from 7 to 23.
  SkIRect maskRect = inverse ? bounds : SkIRect{bounds.fLeft - pad, bounds.fTop - pad, bounds.fRight + pad,
                                                bounds.fBottom + pad};
  int mw = int(maskRect.width()), mh = int(maskRect.height());
  if (uint64_t(mw) * uint64_t(mh) > kMaxPixelBytes) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
  cairo_t* mc = cairo_create(mask);
  if (cairo_status(mc) == CAIRO_STATUS_SUCCESS) {
    cairo_set_antialias(mc, aa);
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    // Shifts device coordinates to the mask's own: when the mask starts at 7, device x = 10 falls
    // on its column 3.
    double dx = -maskRect.fLeft, dy = -maskRect.fTop;
    // The mask starts full, and the clear operator makes the drawing below erase the shape from
    // it.
    if (inverse) {
      cairo_paint(mc);
      cairo_set_operator(mc, CAIRO_OPERATOR_CLEAR);
    }
    if (fill && far) fillFar(mc, farPath, maskRect, dx, dy);
    if (fill && !far) fillBuilt(mc, fMatrix, build, ctx, dx, dy);
    if (stroke && far) strokeFar(mc, farPath, paint, hairline, maskRect, dx, dy);
    if (stroke && !far) {
      setStroke(mc, paint, hairline);
      strokeBuilt(mc, fMatrix, hairline, build, ctx, dx, dy);
    }
    // The filter edits the bytes directly, so Cairo's drawing must be finished first, and Cairo is
    // told of the change afterwards.
    cairo_surface_flush(mask);
    if (mf)
      mf->filterMask(cairo_image_surface_get_data(mask), mw, mh, cairo_image_surface_get_stride(mask),
                     matrixScale(fMatrix));
    cairo_surface_mark_dirty(mask);
    // The mask already carries the smoothed edges. fCr still has the identity matrix from
    // setSource, so the mask falls on the device pixels it was made for.
    cairo_set_antialias(fCr, CAIRO_ANTIALIAS_NONE);
    cairo_mask_surface(fCr, mask, maskRect.fLeft, maskRect.fTop);
  }
  // Cairo returns an object even when creation fails, so both are released on either path.
  cairo_destroy(mc);
  cairo_surface_destroy(mask);
}

void SkCanvas::drawColor(SkColor color) {
  // The matrix plays no part here, perspective included.
  if (!ready(true) || SkColorGetA(color) == 0) return;
  cairo_identity_matrix(fCr);
  // The colour is blended with what is already there, so alpha 0 would change nothing, hence the
  // early return.
  cairo_set_operator(fCr, CAIRO_OPERATOR_OVER);
  cairo_set_source_rgba(fCr, SkColorGetR(color) / 255.0, SkColorGetG(color) / 255.0, SkColorGetB(color) / 255.0,
                        SkColorGetA(color) / 255.0);
  cairo_paint(fCr);
}

namespace {

// Shared by the rectangle builders and recordRect; the radii are read by buildRound alone.
struct rect_args {
  SkRect r;
  double rx, ry;
};

void buildRect(cairo_t* cr, const void* p) {
  const SkRect& r = static_cast<const rect_args*>(p)->r;
  // The sides are computed in double, because a rectangle from -3e38 to 3e38 has a width that
  // overflows a float.
  cairo_rectangle(cr, r.fLeft, r.fTop, double(r.fRight) - r.fLeft, double(r.fBottom) - r.fTop);
}

// An ellipse (rx, ry) or a rectangle with elliptic corners, clockwise.
void buildRound(cairo_t* cr, const void* p) {
  const auto* a = static_cast<const rect_args*>(p);
  double l = a->r.fLeft, t = a->r.fTop, r = a->r.fRight, b = a->r.fBottom;
  // Radii are held to half a side: a 10 by 40 rectangle with radii 8 and 8 gets 5 and 8. At half
  // of both sides the corners meet and form an ellipse, which is what drawOval asks for.
  double rx = std::min(a->rx, (r - l) / 2), ry = std::min(a->ry, (b - t) / 2);
  if (!(rx > 0) || !(ry > 0)) {
    buildRect(cr, p);
    return;
  }
  constexpr double h = std::numbers::pi / 2;
  // Adds a quarter of a unit circle stretched to rx by ry. Restoring undoes the stretch for the
  // next corner but keeps the arc, since the path is not part of Cairo's saved state.
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + h);
    cairo_restore(cr);
  };
  // Keeps the first arc from being joined to an earlier point. The later arcs are joined to the
  // one before by straight lines, which become the sides.
  cairo_new_sub_path(cr);
  corner(r - rx, t + ry, -h);
  corner(r - rx, b - ry, 0);
  corner(l + rx, b - ry, h);
  corner(l + rx, t + ry, 2 * h);
  cairo_close_path(cr);
}

void buildPath(cairo_t* cr, const void* p) { appendPath(cr, *static_cast<const SkPath*>(p)); }

// The recorders below keep shapes whose parts differ widely in size (a
// point at 1e9 beside one at 0) exact where Cairo's recording could not.
using far_geometry::segment;
using far_geometry::verb;

far_geometry::point fp(const SkPoint& p) { return {p.fX, p.fY}; }

// A recorder's result names the fill rule, true for even-odd and false for winding. The points are
// untransformed, as in the builders.
bool recordRect(const void* p, std::vector<segment>* out) {
  const SkRect& r = static_cast<const rect_args*>(p)->r;
  out->push_back({verb::move, {{r.fLeft, r.fTop}}});
  out->push_back({verb::line, {{r.fRight, r.fTop}}});
  out->push_back({verb::line, {{r.fRight, r.fBottom}}});
  out->push_back({verb::line, {{r.fLeft, r.fBottom}}});
  out->push_back({verb::close, {}});
  return false;
}

bool recordPath(const void* p, std::vector<segment>* out) {
  const auto& path = *static_cast<const SkPath*>(p);
  const auto& pts = path.points();
  // The points of all verbs lie end to end, and i moves in step with them: one for a move or line,
  // two for a quadratic, three for a cubic and none for a close.
  size_t i = 0;
  far_geometry::point last{0, 0};
  for (SkPath::Verb v : path.verbs()) {
    switch (v) {
      case SkPath::kMove_Verb:
        last = fp(pts[i++]);
        out->push_back({verb::move, {last}});
        break;
      case SkPath::kLine_Verb:
        last = fp(pts[i++]);
        out->push_back({verb::line, {last}});
        break;
      case SkPath::kQuad_Verb: {
        far_geometry::point q = fp(pts[i]), e = fp(pts[i + 1]);
        // The same curve as a cubic: each handle lies two thirds of the way from its end to the
        // control point. With ends 0 and 12 and control 9, the handles are 6 and 10.
        out->push_back({verb::cubic,
                        {{last.x + 2.0 / 3 * (q.x - last.x), last.y + 2.0 / 3 * (q.y - last.y)},
                         {e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y)},
                         e}});
        last = e;
        i += 2;
        break;
      }
      case SkPath::kCubic_Verb:
        last = fp(pts[i + 2]);
        out->push_back({verb::cubic, {fp(pts[i]), fp(pts[i + 1]), last}});
        i += 3;
        break;
      case SkPath::kClose_Verb:
        out->push_back({verb::close, {}});
        break;
    }
  }
  // Inverse types keep the rule of their plain form; the inversion itself travels in drawShape's
  // inverse argument.
  return path.getFillType() == SkPath::kEvenOdd_FillType || path.getFillType() == SkPath::kInverseEvenOdd_FillType;
}

// The points are borrowed from the caller and must last until drawShape returns.
struct line_args {
  const SkPoint* pts;
  size_t count;
  SkCanvas::PointMode mode;
};

void buildLines(cairo_t* cr, const void* p) {
  const auto* a = static_cast<const line_args*>(p);
  if (a->mode == SkCanvas::kLines_PointMode) {
    // Points are taken in pairs and an odd last one is dropped, so five points give two lines.
    for (size_t i = 0; i + 1 < a->count; i += 2) {
      cairo_move_to(cr, a->pts[i].fX, a->pts[i].fY);
      cairo_line_to(cr, a->pts[i + 1].fX, a->pts[i + 1].fY);
    }
    return;
  }
  // drawPoints turns away a count of 0, so there is a first point to start from.
  cairo_move_to(cr, a->pts[0].fX, a->pts[0].fY);
  for (size_t i = 1; i < a->count; ++i) cairo_line_to(cr, a->pts[i].fX, a->pts[i].fY);
}

// Has to list the same geometry as buildLines, because drawShape uses one or the other depending
// on how far the shape reaches.
bool recordLines(const void* p, std::vector<segment>* out) {
  const auto* a = static_cast<const line_args*>(p);
  if (a->mode == SkCanvas::kLines_PointMode) {
    for (size_t i = 0; i + 1 < a->count; i += 2) {
      out->push_back({verb::move, {fp(a->pts[i])}});
      out->push_back({verb::line, {fp(a->pts[i + 1])}});
    }
    return false;
  }
  out->push_back({verb::move, {fp(a->pts[0])}});
  for (size_t i = 1; i < a->count; ++i) out->push_back({verb::line, {fp(a->pts[i])}});
  return false;
}

// side is a dot's full width in the units of pts, and round chooses circles over squares.
struct dot_args {
  const SkPoint* pts;
  size_t count;
  double side;
  bool round;
};

void buildDots(cairo_t* cr, const void* p) {
  const auto* a = static_cast<const dot_args*>(p);
  double half = a->side / 2;
  for (size_t i = 0; i < a->count; ++i) {
    double x = a->pts[i].fX, y = a->pts[i].fY;
    // Without a new sub-path, cairo_arc would draw a line from the previous dot to this one.
    cairo_new_sub_path(cr);
    if (a->round)
      cairo_arc(cr, x, y, half, 0, 2 * std::numbers::pi);
    else
      cairo_rectangle(cr, x - half, y - half, a->side, a->side);
  }
}

// Round dots as eight cubic arcs of 45 degrees each.
bool recordDots(const void* p, std::vector<segment>* out) {
  const auto* a = static_cast<const dot_args*>(p);
  double half = a->side / 2;
  constexpr double kStep = std::numbers::pi / 4;
  // The handle length of a 45 degree arc, about 0.265 of the radius. For radius 10 the first arc
  // leaves (10, 0) with its handle at (10, 2.65) and ends at (7.07, 7.07).
  const double k = 4.0 / 3 * std::tan(kStep / 4) * half;
  for (size_t i = 0; i < a->count; ++i) {
    double x = a->pts[i].fX, y = a->pts[i].fY;
    if (!a->round) {
      out->push_back({verb::move, {{x - half, y - half}}});
      out->push_back({verb::line, {{x + half, y - half}}});
      out->push_back({verb::line, {{x + half, y + half}}});
      out->push_back({verb::line, {{x - half, y + half}}});
      out->push_back({verb::close, {}});
      continue;
    }
    out->push_back({verb::move, {{x + half, y}}});
    for (int j = 0; j < 8; ++j) {
      double a0 = j * kStep, a1 = a0 + kStep;
      double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
      out->push_back({verb::cubic,
                      {{x + half * c0 - k * s0, y + half * s0 + k * c0},
                       {x + half * c1 + k * s1, y + half * s1 - k * c1},
                       {x + half * c1, y + half * s1}}});
    }
    out->push_back({verb::close, {}});
  }
  return false;
}

// Edges may arrive swapped: a rectangle from 10 to 2 is drawn as one from 2 to 10.
SkRect sorted(const SkRect& r) {
  return SkRect::MakeLTRB(std::min(r.fLeft, r.fRight), std::min(r.fTop, r.fBottom), std::max(r.fLeft, r.fRight),
                          std::max(r.fTop, r.fBottom));
}

bool finiteRect(const SkRect& r) {
  return std::isfinite(r.fLeft) && std::isfinite(r.fTop) && std::isfinite(r.fRight) && std::isfinite(r.fBottom);
}

}  // namespace

// Maps the clip's bounds back to local space and fills that rectangle, so shaders and filters work
// as for other shapes. Under a rotation the mapped box is larger than the clip but still covers
// it. A matrix without an inverse draws nothing.
void SkCanvas::drawPaint(const SkPaint& paint) {
  SkMatrix inverse;
  if (!fMatrix.invert(&inverse)) return;
  SkIRect c = fClip.getBounds();
  rect_args a{inverse.mapRect(SkRect::MakeLTRB(float(c.fLeft), float(c.fTop), float(c.fRight), float(c.fBottom))), 0,
              0};
  drawShape(paint, SkPaint::kFill_Style, a.r, false, buildRect, &a, recordRect);
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint) {
  rect_args a{sorted(rect), 0, 0};
  // A rectangle with no area is let through, as its stroke can still show; drawRoundRect and
  // drawOval refuse one.
  if (!finiteRect(a.r)) return;
  drawShape(paint, paint.getStyle(), a.r, false, buildRect, &a, recordRect);
}

void SkCanvas::drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint) {
  rect_args a{sorted(rect), std::isfinite(rx) ? double(rx) : 0.0, std::isfinite(ry) ? double(ry) : 0.0};
  if (!finiteRect(a.r) || a.r.isEmpty()) return;
  drawShape(paint, paint.getStyle(), a.r, false, buildRound, &a);
}

void SkCanvas::drawOval(const SkRect& oval, const SkPaint& paint) {
  SkRect r = sorted(oval);
  rect_args a{r, r.width() / 2.0, r.height() / 2.0};
  if (!finiteRect(a.r) || a.r.isEmpty()) return;
  drawShape(paint, paint.getStyle(), a.r, false, buildRound, &a);
}

void SkCanvas::drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint) {
  // The negated test turns away zero, negative and NaN radii alike.
  if (!(radius > 0)) return;
  drawOval(SkRect::MakeLTRB(cx - radius, cy - radius, cx + radius, cy + radius), paint);
}

void SkCanvas::drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint) {
  SkPoint pts[2] = {{x0, y0}, {x1, y1}};
  drawPoints(kLines_PointMode, 2, pts, paint);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) {
  SkRect b = path.getBounds();
  if (!finiteRect(b)) return;
  // An empty path has nothing to draw, yet filled inversely it covers the whole clip.
  if (path.isEmpty() && !path.isInverseFillType()) return;
  // Inversion applies to plain fills alone; when the style includes a stroke, the path is drawn as
  // if its type were not inverse.
  drawShape(paint, paint.getStyle(), b, path.isInverseFillType() && paint.getStyle() == SkPaint::kFill_Style,
            buildPath, &path, recordPath);
}

void SkCanvas::drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint) {
  if (count == 0 || !pts) return;
  SkRect b = SkRect::BoundsOf(pts, int(std::min<size_t>(count, INT32_MAX)));
  if (!finiteRect(b)) return;
  if (mode != kPoints_PointMode) {
    if (mode == kLines_PointMode && count < 2) return;
    line_args a{pts, count, mode};
    // Lines have no inside, so the paint's own style is set aside and they are stroked.
    drawShape(paint, SkPaint::kStroke_Style, b, false, buildLines, &a, recordLines);
    return;
  }
  SkScalar w = paint.getStrokeWidth();
  if (w == 0) {
    // A hairline point is one device pixel, whatever the transform.
    // Under perspective a point at or behind the camera (w not above 0) has
    // no place on the device.
    if (!ready(true)) return;
    std::vector<SkPoint> dev;
    for (size_t i = 0; i < count; ++i) {
      double h[3];
      fMatrix.mapHomogeneous(pts[i].fX, pts[i].fY, h);
      // Dividing by the third coordinate gives the device position; without perspective it is 1.
      if (h[2] > 0) dev.push_back(SkPoint{SkScalar(h[0] / h[2]), SkScalar(h[1] / h[2])});
    }
    // Points off the clip draw nothing, but for the blur of a mask filter
    // (drawn below without the transform); dropping them keeps the rest near.
    SkIRect clip = fClip.getBounds();
    SkMaskFilter* mf = paint.getMaskFilter();
    // One pixel allows for the snapping below, and a filter's margin is taken at scale 1 because
    // the dots are drawn without the matrix.
    double reach = 1.0 + (mf ? mf->margin(1) : 0);
    std::erase_if(dev, [&](const SkPoint& p) {
      return !(p.fX >= clip.fLeft - reach && p.fX <= clip.fRight + reach && p.fY >= clip.fTop - reach &&
               p.fY <= clip.fBottom + reach);
    });
    if (dev.empty()) return;
    // The points are already in device space, so the matrix is set aside for this one draw and
    // must be put back before returning.
    SkMatrix saved = fMatrix;
    fMatrix.reset();
    // Snaps each point to the centre of its pixel: 3.7 becomes 3.5, and the unit square around it
    // covers exactly 3 to 4.
    for (auto& p : dev) p.set(std::floor(p.fX) + 0.5f, std::floor(p.fY) + 0.5f);
    // Squares on whole pixels: anti-aliasing has nothing to smooth.
    dot_args a{dev.data(), dev.size(), 1.0, false};
    drawShape(paint, SkPaint::kFill_Style, SkRect::BoundsOf(dev.data(), int(dev.size())), false, buildDots, &a,
              recordDots);
    fMatrix = saved;
    return;
  }
  // Wider points are filled shapes rather than strokes: the stroke width becomes their side and a
  // round cap makes them circles. They are built in local units, so they grow with the matrix.
  dot_args a{pts, count, double(w), paint.getStrokeCap() == SkPaint::kRound_Cap};
  // The bounds hold the dots whole, not just their centres.
  SkScalar half = w / 2;
  b = SkRect::MakeLTRB(b.fLeft - half, b.fTop - half, b.fRight + half, b.fBottom + half);
  if (!finiteRect(b)) return;
  drawShape(paint, SkPaint::kFill_Style, b, false, buildDots, &a, recordDots);
}
