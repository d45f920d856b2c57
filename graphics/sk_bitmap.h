#pragma once
// An image in memory. Pixels live in a reference-counted SkPixelRef that
// copies of a bitmap share; the bitmap holds its size, row bytes, pixel
// format and opaque flag. Only kARGB_8888_Config has pixels here: one
// 32-bit word of premultiplied colour per pixel, alpha in bits 24-31, red
// 16-23, green 8-15, blue 0-7, in native byte order (Cairo's ARGB32).
// Every allocation is checked against kMaxPixelBytes first.
#include <cstddef>
#include <cstdint>

#include "graphics/sk_refcnt.h"

using SkPMColor = uint32_t;

constexpr SkPMColor packARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return SkPMColor(a) << 24 | SkPMColor(r) << 16 | SkPMColor(g) << 8 | SkPMColor(b);
}
constexpr unsigned SkGetPackedA32(SkPMColor c) { return c >> 24; }
constexpr unsigned SkGetPackedR32(SkPMColor c) { return (c >> 16) & 0xFF; }
constexpr unsigned SkGetPackedG32(SkPMColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned SkGetPackedB32(SkPMColor c) { return c & 0xFF; }

// The largest pixel store any bitmap may have (256 MiB), and the largest
// side: images from scripts and files are refused above either.
constexpr uint64_t kMaxPixelBytes = uint64_t(256) << 20;
constexpr int kMaxBitmapSide = 65535;

// True when a width x height 32-bit image may be allocated.
constexpr bool pixelSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
         uint64_t(width) * uint64_t(height) * 4 <= kMaxPixelBytes;
}

class SkPixelRef : public SkRefCnt {
 public:
  // Null when the size is refused or memory is short.
  static SkPixelRef* Create(size_t bytes);
  ~SkPixelRef() override;

  void* pixels() const { return fPixels; }
  size_t size() const { return fSize; }
  // Changes whenever the pixels are written by the layer's own code, so
  // caches built from them can tell they are stale.
  uint32_t getGenerationID() const { return fGeneration; }
  void notifyPixelsChanged() { ++fGeneration; }

 private:
  SkPixelRef(void* pixels, size_t size) : fPixels(pixels), fSize(size) {}
  void* fPixels;
  size_t fSize;
  uint32_t fGeneration = 1;
};

class SkBitmap {
 public:
  enum Config {
    kNo_Config,
    kA1_Config,
    kA8_Config,
    kIndex8_Config,
    kRGB_565_Config,
    kARGB_4444_Config,
    kARGB_8888_Config,
    kRLE_Index8_Config,
  };

  SkBitmap() = default;

  int width() const { return fWidth; }
  int height() const { return fHeight; }
  int rowBytes() const { return fRowBytes; }
  Config config() const { return fConfig; }
  bool isOpaque() const { return fOpaque; }
  void setIsOpaque(bool opaque) { fOpaque = opaque; }
  // No pixels to read: no store, or a zero side.
  bool empty() const { return fWidth == 0 || fHeight == 0; }
  bool readyToDraw() const { return getPixels() != nullptr; }

  // Drops the pixels: width, height and config become 0.
  void reset();
  // Describes the pixels without allocating them. A width of 0 or any
  // negative value resets the bitmap; a size above the limits too, answering
  // false. rowBytes 0 lets the bitmap compute it.
  bool setConfig(Config config, int width, int height, int rowBytes = 0);
  // Allocates pixels for the described size (left uninitialised). False,
  // with no pixels, when the size is refused or memory is short; a zero
  // height allocates nothing and succeeds.
  bool allocPixels();
  // allocPixels for a 32-bit size that setConfig took, where only memory
  // can be short: throws std::bad_alloc then, so that the caller's failure
  // is the out-of-memory one rather than its own.
  void allocPixelsOrThrow();
  void eraseColor(SkPMColor c);

  void* getPixels() const { return fPixelRef ? fPixelRef->pixels() : nullptr; }
  SkPixelRef* pixelRef() const { return fPixelRef.get(); }
  // The pixel at (x, y) of a 32-bit bitmap; the caller keeps x and y inside.
  SkPMColor* getAddr32(int x, int y) const {
    return reinterpret_cast<SkPMColor*>(static_cast<char*>(getPixels()) + size_t(y) * size_t(fRowBytes)) + x;
  }
  void notifyPixelsChanged() const { if (fPixelRef) fPixelRef->notifyPixelsChanged(); }

  // A deep copy in the given config (only 32-bit is supported). False for an
  // empty source or when memory is short.
  bool copyTo(SkBitmap* dst, Config config) const;

 private:
  sk_sp<SkPixelRef> fPixelRef;
  int fWidth = 0;
  int fHeight = 0;
  int fRowBytes = 0;
  Config fConfig = kNo_Config;
  bool fOpaque = false;
};
