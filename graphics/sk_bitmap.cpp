/*
 * Makes, fills and copies the pixel stores behind bitmaps. setConfig drops the old store and
 * records a checked size, and allocPixels then relies on that size, so erasing and copying need
 * both calls first. Copies of a bitmap share one store, so eraseColor shows through all of them,
 * while copyTo makes a separate one.
 */
#include "graphics/sk_bitmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

SkPixelRef* SkPixelRef::Create(size_t bytes) {
  if (bytes == 0 || bytes > kMaxPixelBytes) return nullptr;
  void* p = std::malloc(bytes);
  if (!p) return nullptr;
  auto* ref = new (std::nothrow) SkPixelRef(p, bytes);
  // No object exists to free p in its destructor, so it is freed here.
  if (!ref) std::free(p);
  return ref;
}

SkPixelRef::~SkPixelRef() { std::free(fPixels); }

void SkBitmap::reset() { *this = SkBitmap(); }

bool SkBitmap::setConfig(Config config, int width, int height, int rowBytes) {
  reset();
  if (width <= 0 || height < 0 || rowBytes < 0 || config == kNo_Config) return width == 0 && height >= 0;
  // Only 32-bit pixels are made here; every other format is described by
  // config alone and never gets a store.
  int64_t minRow = config == kARGB_8888_Config ? int64_t(width) * 4 : width;
  if (width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
  if (rowBytes == 0) rowBytes = int(minRow);
  if (rowBytes < minRow) return false;
  // 8192 by 8192 at 4 bytes is exactly 256 MiB and passes; one more row fails.
  if (uint64_t(rowBytes) * uint64_t(height) > kMaxPixelBytes) return false;
  fConfig = config;
  fWidth = width;
  fHeight = height;
  fRowBytes = rowBytes;
  return true;
}

bool SkBitmap::allocPixels() {
  fPixelRef.reset();
  if (fConfig != kARGB_8888_Config) return false;
  if (fHeight == 0) return true;
  fPixelRef = sk_sp<SkPixelRef>(SkPixelRef::Create(size_t(fRowBytes) * size_t(fHeight)));
  return bool(fPixelRef);
}

void SkBitmap::allocPixelsOrThrow() {
  if (!allocPixels()) throw std::bad_alloc();
}

void SkBitmap::eraseColor(SkPMColor c) {
  if (!getPixels() || fConfig != kARGB_8888_Config) return;
  for (int y = 0; y < fHeight; ++y) {
    SkPMColor* row = getAddr32(0, y);
    for (int x = 0; x < fWidth; ++x) row[x] = c;
  }
  fOpaque = SkGetPackedA32(c) == 0xFF;
  notifyPixelsChanged();
}

bool SkBitmap::copyTo(SkBitmap* dst, Config config) const {
  if (!dst || config != kARGB_8888_Config || fConfig != kARGB_8888_Config || !getPixels()) return false;
  // Built aside and moved in last, so a failure leaves dst as it was.
  SkBitmap copy;
  if (!copy.setConfig(config, fWidth, fHeight) || !copy.allocPixels()) return false;
  // Copied by rows, since the source's rows may be longer than width * 4.
  for (int y = 0; y < fHeight; ++y) std::memcpy(copy.getAddr32(0, y), getAddr32(0, y), size_t(fWidth) * 4);
  copy.fOpaque = fOpaque;
  *dst = std::move(copy);
  return true;
}
