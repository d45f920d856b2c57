#pragma once
// The canvas the view tree draws through: the 2D layer's SkCanvas over a
// 32-bit bitmap (the window's, a view's cache or its snapshot), seen
// through the few operations the drawing traversal needs. Handlers get a
// script Canvas over the same SkCanvas, so what they draw lands in the
// traversal's coordinates and clip.
#include "graphics/sk_canvas.h"

class ViewCanvas {
 public:
  explicit ViewCanvas(SkCanvas& canvas) : c_(canvas) {}
  ViewCanvas(const ViewCanvas&) = delete;
  ViewCanvas& operator=(const ViewCanvas&) = delete;

  SkCanvas& sk() const { return c_; }
  // The save count before the save.
  int save() { return c_.save(); }
  void restore() { c_.restore(); }
  void restoreToCount(int count) { c_.restoreToCount(count); }
  int saveCount() const { return c_.getSaveCount(); }
  void translate(SkScalar dx, SkScalar dy) { c_.translate(dx, dy); }
  void clipRect(const SkRect& r) { c_.clipRect(r); }
  // True when r (in the current coordinates) lies wholly outside the clip.
  bool quickReject(const SkRect& r) const { return c_.quickReject(r); }
  void drawBitmap(const SkBitmap& bitmap, SkScalar x, SkScalar y) { c_.drawBitmap(bitmap, x, y); }

 private:
  SkCanvas& c_;
};
