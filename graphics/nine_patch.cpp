/*
 * Draws a bitmap as nine cells, taking the source cuts from the clamped margins and the
 * destination cuts from split. drawBitmapNine derives margins from the bitmap's size and hands
 * over to DrawNine.
 */
#include "graphics/nine_patch.h"

#include <algorithm>

namespace {

// The three widths along one axis of the destination: fixed, stretched, fixed.
void split(double size, int lead, int trail, double out[3]) {
  double fixed = double(lead) + trail;
  if (size >= fixed) {
    out[0] = lead;
    out[1] = size - fixed;
    out[2] = trail;
  } else {
    // With lead 10, trail 30 and size 20 the parts become 5, 0 and 15.
    out[0] = fixed > 0 ? size * lead / fixed : 0;
    out[1] = 0;
    out[2] = size - out[0];
  }
}

}  // namespace

void SkNinePatch::DrawNine(SkCanvas* canvas, const SkRect& dst, const SkBitmap& bitmap, const SkIRect& margins,
                           const SkPaint* paint) {
  int w = bitmap.width(), h = bitmap.height();
  if (!canvas || bitmap.empty() || dst.isEmpty()) return;
  int l = std::clamp(margins.fLeft, 0, w), t = std::clamp(margins.fTop, 0, h);
  // Right and bottom get at most what left and top leave, so the cuts in xs and ys never run
  // backwards.
  int r = std::clamp(margins.fRight, 0, w - l), b = std::clamp(margins.fBottom, 0, h - t);
  int xs[4] = {0, l, w - r, w}, ys[4] = {0, t, h - b, h};
  double dw[3], dh[3];
  split(double(dst.width()), l, r, dw);
  split(double(dst.height()), t, b, dh);
  double dy = dst.fTop;
  for (int row = 0; row < 3; ++row) {
    double dx = dst.fLeft;
    for (int col = 0; col < 3; ++col) {
      SkIRect src = SkIRect::MakeLTRB(xs[col], ys[row], xs[col + 1], ys[row + 1]);
      SkRect d = SkRect::MakeLTRB(SkScalar(dx), SkScalar(dy), SkScalar(dx + dw[col]), SkScalar(dy + dh[row]));
      // A zero margin gives an empty cell, which is skipped.
      if (!src.isEmpty() && !d.isEmpty()) canvas->drawBitmapRect(bitmap, &src, d, paint);
      dx += dw[col];
    }
    dy += dh[row];
  }
}

void drawBitmapNine(SkCanvas* canvas, const SkBitmap& bitmap, const SkRect& dst, const SkPaint* paint) {
  int w = bitmap.width(), h = bitmap.height();
  if (!canvas || bitmap.empty()) return;
  if (w < 2 || h < 2) {
    canvas->drawBitmapRect(bitmap, nullptr, dst, paint);
    return;
  }
  // A 5x4 bitmap gets margins 1, 1, 3, 2, so column 1 and row 1 stretch.
  SkNinePatch::DrawNine(canvas, dst, bitmap, SkIRect::MakeLTRB(w / 2 - 1, h / 2 - 1, w - w / 2, h - h / 2), paint);
}
