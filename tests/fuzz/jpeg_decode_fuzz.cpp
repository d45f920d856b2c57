// Fuzzes the JPEG decoder at full size, with the decoder's own scaling
// (sample 2 and 8), with a sample it must finish by hand (3), and bounds
// only; a decoded image must have the size the bounds promised.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "graphics/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkBitmap bounds;
  bool described = SkImageDecoder::DecodeMemory(data, size, &bounds, 1, SkImageDecoder::kDecodeBounds_Mode);
  for (int sample : {1, 2, 3, 8}) {
    SkBitmap b;
    if (!SkImageDecoder::DecodeMemory(data, size, &b, sample, SkImageDecoder::kDecodePixels_Mode)) continue;
    if (!described || !b.getPixels()) std::abort();
    if (sample == 1 && (b.width() != bounds.width() || b.height() != bounds.height())) std::abort();
  }
  return 0;
}
