// SkCanvas: the bitmap draws.
#include <algorithm>
#include <cmath>

#include "graphics/bitmap_surface.h"
#include "graphics/sk_canvas.h"

// Keeps one Cairo surface for the bitmap drawn last, matched by pixel ref and size, so repeated
// draws of it skip the creation. The canvas goes on owning the result: a caller takes its own
// reference instead of destroying it, and must handle null when creation fails.
cairo_surface_t* SkCanvas::bitmapSurface(const SkBitmap& bitmap) {
  if (bitmap.pixelRef() != fSourceRef.get() || !fSourceSurface ||
      cairo_image_surface_get_width(fSourceSurface) != bitmap.width() ||
      cairo_image_surface_get_height(fSourceSurface) != bitmap.height()) {
    if (fSourceSurface) cairo_surface_destroy(fSourceSurface);
    fSourceSurface = createBitmapSurface(bitmap);
    // Holding the ref keeps the pixel ref alive, so its address cannot be reused by another one
    // and match the cache by mistake.
    fSourceRef = sk_ref_sp(bitmap.pixelRef());
    if (!fSourceSurface) fSourceRef.reset();
  } else {
    // The pixels may have been written since Cairo last looked.
    cairo_surface_mark_dirty(fSourceSurface);
  }
  return fSourceSurface;
}

void SkCanvas::drawBitmap(const SkBitmap& bitmap, SkScalar left, SkScalar top, const SkPaint* paint) {
  drawBitmapRect(bitmap, nullptr,
                 SkRect::MakeLTRB(left, top, left + SkScalar(bitmap.width()), top + SkScalar(bitmap.height())), paint);
}

void SkCanvas::drawBitmapMatrix(const SkBitmap& bitmap, const SkMatrix& m, const SkPaint* paint) {
  SkMatrix saved = fMatrix;
  // Bitmap coordinates go through m first, then through the canvas matrix. The saved copy is put
  // back whichever early return the draw takes.
  fMatrix.preConcat(m);
  drawBitmap(bitmap, 0, 0, paint);
  fMatrix = saved;
}

void SkCanvas::drawBitmapRect(const SkBitmap& bitmap, const SkIRect* srcOrNull, const SkRect& dstIn,
                              const SkPaint* paint) {
  if (bitmap.empty() || !bitmap.getPixels() || bitmap.config() != SkBitmap::kARGB_8888_Config) return;
  SkRect dst = dstIn;
  if (!(std::isfinite(dst.fLeft) && std::isfinite(dst.fTop) && std::isfinite(dst.fRight) && std::isfinite(dst.fBottom)))
    return;
  if (dst.isEmpty()) return;
  SkIRect full = SkIRect::MakeWH(bitmap.width(), bitmap.height());
  SkIRect src = srcOrNull ? *srcOrNull : full;
  if (src.isEmpty()) return;
  SkIRect cut = src;
  if (!cut.intersect(full)) return;
  if (!(cut == src)) {
    // Keep the part inside the bitmap where it would have gone.
    double sx = double(dst.width()) / double(src.width()), sy = double(dst.height()) / double(src.height());
    // For a 10 pixel wide bitmap, src x from -5 to 15 and dst x from 0 to 40, sx is 2: the left
    // edge moves to 10 and the right to 30.
    dst = SkRect::MakeLTRB(SkScalar(dst.fLeft + (cut.fLeft - src.fLeft) * sx),
                           SkScalar(dst.fTop + (cut.fTop - src.fTop) * sy),
                           SkScalar(dst.fRight - (src.fRight - cut.fRight) * sx),
                           SkScalar(dst.fBottom - (src.fBottom - cut.fBottom) * sy));
    src = cut;
  }
  // Tested before ready(), since the sampled path makes its own ready(true) call. By now src lies
  // inside the bitmap, so its pixel reads do too.
  if (fMatrix.hasPerspective()) return drawBitmapSampled(bitmap, src, dst, paint);
  if (!ready() || quickReject(dst)) return;
  if (reachesFar(dst, 0)) return drawBitmapSampled(bitmap, src, dst, paint);
  unsigned alpha = paint ? paint->getAlpha() : 255;
  if (alpha == 0) return;

  cairo_surface_t* whole = nullptr;
  SkColorFilter* filter = paint ? paint->getColorFilter() : nullptr;
  int sw = int(src.width()), sh = int(src.height());
  cairo_surface_t* part;
  if (filter) {
    // A filtered copy of the source part.
    part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(part);
      return;
    }
    unsigned char* data = cairo_image_surface_get_data(part);
    int stride = cairo_image_surface_get_stride(part);
    for (int y = 0; y < sh; ++y)
      filter->filterSpan(bitmap.getAddr32(src.fLeft, src.fTop + y), sw,
                         reinterpret_cast<SkPMColor*>(data + size_t(y) * size_t(stride)));
    cairo_surface_mark_dirty(part);
  } else {
    whole = bitmapSurface(bitmap);
    if (!whole) return;
    // Either way part holds a reference of its own, so the single destroy at the end leaves the
    // cached surface alive. As with the filtered copy, its origin is src's top left corner.
    part = src == full ? cairo_surface_reference(whole)
                       : cairo_surface_create_for_rectangle(whole, src.fLeft, src.fTop, sw, sh);
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  cairo_matrix_t pm;
  // Pattern matrices map user space to the source, hence the inverse scale. With sw 10 and dst x
  // from 100 to 140, x = 120 gives (120 - 100) * 0.25 = 5.
  cairo_matrix_init_scale(&pm, sw / double(dst.width()), sh / double(dst.height()));
  cairo_matrix_translate(&pm, -double(dst.fLeft), -double(dst.fTop));
  cairo_pattern_set_matrix(pattern, &pm);
  // Pad, not none: edge pixels must not fade into the transparent outside.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, paint && paint->isFilterBitmap() ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);

  cairo_save(fCr);
  setCairoMatrix(fMatrix);
  cairo_set_operator(fCr, CAIRO_OPERATOR_OVER);
  // Cairo fixes the pattern to the user space in force at this call, so the canvas matrix has to
  // be set before it.
  cairo_set_source(fCr, pattern);
  cairo_set_antialias(fCr, paint && paint->isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_new_path(fCr);
  cairo_rectangle(fCr, dst.fLeft, dst.fTop, double(dst.width()), double(dst.height()));
  if (alpha == 255) {
    cairo_fill(fCr);
  } else {
    // A fill takes no extra alpha, so the rectangle becomes a clip and the paint inside it is
    // faded. The restore below removes that clip.
    cairo_clip(fCr);
    cairo_paint_with_alpha(fCr, alpha / 255.0);
  }
  cairo_restore(fCr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
}
