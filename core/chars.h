#pragma once
// Character tests of number parsing and text splitting. Digits are ASCII
// only, whatever the locale: a digit's value is its distance from '0'.
#include "core/char16.h"

namespace tool {

constexpr bool is_decimal_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

constexpr bool is_hex_digit(char16_t c) {
  return is_decimal_digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The value of a hexadecimal digit, or 16 for any other character.
constexpr int hex_value(char16_t c) {
  if (is_decimal_digit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 16;
}

// White space of the C library's narrow tests: space and the controls 9 to 13.
constexpr bool is_ascii_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace tool
