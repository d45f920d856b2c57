/*
 * Converts between UTF-16 and byte strings. The UTF-8 direction collects its output in a growing
 * array, while the Latin-1 one writes one byte per unit and can size its string up front.
 */
#include "core/codepage.h"

#include "core/array.h"
#include "core/char16.h"
#include "core/utf8.h"

namespace tool {

string ansi_from_wide(const char16_t* text, int n) {
  if (!text) return string();
  if (n < 0) n = str_length(text);
  array<char> out;
  for (int i = 0; i < n; ++i) {
    uint u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the increment consumes the low half.
      utf8_append(0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00u), out);
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out.push_or_throw('?');
    } else {
      utf8_append(u, out);
    }
  }
  return string(out.as_slice());
}

std::string utf8_of(const wstring& text) {
  string narrow = ansi_from_wide(text.c_str(), text.length());
  return std::string(narrow.c_str(), size_t(narrow.length()));
}

wstring wide_of(std::string_view utf8) { return utf8_to_wstring(utf8.data(), int(utf8.size())); }

string latin1_from_wide(const char16_t* text, int n) {
  if (!text) return string();
  if (n < 0) n = str_length(text);
  string s;
  s.set_length(n);
  // The loop below writes n bytes, so it must not run on a shorter string.
  if (s.length() != n) return string();
  char* p = s.buffer();
  for (int i = 0; i < n; ++i) p[i] = text[i] <= 0xFF ? char(text[i]) : '?';
  return s;
}

}  // namespace tool
