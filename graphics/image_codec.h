#pragma once
// PNG and JPEG files and byte buffers to 32-bit bitmaps and back.
//
// Decoding picks the format from the first bytes. A sample size n of 2 or
// more keeps every n-th pixel of every n-th row, giving max(1, side / n)
// on each side (JPEG lets the decoder scale by 1/2, 1/4 or 1/8 first); n
// below 2 decodes at full size. Bounds mode describes the size without
// decoding pixels. Images whose full size fails pixelSizeAllowed, and bad
// or truncated data, fail without allocating more than the checked size;
// memory running short throws std::bad_alloc, never a plain failure.
// Decoded pixels are premultiplied; PNG is read without gamma, 16-bit
// channels are cut to 8, palettes, grey and transparency keys expanded;
// JPEG grey, colour and CMYK images are opaque.
//
// Encoding writes PNG (RGB when the bitmap is opaque, else RGBA with the
// colour un-premultiplied) or JPEG (the premultiplied colour, i.e. over
// black, at the quality given). Only a 32-bit bitmap with pixels encodes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/sk_bitmap.h"

class SkImageDecoder {
 public:
  enum Mode { kDecodeBounds_Mode, kDecodePixels_Mode };
  enum Format { kUnknown_Format, kPNG_Format, kJPEG_Format };

  // JPEG progressive images with more scans than this are refused: each
  // scan costs a pass over the whole image.
  static constexpr int kMaxJpegScans = 1000;

  static Format GetFormat(const void* data, size_t size);
  // bitmap is left reset on failure.
  static bool DecodeMemory(const void* data, size_t size, SkBitmap* bitmap, int sampleSize, Mode mode);
  // path is UTF-8.
  static bool DecodeFile(const char* path, SkBitmap* bitmap, int sampleSize, Mode mode);
};

class SkImageEncoder {
 public:
  enum Type { kJPEG_Type, kPNG_Type };

  static bool EncodeData(const SkBitmap& bitmap, Type type, int quality, std::vector<uint8_t>* out);
  // True only when the whole file was written; a failure leaves whatever
  // file was at path untouched.
  static bool EncodeFile(const char* path, const SkBitmap& bitmap, Type type, int quality);
};
