// Fuzzes text taken from scripts: measuring, breaking and drawing bytes of
// any kind as UTF-8 with the default face, at sizes and alignments the
// input picks. Measured widths must be finite and never negative, and a
// break never splits the text past its end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/alloc_fail.h"
#include "fuzz_input.h"
#include "graphics/sk_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The harness's own set-up: under the allocation-failure sweep it must
  // not fail, or every later run would draw on a bitmap without pixels.
  static SkBitmap* device = [] {
    tool::uncounted_allocations setup;
    auto* b = new SkBitmap;
    b->setConfig(SkBitmap::kARGB_8888_Config, 64, 32);
    b->allocPixels();
    return b;
  }();
  auto parts = qv_fuzz::split(data, size, 2);
  const std::string& settings = parts[0];
  const std::string& text = parts[1];
  SkPaint paint;
  if (!settings.empty()) paint.setTextSize(float(uint8_t(settings[0])) / 2);
  if (settings.size() > 1) paint.setFlags(uint8_t(settings[1]));
  if (settings.size() > 2) paint.setTextAlign(SkPaint::Align(uint8_t(settings[2]) % 3));
  SkRect bounds;
  SkScalar width = paint.measureText(text.data(), text.size(), &bounds);
  if (!std::isfinite(width) || width < 0) std::abort();
  SkScalar measured = 0;
  size_t fits = paint.breakText(text.data(), text.size(), 40, &measured);
  if (fits > text.size() || measured > 40) std::abort();
  device->eraseColor(0);
  SkCanvas canvas(*device);
  canvas.drawText(text.data(), text.size(), 2, 20, paint);
  return 0;
}
