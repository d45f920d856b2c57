/*
 * Measures, compares and classifies UTF-16 text one code unit at a time, so surrogate pairs are
 * never joined.
 */
#include "core/char16.h"

namespace tool {

int str_length(const char16_t* s) {
  if (!s) return 0;
  const char16_t* p = s;
  while (*p) ++p;
  return int(p - s);
}

int str_compare(const char16_t* a, const char16_t* b) {
  static const char16_t empty = 0;
  if (!a) a = &empty;
  if (!b) b = &empty;
  while (*a && *a == *b) ++a, ++b;
  // A prefix sorts first, since its terminating zero is below any other unit.
  return int(*a) - int(*b);
}

bool is_space(char16_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 9 && c <= 13);
  if (c < 0x00A0) return false;
  switch (c) {
    case 0x00A0: case 0x1680: case 0x180E: case 0x202F: case 0x205F: case 0x3000:
    case 0x2028: case 0x2029:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace tool
