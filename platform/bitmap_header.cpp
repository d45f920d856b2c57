/*
 * Reads at most the first 26 bytes of the file and takes the size fields from the place that the
 * info header's own length, stored at offset 14, calls for.
 */
#include "platform/bitmap_header.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

uint32_t le16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

}  // namespace

bool readBitmapSize(const std::string& path, int& width, int& height) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char h[26];
  size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (got < 18 || h[0] != 'B' || h[1] != 'M') return false;
  uint32_t header = le32(h + 14);
  long long w, ht;
  // The 12-byte header stores 16-bit sizes, so 22 bytes are enough.
  if (header == 12 && got >= 22) {
    w = le16(h + 18);
    ht = le16(h + 20);
  } else if (header >= 40 && got >= 26) {
    w = int32_t(le32(h + 18));
    ht = std::llabs(int32_t(le32(h + 22)));  // negative: rows top to bottom
  } else {
    return false;
  }
  // The 64-bit values hold even the magnitude of the lowest int32_t.
  if (w <= 0 || ht <= 0 || w > 65535 || ht > 65535) return false;
  width = int(w);
  height = int(ht);
  return true;
}
