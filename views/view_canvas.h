#pragma once
// The canvas the view tree draws through: a Cairo context over a 32-bit
// bitmap (the window's, a view's cache or its snapshot), with the save,
// clip, translate and bitmap operations the drawing traversal needs.
// Clips are pixel-aligned rectangles without antialiasing, as the view
// tree only ever clips to view bounds and dirty rectangles.
#include <cairo.h>

#include "graphics/sk_bitmap.h"
#include "graphics/sk_types.h"

class ViewCanvas {
 public:
  // Borrows the context; the caller keeps it alive.
  explicit ViewCanvas(cairo_t* cr) : cr_(cr) {}
  ViewCanvas(const ViewCanvas&) = delete;
  ViewCanvas& operator=(const ViewCanvas&) = delete;

  cairo_t* cairo() const { return cr_; }
  // The depth before the save.
  int save();
  void restore();
  void restoreToCount(int count);
  int saveCount() const { return depth_; }
  void translate(SkScalar dx, SkScalar dy) { cairo_translate(cr_, dx, dy); }
  void clipRect(const SkRect& r);
  // True when r (in the current coordinates) lies wholly outside the clip.
  bool quickReject(const SkRect& r) const;
  void drawBitmap(const SkBitmap& bitmap, SkScalar x, SkScalar y);

 private:
  cairo_t* cr_;
  int depth_ = 1;
};

// A Cairo context over a bitmap's pixels, released with the holder; null
// context when the bitmap has no pixels Cairo can take.
class BitmapContext {
 public:
  explicit BitmapContext(SkBitmap& bitmap);
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;
  cairo_t* get() const { return cr_; }

 private:
  SkBitmap& bitmap_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};
