// Escaping and unescaping of text for URLs.
#include "core/array.h"
#include "core/number_parse.h"
#include "core/url.h"
#include "core/utf8.h"

namespace tool {

bool url::is_safe_char(int c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (const char* s = "/:$-_.!*'(),?&=@#%"; *s; ++s)
    if (c == *s) return true;
  return false;
}

string url::escape(const char* text, bool space_to_plus, bool backslash_to_slash) {
  static const char HEX[] = "0123456789ABCDEF";
  string out;
  if (!text) return out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned char c = *p;
    if (c == ' ' && space_to_plus) {
      out += '+';
    } else if (c == '\\' && backslash_to_slash) {
      out += '/';
    } else if (is_safe_char(c) || (c == '+' && !space_to_plus)) {
      out += char(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

string url::escape(const char16_t* text, bool space_to_plus, bool backslash_to_slash) {
  // Surrogate pairs are joined, so a URL carries the four-byte form that
  // servers expect; a lone surrogate keeps the three-byte form of its unit.
  array<char> bytes;
  for (const char16_t* p = text; p && *p; ++p) {
    uint cp = *p;
    if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    utf8_append(cp, bytes);
  }
  bytes.push_or_throw('\0');
  return escape(bytes.head(), space_to_plus, backslash_to_slash);
}

wstring url::unescape(const char* text) {
  array<char> bytes;
  for (const char* p = text; p && *p;) {
    if (p[0] == '%' && p[1] == '%') {
      bytes.push_or_throw('%');
      p += 2;
    } else if (p[0] == '%' && p[1] && p[2]) {
      // Read as strtol in base 16 would: up to the first non-digit.
      bytes.push_or_throw(char(parse_long(p + 1, p + 3, nullptr, 16)));
      p += 3;
    } else {
      // A '%' cut short by the end of the text stays as it is.
      bytes.push_or_throw(*p++);
    }
  }
  return utf8_to_wstring(bytes.head(), bytes.size());
}

}  // namespace tool
