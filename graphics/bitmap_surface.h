#pragma once
// Cairo over the layer's own types: an image surface that draws straight
// into a 32-bit bitmap's pixels (the layouts are the same, nothing is
// copied), and an SkPath added to a Cairo path.
#include <cairo.h>

#include "graphics/sk_bitmap.h"
#include "graphics/sk_path.h"

// Null for a bitmap without 32-bit pixels, or one whose width, height or
// row bytes Cairo cannot take (sides above 32767). The surface borrows the
// pixels: the caller keeps the bitmap alive, flushes the surface before
// reading the pixels and calls notifyPixelsChanged after drawing.
cairo_surface_t* createBitmapSurface(const SkBitmap& bitmap);

// Adds every contour of the path to cr's current path (quadratic curves
// become the equal cubics) and sets cr's fill rule from the fill type
// (the inverse types fill by the same rule; inverting is the caller's).
void appendPath(cairo_t* cr, const SkPath& path);
