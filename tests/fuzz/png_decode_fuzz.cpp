// Fuzzes the PNG decoder: pixels at full size and sampled, bounds only,
// and for every image that decodes, an encode and decode round trip that
// must give the same pixels back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/alloc_fail.h"
#include "graphics/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SkBitmap bounds;
  SkImageDecoder::DecodeMemory(data, size, &bounds, 1, SkImageDecoder::kDecodeBounds_Mode);
  SkBitmap sampled;
  SkImageDecoder::DecodeMemory(data, size, &sampled, 3, SkImageDecoder::kDecodePixels_Mode);
  SkBitmap full;
  if (!SkImageDecoder::DecodeMemory(data, size, &full, 1, SkImageDecoder::kDecodePixels_Mode)) return 0;
  // A check may fail only in a run whose counted allocation failed
  // (tools/alloc_sweep.sh): a decoder or encoder then answers false.
  auto holds = [](bool ok) {
    if (!ok && !tool::allocation_failed()) std::abort();
    return ok;
  };
  if (!holds(bounds.width() == full.width() && bounds.height() == full.height())) return 0;
  std::vector<uint8_t> png;
  if (!holds(SkImageEncoder::EncodeData(full, SkImageEncoder::kPNG_Type, 80, &png))) return 0;
  SkBitmap again;
  if (!holds(SkImageDecoder::DecodeMemory(png.data(), png.size(), &again, 1, SkImageDecoder::kDecodePixels_Mode)))
    return 0;
  for (int y = 0; y < full.height(); ++y)
    if (std::memcmp(full.getAddr32(0, y), again.getAddr32(0, y), size_t(full.width()) * 4) != 0) std::abort();
  return 0;
}
