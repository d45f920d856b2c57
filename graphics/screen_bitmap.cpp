/*
 * Keeps one installed function pointer and calls it anew for every screen lookup.
 */
#include "graphics/screen_bitmap.h"

namespace {

screen_bitmap_source current_source = nullptr;

}  // namespace

void setScreenBitmapSource(screen_bitmap_source source) { current_source = source; }

const SkBitmap* screenBitmap() { return current_source ? current_source() : nullptr; }
