#pragma once
// Nine-part stretching of a bitmap into a rectangle. The margins cut the
// source into a 3x3 grid: the corners keep their size, the edges stretch
// along one axis and the centre along both. When the destination is
// smaller than two opposite fixed parts, those shrink in proportion and the
// stretched part between them gets nothing.
#include "graphics/sk_canvas.h"

class SkNinePatch {
 public:
  // margins: left, top, right, bottom widths of the fixed parts (right and
  // bottom measured inwards), each pinned to the bitmap.
  static void DrawNine(SkCanvas* canvas, const SkRect& dst, const SkBitmap& bitmap, const SkIRect& margins,
                       const SkPaint* paint);
};

// The canvas's nine-patch form: fixed corners of w/2 - 1 by h/2 - 1 at the
// left-top and w - w/2 by h - h/2 at the right-bottom, so the single column
// w/2 - 1 and row h/2 - 1 stretch. Bitmaps narrower or lower than 2 pixels
// are stretched whole; an empty bitmap draws nothing.
void drawBitmapNine(SkCanvas* canvas, const SkBitmap& bitmap, const SkRect& dst, const SkPaint* paint);
