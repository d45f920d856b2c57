#include "core/utf8.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/char16.h"

namespace tool {
namespace {

bool is_continuation(int b) { return b >= 0 && (b & 0xC0) == 0x80; }

// The code point of a well-formed four-byte sequence, or 0.
uint four_byte_code_point(int b, int c1, int c2, int c3) {
  if (!is_continuation(c1) || !is_continuation(c2) || !is_continuation(c3)) return 0;
  uint cp = (uint(b & 0x07) << 18) | (uint(c1 & 0x3F) << 12) | (uint(c2 & 0x3F) << 6) | uint(c3 & 0x3F);
  return cp >= 0x10000 && cp <= 0x10FFFF ? cp : 0;
}

char16_t high_surrogate(uint cp) { return char16_t(0xD800 + ((cp - 0x10000) >> 10)); }
char16_t low_surrogate(uint cp) { return char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)); }

// Encodes cp into out; the byte count (0 from 0x200000 up).
int encode(uint cp, char* out) {
  if (cp < 0x80) {
    out[0] = char(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = char(0xC0 + (cp >> 6));
    out[1] = char(0x80 + (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = char(0xE0 + (cp >> 12));
    out[1] = char(0x80 + ((cp >> 6) & 0x3F));
    out[2] = char(0x80 + (cp & 0x3F));
    return 3;
  }
  if (cp < 0x200000) {
    out[0] = char(0xF0 + (cp >> 18));
    out[1] = char(0x80 + ((cp >> 12) & 0x3F));
    out[2] = char(0x80 + ((cp >> 6) & 0x3F));
    out[3] = char(0x80 + (cp & 0x3F));
    return 4;
  }
  return 0;
}

// Room for n more items in a holder's buffer, and always one more for the
// terminator: grows by half, or to what is needed when that is more. False
// when the room cannot be had.
template <typename T>
bool make_room(T*& data, int& capacity, int length, int n) {
  if (!data) return false;
  if (n <= capacity - length) return true;
  if (n > INT_MAX - 1 - length) return false;
  long long want = (long long)capacity * 3 / 2;
  if (want < length + n) want = length + n;
  if (want > INT_MAX - 1) want = INT_MAX - 1;
  T* fresh = static_cast<T*>(std::realloc(data, (size_t(want) + 1) * sizeof(T)));
  if (!fresh) return false;
  data = fresh;
  capacity = int(want);
  return true;
}

}  // namespace

bool utf8_put(stream& s, uint cp) {
  char b[4];
  int n = encode(cp, b);
  for (int i = 0; i < n; ++i)
    if (!s.write_byte(byte(b[i]))) return false;
  return true;
}

int utf8_get(stream& s) {
  if (s.pending_unit) {
    int u = s.pending_unit;
    s.pending_unit = 0;
    return u;
  }
  int b = s.read_byte();
  if (b < 0) return b;
  if (b < 0x80) return b;
  if ((b & 0xE0) == 0xC0) return ((b & 0x1F) << 6) | (s.read_byte() & 0x3F);
  if ((b & 0xF0) == 0xE0) {
    int c1 = s.read_byte() & 0x3F;
    int c2 = s.read_byte() & 0x3F;
    return ((b & 0x0F) << 12) | (c1 << 6) | c2;
  }
  if ((b & 0xF8) == 0xF0) {
    int c1 = s.read_byte();
    int c2 = c1 < 0 ? -1 : s.read_byte();
    int c3 = c2 < 0 ? -1 : s.read_byte();
    if (uint cp = four_byte_code_point(b, c1, c2, c3)) {
      s.pending_unit = low_surrogate(cp);
      return high_surrogate(cp);
    }
  }
  return '?';
}

int utf8_get(slice<byte> bytes, int& pos) {
  int n = bytes.length;
  if (pos < 0 || pos >= n) return 0;
  const byte* p = bytes.start;
  int b = p[pos];
  if (b < 0x80) {
    ++pos;
    return b;
  }
  if ((b & 0xE0) == 0xC0) {
    int c1 = pos + 1 < n ? p[pos + 1] : 0;
    pos += pos + 1 < n ? 2 : 1;
    return ((b & 0x1F) << 6) | (c1 & 0x3F);
  }
  if ((b & 0xF0) == 0xE0) {
    int c1 = pos + 1 < n ? p[pos + 1] : 0;
    int c2 = pos + 2 < n ? p[pos + 2] : 0;
    pos += pos + 2 < n ? 3 : n - pos;
    return char16_t(((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
  }
  if ((b & 0xF8) == 0xF0 && pos + 3 < n) {
    if (uint cp = four_byte_code_point(b, p[pos + 1], p[pos + 2], p[pos + 3])) {
      pos += 1;  // onto the second byte, where the low half is read
      return high_surrogate(cp);
    }
  }
  if (is_continuation(b) && pos >= 1 && pos + 2 < n && (p[pos - 1] & 0xF8) == 0xF0) {
    if (uint cp = four_byte_code_point(p[pos - 1], b, p[pos + 1], p[pos + 2])) {
      pos += 3;
      return low_surrogate(cp);
    }
  }
  ++pos;
  return '?';
}

bool utf16_put(stream& s, char16_t unit) {
  if (!s.write_byte(byte(unit & 0xFF))) return false;
  return s.write_byte(byte(unit >> 8));
}

int utf16_get(stream& s) {
  int lo = s.read_byte();
  if (lo == -1) return -1;
  int hi = s.read_byte();
  if (hi == -1) return -1;
  return (lo & 0xFF) + 256 * (hi & 0xFF);
}

uint utf16_get(slice<char16_t>& units) {
  if (units.length <= 0) return 0;
  uint u = units.start[0];
  ++units.start, --units.length;
  if (u < 0xD800 || u > 0xDBFF) return u;
  if (units.length <= 0) return 0;
  uint v = units.start[0];
  ++units.start, --units.length;
  return (u - 0xD800) * 0x400 + (v - 0xDC00) + 0x10000;
}

void utf8_append(uint cp, array<char>& out) {
  char b[4];
  out.push(b, encode(cp, b));
}

void utf8_append(const char16_t* units, int n, array<char>& out) {
  for (int i = 0; i < n; ++i) utf8_append(units[i], out);
}

string utf8_string(const char16_t* units, int n) {
  array<char> out;
  utf8_append(units, n, out);
  return string(out.as_slice());
}

void utf8_to_utf16(const byte* bytes, int n, array<char16_t>& out) {
  if (n <= 0 || !bytes) return;
  out.set_size(n);  // one unit per byte at most: no growth while decoding
  out.set_size(0);
  auto at = [&](int i) -> int { return i < n ? bytes[i] : 0; };
  for (int i = 0; i < n;) {
    int b = bytes[i];
    if (b < 0x80) {
      out.push(char16_t(b));
      i += 1;
    } else if ((b & 0xE0) == 0xC0) {
      out.push(char16_t(((b & 0x1F) << 6) | (at(i + 1) & 0x3F)));
      i += 2;
    } else if ((b & 0xF0) == 0xE0) {
      out.push(char16_t(((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F)));
      if (out.size() == 1 && out[0] == 0xFEFF) out.set_size(0);
      i += 3;
    } else if ((b & 0xF8) == 0xF0) {
      uint cp = (uint(b & 0x07) << 18) | (uint(at(i + 1) & 0x3F) << 12) | (uint(at(i + 2) & 0x3F) << 6) |
                uint(at(i + 3) & 0x3F);
      if (cp >= 0x10000 && cp <= 0x10FFFF) {
        out.push(high_surrogate(cp));
        out.push(low_surrogate(cp));
      } else {
        out.push(char16_t(0xFFFD));
      }
      i += 4;
    } else {
      i += 1;
    }
  }
}

wstring utf8_to_wstring(const char* bytes, int n) {
  if (n <= 0 || !bytes) return wstring();
  array<char16_t> out;
  utf8_to_utf16(reinterpret_cast<const byte*>(bytes), n, out);
  return wstring(out.head(), out.size());
}

wide_from_utf8::wide_from_utf8(const char* text, int count)
    : data_(static_cast<char16_t*>(std::malloc(257 * sizeof(char16_t)))) {
  if (!text) return;
  const byte* p = reinterpret_cast<const byte*>(text);
  size_t n = count > 0 ? size_t(count) : std::strlen(text);
  size_t i = 0;
  auto follow = [&](size_t k) { return n - i - 1 >= k; };
  while (i < n && p[i]) {
    int b = p[i];
    if (b < 0x80) {
      append(char16_t(b));
      i += 1;
    } else if ((b & 0xE0) == 0xC0) {
      if (!follow(1)) { append('?'); return; }
      append(char16_t(((b << 6) & 0x7FF) | (p[i + 1] & 0x3F)));
      i += 2;
    } else if ((b & 0xF0) == 0xE0) {
      if (!follow(2)) { append('?'); return; }
      char16_t u = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      if (u != 0xFEFF || length_ > 0) append(u);
      i += 3;
    } else if ((b & 0xF8) == 0xF0) {
      if (!follow(3)) { append('?'); return; }
      if (uint cp = four_byte_code_point(b, p[i + 1], p[i + 2], p[i + 3])) {
        append(high_surrogate(cp));
        append(low_surrogate(cp));
      } else {
        append('?');
        ++errors_;
      }
      i += 4;
    } else {
      append('?');
      ++errors_;
      i += 1;
    }
  }
}

wide_from_utf8::~wide_from_utf8() { std::free(data_); }

void wide_from_utf8::append(char16_t u) {
  if (make_room(data_, capacity_, length_, 1)) data_[length_++] = u;
}

const char16_t* wide_from_utf8::c_str() {
  static const char16_t empty = 0;
  if (!data_) return &empty;
  data_[length_] = 0;
  return data_;
}

utf8_from_wide::utf8_from_wide(const char16_t* text) : data_(static_cast<char*>(std::malloc(257))) {
  convert(text, str_length(text));
}

utf8_from_wide::utf8_from_wide(const wstring& text) : data_(static_cast<char*>(std::malloc(257))) {
  convert(text.c_str(), text.length());
}

utf8_from_wide::~utf8_from_wide() { std::free(data_); }

void utf8_from_wide::convert(const char16_t* text, int n) {
  char b[4];
  for (int i = 0; i < n; ++i) append(b, encode(text[i], b));
}

void utf8_from_wide::append(const char* b, int n) {
  if (!make_room(data_, capacity_, length_, n)) return;
  std::memcpy(data_ + length_, b, size_t(n));
  length_ += n;
}

const char* utf8_from_wide::c_str() {
  if (!data_) return "";
  data_[length_] = 0;
  return data_;
}

}  // namespace tool
