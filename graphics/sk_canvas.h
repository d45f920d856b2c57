#pragma once
// Drawing on a 32-bit bitmap. The canvas keeps its own transform, clip
// region and save stack; Cairo only rasterises. A save stores the matrix
// when its flags hold kMatrix_SaveFlag and the clip when they hold
// kClip_SaveFlag; restore puts back only what was stored (layer flags save
// nothing of their own). Clips are whole device pixels (no anti-aliasing):
// a rectangle under rotation or skew covers the pixels whose centres it
// holds. Before any draw the canvas checks that the transform is finite,
// invertible (and, for text, without perspective), that the clip is not empty and that
// sizes are usable, and draws nothing otherwise, so the Cairo context never
// enters its error state. A transform with perspective draws shapes and
// bitmaps through the canvas's own projection (Cairo has none); text is not
// drawn under perspective. Hairlines (stroke width 0) are one device pixel
// wide whatever the transform. Bitmap sources outside the bitmap are cut to
// it and the destination shrunk in proportion.
//
// A shape reaching more than kFarReach pixels beyond the clip never meets
// Cairo at that size (its fixed point wraps and its flattening would run for
// minutes): it is flattened and cut to the drawn area here in doubles, and
// drawn as a near polygon. A stroke whose pen reaches more than
// kMaxStrokeReach pixels from its path is drawn with its width narrowed to
// that reach (everything nearer the path is still covered). A bitmap that
// far is sampled through the inverse transform, pixel by pixel.
#include <cairo.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "graphics/far_geometry.h"
#include "graphics/sk_bitmap.h"
#include "graphics/sk_matrix.h"
#include "graphics/sk_paint.h"
#include "graphics/sk_path.h"
#include "graphics/sk_region.h"

class SkCanvas {
 public:
  enum SaveFlags : unsigned {
    kMatrix_SaveFlag = 0x01,
    kClip_SaveFlag = 0x02,
    kHasAlphaLayer_SaveFlag = 0x04,
    kFullColorLayer_SaveFlag = 0x08,
    kClipToLayer_SaveFlag = 0x10,
    kMatrixClip_SaveFlag = 0x03,
    kARGB_NoClipLayer_SaveFlag = 0x0F,
    kARGB_ClipLayer_SaveFlag = 0x1F,
  };
  enum PointMode { kPoints_PointMode, kLines_PointMode, kPolygon_PointMode };
  // Far beyond anything an ordinary drawing reaches, and well inside the
  // eight million pixels Cairo's fixed point holds.
  static constexpr double kFarReach = 1 << 22;
  static constexpr double kMaxStrokeReach = 1 << 21;

  // Draws into the bitmap's pixels (shared, not copied). A bitmap without
  // 32-bit pixels, or too large for Cairo, gives a canvas that draws nothing.
  explicit SkCanvas(const SkBitmap& device);
  ~SkCanvas();
  SkCanvas(const SkCanvas&) = delete;
  SkCanvas& operator=(const SkCanvas&) = delete;

  const SkBitmap& getDevice() const { return fDevice; }

  // Answers the save count before the save.
  int save(unsigned flags = kMatrixClip_SaveFlag);
  // Does nothing at the bottom of the stack.
  void restore();
  int getSaveCount() const { return int(fStack.size()) + 1; }
  void restoreToCount(int count);

  void translate(SkScalar dx, SkScalar dy);
  void scale(SkScalar sx, SkScalar sy);
  void rotate(SkScalar degrees);
  void skew(SkScalar sx, SkScalar sy);
  void concat(const SkMatrix& m);
  void setMatrix(const SkMatrix& m) { fMatrix = m; }
  void resetMatrix() { fMatrix.reset(); }
  const SkMatrix& getTotalMatrix() const { return fMatrix; }

  // False when the clip became empty.
  bool clipRect(const SkRect& rect, SkRegion::Op op = SkRegion::kIntersect_Op);
  const SkRegion& getTotalClip() const { return fClip; }
  // True when nothing drawn inside the rectangle (local coordinates) could
  // reach a pixel of the clip.
  bool quickReject(const SkRect& rect) const;

  // Blends the colour over every pixel of the clip, ignoring the matrix.
  void drawColor(SkColor color);
  void drawPaint(const SkPaint& paint);
  void drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint);
  void drawRect(const SkRect& rect, const SkPaint& paint);
  void drawRoundRect(const SkRect& rect, SkScalar rx, SkScalar ry, const SkPaint& paint);
  void drawOval(const SkRect& oval, const SkPaint& paint);
  void drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint);
  void drawPath(const SkPath& path, const SkPaint& paint);
  // Always stroked, whatever the paint's style: points are squares of the
  // stroke width (circles with round caps, one device pixel for hairlines),
  // lines join the points in pairs (an odd last one is dropped), polygon is
  // an open line through all of them.
  void drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint);

  // A null paint draws with nearest sampling, no anti-aliasing, full alpha.
  void drawBitmap(const SkBitmap& bitmap, SkScalar left, SkScalar top, const SkPaint* paint = nullptr);
  // A null src takes the whole bitmap.
  void drawBitmapRect(const SkBitmap& bitmap, const SkIRect* src, const SkRect& dst, const SkPaint* paint = nullptr);
  void drawBitmapMatrix(const SkBitmap& bitmap, const SkMatrix& m, const SkPaint* paint = nullptr);

  // x, y is the start of the baseline for left-aligned text.
  void drawText(const char* text, size_t length, SkScalar x, SkScalar y, const SkPaint& paint);

 private:
  struct saved {
    unsigned flags;
    SkMatrix matrix;
    SkRegion clip;
  };
  using path_builder = void (*)(cairo_t*, const void*);
  // Appends the shape in its own coordinates, without Cairo; answers
  // whether it fills even-odd. For shapes whose parts differ widely in size.
  using far_recorder = bool (*)(const void*, std::vector<far_geometry::segment>*);
  struct far_path {
    std::vector<far_geometry::segment> segments;
    bool evenOdd = false;
  };
  static constexpr double kAnyScale = std::numeric_limits<double>::infinity();

  // The device and clip are usable and the transform can draw (with
  // perspective only for the draws that take the perspective path).
  bool ready(bool allowPerspective = false);
  void applyClip();
  void setCairoMatrix(const SkMatrix& m);
  // The device pixels a draw of these local bounds (grown by outset local
  // units) may touch, inside the clip's bounds.
  SkIRect deviceBounds(const SkRect& local, SkScalar outset) const;
  // Makes the paint the source of fCr for a draw over bounds (device); the
  // Cairo matrix is the identity afterwards. False when nothing can be drawn.
  bool setSource(const SkPaint& paint, const SkIRect& bounds);
  void setStroke(cairo_t* cr, const SkPaint& paint, bool hairline);
  // The shape made by build, filled and/or stroked by style, through the
  // coverage mask when the paint has a mask filter, the style is
  // stroke-and-fill or the fill is inverse.
  // A shape reaching far is recorded by record when given, else built by
  // build under a scale (at most maxBuildScale) that keeps it within Cairo's
  // range; localBounds must then hold everything build makes.
  void drawShape(const SkPaint& paint, SkPaint::Style style, const SkRect& localBounds, bool inverse,
                 path_builder build, const void* ctx, far_recorder record = nullptr,
                 double maxBuildScale = kAnyScale);
  // The device bounds of local (grown by outset local units) reach past
  // kFarReach pixels beyond the clip, or cannot be told.
  bool reachesFar(const SkRect& local, SkScalar outset) const;
  // The shape built under a power of two scale about the bounds' centre
  // that keeps it within Cairo's range, copied back in local coordinates
  // (flattened to flatTolerance local units when that is positive, never
  // finer than that scale can show). Null when it cannot be built; the
  // path is destroyed with its holder, also when a later step throws.
  using owned_path = std::unique_ptr<cairo_path_t, decltype(&cairo_path_destroy)>;
  owned_path copyLocal(path_builder build, const void* ctx, const SkRect& bounds, double maxBuildScale,
                           double flatTolerance, bool* evenOdd);
  bool recordFar(path_builder build, const void* ctx, far_recorder record, double maxBuildScale,
                 const SkRect& localBounds, far_path* out);
  // Fill or stroke the far path into cr for the device area (offset by dx,
  // dy into cr), with the identity matrix or the transform's linear part.
  void fillFar(cairo_t* cr, const far_path& path, const SkIRect& area, double dx, double dy);
  void strokeFar(cairo_t* cr, const far_path& path, const SkPaint& paint, bool hairline, const SkIRect& area,
                 double dx, double dy);
  cairo_surface_t* bitmapSurface(const SkBitmap& bitmap);
  // The perspective path: shapes are flattened, their points mapped with
  // the divide (cut where they would reach the camera) and drawn as device
  // polygons.
  void drawShapeInPerspective(const SkPaint& paint, SkPaint::Style style, const SkRect& localBounds, bool inverse,
                              path_builder build, const void* ctx, double maxBuildScale);
  // Bitmaps under perspective or reaching far: each device pixel of the
  // clip shows the source pixel its centre maps to through the inverse.
  void drawBitmapSampled(const SkBitmap& bitmap, const SkIRect& src, const SkRect& dst, const SkPaint* paint);

  SkBitmap fDevice;
  cairo_surface_t* fSurface = nullptr;
  cairo_t* fCr = nullptr;
  SkIRect fDeviceRect;
  SkMatrix fMatrix;
  SkRegion fClip;
  std::vector<saved> fStack;
  uint64_t fClipGeneration = 1;
  uint64_t fAppliedClip = 0;
  // The last bitmap drawn and its surface, kept for runs of tile draws.
  sk_sp<SkPixelRef> fSourceRef;
  cairo_surface_t* fSourceSurface = nullptr;
};
