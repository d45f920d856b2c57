#pragma once
// The two resamplers behind Bitmap.resize, on 32-bit premultiplied pixels.
// Output pixel (i, j) samples the source at (i * srcW / W, j * srcH / H),
// aligned at the top-left corner with no half-pixel offset; nearest takes
// the pixel at the floor, bilinear blends the four around it in doubles,
// truncating after each of its three steps, the right and bottom neighbours
// held at the last column and row. Alpha is then raised to the largest
// channel so the result is valid premultiplied colour; the opaque flag is
// the source's. A width of 0 or any negative size gives the bitmap that
// setConfig leaves. A source without 32-bit pixels, or a result larger than
// a bitmap may be, gives an empty bitmap and false; memory running short
// throws std::bad_alloc. No pixel outside the source is ever read.
#include "graphics/sk_bitmap.h"

bool resizeNearest(const SkBitmap& src, int width, int height, SkBitmap* dst);
bool resizeBilinear(const SkBitmap& src, int width, int height, SkBitmap* dst);
