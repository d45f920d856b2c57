#pragma once
// Every conversion between UTF-8 bytes and UTF-16 units.
//
// Writers encode each UTF-16 unit alone (a surrogate pair becomes two
// three-byte sequences), which the readers here take back; code points given
// whole are written as 1 to 4 bytes. Readers turn four-byte sequences into
// surrogate pairs, so text outside the Basic Multilingual Plane survives.
#include "core/array.h"
#include "core/stream.h"
#include "core/wstr.h"

namespace tool {

// 1 to 4 bytes (nothing from 0x200000 up, still true); false when a write fails.
bool utf8_put(stream& s, uint cp);
// The next UTF-16 unit; a four-byte sequence gives its two surrogates on two
// calls. A negative read_byte result before the first byte is returned as is.
int utf8_get(stream& s);
// The unit at pos, advancing pos; 0 at or past the end. A four-byte sequence
// gives its high surrogate with pos moved onto its second byte, then its low
// surrogate with pos moved past it.
int utf8_get(slice<byte> bytes, int& pos);

bool utf16_put(stream& s, char16_t unit);
int utf16_get(stream& s);
// The next code point, joining a surrogate pair; 0 when the slice is empty.
uint utf16_get(slice<char16_t>& units);

void utf8_append(uint cp, array<char>& out);
void utf8_append(const char16_t* units, int n, array<char>& out);
string utf8_string(const char16_t* units, int n);

// Decodes n bytes into out (a leading U+FEFF is dropped; stray bytes are
// skipped). n = 0 leaves out untouched.
void utf8_to_utf16(const byte* bytes, int n, array<char16_t>& out);
wstring utf8_to_wstring(const char* bytes, int n);

// Holders for passing text across a call: they convert at construction and
// keep the result until destroyed.
class wide_from_utf8 {
 public:
  // count 0 means up to the terminating zero.
  explicit wide_from_utf8(const char* bytes, int count = 0);
  ~wide_from_utf8();
  wide_from_utf8(const wide_from_utf8&) = delete;
  wide_from_utf8& operator=(const wide_from_utf8&) = delete;
  const char16_t* c_str();
  int length() const { return length_; }
  int errors() const { return errors_; }

 private:
  void append(char16_t u);
  char16_t* data_;
  int capacity_ = 256;
  int length_ = 0;
  int errors_ = 0;
};

class utf8_from_wide {
 public:
  explicit utf8_from_wide(const char16_t* text);
  explicit utf8_from_wide(const wstring& text);
  ~utf8_from_wide();
  utf8_from_wide(const utf8_from_wide&) = delete;
  utf8_from_wide& operator=(const utf8_from_wide&) = delete;
  const char* c_str();
  int length() const { return length_; }

 private:
  void convert(const char16_t* text, int n);
  void append(const char* b, int n);
  char* data_;
  int capacity_ = 256;
  int length_ = 0;
};

}  // namespace tool
