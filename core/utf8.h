#pragma once
// Every conversion between UTF-8 bytes and UTF-16 units.
//
// Writers encode each UTF-16 unit alone (a surrogate pair becomes two
// three-byte sequences), which the readers here take back; code points given
// whole are written as 1 to 4 bytes. Readers turn four-byte sequences into
// surrogate pairs, so text outside the Basic Multilingual Plane survives.
//
// Every reader decodes through utf8_decode, so all of them agree on what is
// text: well-formed UTF-8 comes back unchanged, and a reader never takes a
// byte that does not belong to the character it reads, so a stray lead byte
// cannot swallow the newline or the quote after it.
#include "core/array.h"
#include "core/stream.h"
#include "core/wstr.h"

namespace tool {

// What utf8_decode answers for an ill-formed sequence, and for a byte that
// cannot start one (a continuation byte, 0xF8 to 0xFF).
constexpr uint utf8_ill_formed = 0xFFFFFFFFu;
constexpr uint utf8_stray_byte = 0xFFFFFFFEu;

// Decodes the sequence at the front of src, which offers int peek(int k)
// (the byte k places ahead, k < 6; negative past the end) and void
// skip(int n). The first byte must be 0x80 or above. Answers the code point
// and takes its bytes. A lead byte takes only the continuation bytes
// (10xxxxxx) it announces, stopping at the first other byte; a sequence cut
// short, an overlong form, a code point past U+10FFFF or a surrogate is
// ill-formed and taken whole. The one exception is the writers' own form of
// a character beyond U+FFFF: a high and a low surrogate, three bytes each,
// one right after the other, give that character.
template <class Source>
uint utf8_decode(Source& src) {
  int b = src.peek(0);
  int extra = b >= 0xF8 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) {
    src.skip(1);
    return utf8_stray_byte;
  }
  uint cp = uint(b) & (0x3Fu >> extra);
  int taken = 1;
  for (; taken <= extra; ++taken) {
    int c = src.peek(taken);
    if (c < 0 || (c & 0xC0) != 0x80) break;
    cp = (cp << 6) | uint(c & 0x3F);
  }
  constexpr uint least[4] = {0, 0x80, 0x800, 0x10000};
  if (taken <= extra || cp < least[extra] || cp > 0x10FFFF) {
    src.skip(taken);
    return utf8_ill_formed;
  }
  if (cp >= 0xD800 && cp <= 0xDBFF && src.peek(3) == 0xED) {
    int c1 = src.peek(4);
    int c2 = c1 >= 0xB0 && c1 <= 0xBF ? src.peek(5) : -1;
    if (c2 >= 0 && (c2 & 0xC0) == 0x80) {
      src.skip(6);
      return 0x10000 + ((cp - 0xD800) << 10) + ((uint(c1) & 0x0F) << 6) + (uint(c2) & 0x3F);
    }
  }
  src.skip(taken);
  return cp >= 0xD800 && cp <= 0xDFFF ? utf8_ill_formed : cp;
}

// 1 to 4 bytes (nothing from 0x200000 up, still true); false when a write fails.
bool utf8_put(stream& s, uint cp);
// The next UTF-16 unit, '?' for an ill-formed sequence or a stray byte; a
// character beyond U+FFFF gives its two surrogates on two calls. A negative
// read_byte result is returned as is; one met inside a sequence ends the
// sequence, and is returned next (-1) or at once (any other, such as a
// socket's time-out, so that it never reads as data).
int utf8_get(stream& s);
// The unit at pos, advancing pos; 0 at or past the end, '?' as above. A
// character beyond U+FFFF gives its high surrogate with pos moved into its
// bytes, then its low surrogate with pos moved past them.
int utf8_get(slice<byte> bytes, int& pos);

bool utf16_put(stream& s, char16_t unit);
int utf16_get(stream& s);
// The next code point, joining a surrogate pair; 0 when the slice is empty.
uint utf16_get(slice<char16_t>& units);

// Text that cannot be had raises std::bad_alloc (a native's entry turns it
// into the script's out-of-memory error).
void utf8_append(uint cp, array<char>& out);
void utf8_append(const char16_t* units, int n, array<char>& out);
string utf8_string(const char16_t* units, int n);

// Decodes n bytes into out (a leading U+FEFF is dropped; stray bytes are
// skipped; an ill-formed sequence gives '?'). n = 0 leaves out untouched.
// False, with out empty, when room for n units cannot be had.
[[nodiscard]] bool utf8_to_utf16(const byte* bytes, int n, array<char16_t>& out);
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
