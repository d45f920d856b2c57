#pragma once
// What the format codecs share with the decoder front end; not for other
// callers.
#include <cstdint>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/image_source.h"

// One side after sampling by n.
constexpr int sampled_side(int side, int n) { return n <= 1 ? side : (side / n > 0 ? side / n : 1); }

bool png_decode(image_source& in, SkBitmap* bitmap, int sample, SkImageDecoder::Mode mode);
bool jpeg_decode(image_source& in, SkBitmap* bitmap, int sample, SkImageDecoder::Mode mode);
bool png_encode(const SkBitmap& bitmap, std::vector<uint8_t>* out);
bool jpeg_encode(const SkBitmap& bitmap, int quality, std::vector<uint8_t>* out);

// Straight (un-premultiplied) channel from a premultiplied one.
inline unsigned unpremultiply(unsigned c, unsigned a) { return a == 0 ? 0 : (c * 255 + a / 2) / a; }
inline unsigned premultiply(unsigned c, unsigned a) {
  unsigned p = c * a + 128;
  return (p + (p >> 8)) >> 8;  // c * a / 255, rounded
}
