/*
 * Draws on a cairo context while counting nested saves, so a caller can unwind to a depth it noted
 * earlier. BitmapContext provides such a context over a bitmap's pixels for its own lifetime.
 */
#include "views/view_canvas.h"

#include "graphics/bitmap_surface.h"

int ViewCanvas::save() {
  cairo_save(cr_);
  return depth_++;
}

void ViewCanvas::restore() {
  // Depth 1 is the floor: a cairo_restore without a matching save would put the context into an
  // error state.
  if (depth_ <= 1) return;
  cairo_restore(cr_);
  --depth_;
}

void ViewCanvas::restoreToCount(int count) {
  if (count < 1) count = 1;
  while (depth_ > count) restore();
}

void ViewCanvas::clipRect(const SkRect& r) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.fLeft, r.fTop, r.width() > 0 ? r.width() : 0, r.height() > 0 ? r.height() : 0);
  cairo_antialias_t aa = cairo_get_antialias(cr_);
  // Without antialiasing the clip gets hard pixel edges; the previous mode is put back for later
  // drawing.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr_);
  cairo_set_antialias(cr_, aa);
}

bool ViewCanvas::quickReject(const SkRect& r) const {
  if (r.isEmpty()) return true;
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return r.fRight <= x1 || r.fLeft >= x2 || r.fBottom <= y1 || r.fTop >= y2;
}

void ViewCanvas::drawBitmap(const SkBitmap& bitmap, SkScalar x, SkScalar y) {
  cairo_surface_t* src = createBitmapSurface(bitmap);
  if (!src) return;
  cairo_set_source_surface(cr_, src, x, y);
  cairo_paint(cr_);
  cairo_surface_destroy(src);
}

BitmapContext::BitmapContext(SkBitmap& bitmap) : bitmap_(bitmap) {
  surface_ = createBitmapSurface(bitmap);
  if (!surface_) return;
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cr_ = nullptr;
  }
}

BitmapContext::~BitmapContext() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) {
    // Pending drawing must reach the pixels before the bitmap announces its change.
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
    bitmap_.notifyPixelsChanged();
  }
}
