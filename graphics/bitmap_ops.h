#pragma once
// What the Bitmap script class does beyond forwarding to SkBitmap: reading
// image files and bytes, the size of an image file, writing files by
// extension, and resizing by mode name. Paths are already resolved, in UTF-16.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/image_codec.h"
#include "graphics/sk_bitmap.h"

enum class image_read { ok, not_found, cannot_decode };

// A sample below 1 decodes the whole image, n >= 1 keeps every n-th pixel.
// A folder is not found.
image_read bitmapFromFile(const char16_t* path, int sample, SkBitmap* out);
bool bitmapFromBytes(const uint8_t* data, size_t size, int sample, SkBitmap* out);
// Width and height from the file's header; no pixels are decoded.
image_read imageFileSize(const char16_t* path, int* width, int* height);

// PNG when the text after the path's last '.' is "png" in any case, else JPEG.
SkImageEncoder::Type encoderTypeForPath(std::u16string_view path);
// The warning is due when the script's path is outside "data://".
bool destinationNeedsWarning(std::u16string_view scriptPath);
// True when the whole file was written.
bool writeBitmapFile(const SkBitmap& bitmap, const char16_t* path);

// Bilinear for the mode name "bilinear", nearest for any other name or none.
bool resizeByMode(const SkBitmap& src, int width, int height, std::string_view mode, SkBitmap* out);
