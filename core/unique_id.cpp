/*
 * Fills 16 bytes from the kernel's random source, fixes the GUID marks and writes each 32-bit word
 * in base 36, without padding or separators.
 */
#include "core/unique_id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tool {

namespace {

// getrandom may deliver fewer bytes than asked, or stop on a signal with EINTR, so the loop
// carries on from there.
void random_bytes(uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t got = ::getrandom(p, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    p += got;
    n -= size_t(got);
  }
}

// Digits come lowest first and are added in reverse; 32 bits need at most seven.
void append_base36(string& out, uint32_t v) {
  char digits[8];
  int n = 0;
  do {
    uint32_t d = v % 36;
    digits[n++] = char(d < 10 ? '0' + d : 'A' + d - 10);
    v /= 36;
  } while (v);
  while (n) out += digits[--n];
}

}  // namespace

string unique_id() {
  uint8_t guid[16] = {};
  random_bytes(guid, sizeof guid);
  // The marks of a random (version 4) GUID.
  guid[7] = uint8_t((guid[7] & 0x0F) | 0x40);
  guid[8] = uint8_t((guid[8] & 0x3F) | 0x80);
  string id;
  for (int w = 0; w < 4; ++w) {
    const uint8_t* b = guid + 4 * w;
    append_base36(id, uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  return id;
}

}  // namespace tool
