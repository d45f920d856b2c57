#pragma once
// Where Bitmap.fromScreen finds the screen: the window layer installs a
// source answering the root window's bitmap, or null while there is no
// application or no root window. Until one is installed there is no screen.
#include "graphics/sk_bitmap.h"

using screen_bitmap_source = const SkBitmap* (*)();

void setScreenBitmapSource(screen_bitmap_source source);
// The screen's bitmap, or null.
const SkBitmap* screenBitmap();
