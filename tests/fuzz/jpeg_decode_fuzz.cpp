// Fuzzes the JPEG decoder at full size, with the decoder's own scaling
// (sample 2 and 8), with a sample it must finish by hand (3), and bounds
// only; a decoded image must have the size the bounds promised. Pixels are
// decoded for images of up to 4 million pixels: a tiny file may describe an
// image of 47 million, whose decoding takes the better part of a minute under
// the sanitizers and runs no code a smaller image does not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkBitmap bounds;
  bool described = SkImageDecoder::DecodeMemory(data, size, &bounds, 1, SkImageDecoder::kDecodeBounds_Mode);
  if (described && int64_t(bounds.width()) * bounds.height() > (int64_t(1) << 22)) return 0;
  for (int sample : {1, 2, 3, 8}) {
    SkBitmap b;
    if (!SkImageDecoder::DecodeMemory(data, size, &b, sample, SkImageDecoder::kDecodePixels_Mode)) continue;
    if (!described || !b.getPixels()) std::abort();
    if (sample == 1 && (b.width() != bounds.width() || b.height() != bounds.height())) std::abort();
  }
  return 0;
}
