/*
 * Converts between UTF-8 and UTF-16 for streams, slices and growing buffers. Reading goes through
 * utf8_decode, which sees its input through the peek and skip of a small source struct; writing
 * UTF-8 goes through encode(). The readers that return one unit per call split a character beyond
 * U+FFFF in two and remember the low half, in the stream's pending_unit or in the byte position
 * itself. Wide text is encoded unit by unit, so a surrogate pair becomes two three-byte forms,
 * which utf8_decode joins again.
 */
#include "core/utf8.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/alloc_fail.h"
#include "core/char16.h"

namespace tool {
namespace {

// The decoder's view of a byte stream: its look-ahead.
struct stream_source {
  stream& s;
  int peek(int k) { return s.peek_byte(k); }
  void skip(int n) { s.take_bytes(n); }
};

// The decoder's view of bytes in memory.
struct bytes_source {
  const byte* p;
  int n;
  int pos;
  // Past the end it gives -1, so the decoder can look ahead without knowing the length.
  int peek(int k) { return pos + k < n ? p[pos + k] : -1; }
  void skip(int k) { pos += k; }
};

// cp must be at least 0x10000. U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and whose
// low ten bits 0x200 give 0xDE00.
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
  // U+20AC splits into 2, 0x02 and 0x2C and becomes E2 82 AC. Single surrogates are encoded here
  // too.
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

// The holders' growth failed: the text is dropped (the holder may be in
// its constructor, where no destructor would free it) and the failure goes
// out as std::bad_alloc.
template <typename T>
[[noreturn]] void give_up(T*& data, int& capacity, int& length) {
  std::free(data);
  data = nullptr;
  capacity = length = 0;
  throw std::bad_alloc();
}

// Room for n more items in a holder's buffer, and always one more for the
// terminator: grows by half, or to what is needed when that is more. False
// when the room cannot be had.
template <typename T>
bool make_room(T*& data, int& capacity, int length, int n) {
  if (!data) return false;
  if (n <= capacity - length) return true;
  // Keeps length + n, and the terminator's place after it, within int.
  if (n > INT_MAX - 1 - length) return false;
  long long want = (long long)capacity * 3 / 2;
  if (want < length + n) want = length + n;
  if (want > INT_MAX - 1) want = INT_MAX - 1;
  // capacity does not count the terminator: a full buffer of 256 grows to 384, and 385 items are
  // allocated.
  T* fresh = static_cast<T*>(counted_realloc(data, (size_t(want) + 1) * sizeof(T)));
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
  // The low half of the previous character goes out before any new byte is read. 0 can stand for
  // none, as no surrogate is 0.
  if (s.pending_unit) {
    int u = s.pending_unit;
    s.pending_unit = 0;
    return u;
  }
  int b = s.peek_byte(0);
  // Negative results of peek_byte pass this test too and are returned unchanged.
  if (b < 0x80) {
    s.take_bytes(1);
    return b;
  }
  stream_source src{s};
  uint cp = utf8_decode(src);
  // A sequence broken off by a stream value below -1 returns that value instead of '?', so the
  // caller still learns of it.
  if (cp == utf8_ill_formed && s.has_look_ahead() && s.peek_byte(0) < -1) return s.next_byte();
  if (cp > 0x10FFFF) return '?';
  if (cp < 0x10000) return int(cp);
  s.pending_unit = low_surrogate(cp);
  return high_surrogate(cp);
}

// pos is the whole state between calls: F0 9F 98 80 at 0 returns 0xD83D and moves pos to 1; the
// next call steps back to 0, decodes again, returns 0xDE00 and moves pos to 4.
int utf8_get(slice<byte> bytes, int& pos) {
  int n = bytes.length;
  // Out of range reads as 0 with pos unmoved, whereas a real zero byte advances it.
  if (pos < 0 || pos >= n) return 0;
  const byte* p = bytes.start;
  int b = p[pos];
  if (b < 0x80) {
    ++pos;
    return b;
  }
  // Inside a character beyond U+FFFF whose high surrogate was returned: its
  // four-byte form began one byte back, the writers' six-byte form three.
  for (int back : {1, 3}) {
    // In the four-byte form pos is on a continuation byte (10xxxxxx), in the six-byte form on
    // 0xED, the lead byte of the low surrogate's own three.
    if (pos < back || (back == 1 ? (b & 0xC0) != 0x80 : b != 0xED)) continue;
    bytes_source whole{p, n, pos - back};
    uint cp = utf8_decode(whole);
    // The length must match as well; otherwise the byte at pos is decoded below as a start of its
    // own.
    if (cp >= 0x10000 && cp <= 0x10FFFF && whole.pos - (pos - back) == (back == 1 ? 4 : 6)) {
      pos = whole.pos;
      return low_surrogate(cp);
    }
  }
  bytes_source src{p, n, pos};
  uint cp = utf8_decode(src);
  if (cp > 0x10FFFF) {
    pos = src.pos;
    return '?';
  }
  if (cp < 0x10000) {
    pos = src.pos;
    return int(cp);
  }
  pos += src.pos - pos == 4 ? 1 : 3;  // onto the bytes the low half is read from
  return high_surrogate(cp);
}

// Low byte first, the order in which utf16_get reads.
bool utf16_put(stream& s, char16_t unit) {
  if (!s.write_byte(byte(unit & 0xFF))) return false;
  return s.write_byte(byte(unit >> 8));
}

int utf16_get(stream& s) {
  int lo = s.next_byte();
  if (lo == -1) return -1;
  int hi = s.next_byte();
  // A single byte left over at the end reads as the end.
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
  // Arguments are evaluated before the call, so encode() has filled b when push_or_throw reads it.
  out.push_or_throw(b, encode(cp, b));
}

void utf8_append(const char16_t* units, int n, array<char>& out) {
  for (int i = 0; i < n; ++i) utf8_append(units[i], out);
}

string utf8_string(const char16_t* units, int n) {
  array<char> out;
  utf8_append(units, n, out);
  return string(out.as_slice());
}

bool utf8_to_utf16(const byte* bytes, int n, array<char16_t>& out) {
  // Nothing to convert counts as success and leaves out as it was.
  if (n <= 0 || !bytes) return true;
  // One unit per byte at most: the room is taken once, and the decoding
  // below writes into it without growing.
  if (!out.set_size(n)) {
    out.clear();
    return false;
  }
  char16_t* units = out.head();
  int k = 0;
  bytes_source src{bytes, n, 0};
  while (src.pos < n) {
    int b = bytes[src.pos];
    if (b < 0x80) {
      units[k++] = char16_t(b);
      ++src.pos;
      continue;
    }
    uint cp = utf8_decode(src);
    if (cp == utf8_stray_byte) continue;
    if (cp == utf8_ill_formed) {
      units[k++] = u'?';
    } else if (cp >= 0x10000) {
      units[k++] = high_surrogate(cp);
      units[k++] = low_surrogate(cp);
    } else if (cp != 0xFEFF || k > 0) {
      // U+FEFF before any other output is a byte order mark and is dropped; later it is text.
      units[k++] = char16_t(cp);
    }
  }
  out.truncate(k);
  return true;
}

wstring utf8_to_wstring(const char* bytes, int n) {
  if (n <= 0 || !bytes) return wstring();
  array<char16_t> out;
  if (!utf8_to_utf16(reinterpret_cast<const byte*>(bytes), n, out)) throw std::bad_alloc();
  return wstring(out.head(), out.size());
}

wide_from_utf8::wide_from_utf8(const char* text, int count)
    : data_(static_cast<char16_t*>(counted_malloc(257 * sizeof(char16_t)))) {
  if (!text) return;
  const byte* p = reinterpret_cast<const byte*>(text);
  // Without a positive count the text must be zero-terminated; with one, the loop below still
  // stops at a zero byte.
  size_t n = count > 0 ? size_t(count) : std::strlen(text);
  if (n > size_t(INT_MAX)) n = size_t(INT_MAX);
  bytes_source src{p, int(n), 0};
  while (src.pos < src.n && p[src.pos]) {
    int b = p[src.pos];
    if (b < 0x80) {
      append(char16_t(b));
      ++src.pos;
      continue;
    }
    uint cp = utf8_decode(src);
    if (cp > 0x10FFFF) {
      append('?');
      ++errors_;
    } else if (cp >= 0x10000) {
      append(high_surrogate(cp));
      append(low_surrogate(cp));
    } else if (cp != 0xFEFF || length_ > 0) {
      append(char16_t(cp));
    }
  }
}

wide_from_utf8::~wide_from_utf8() { std::free(data_); }

void wide_from_utf8::append(char16_t u) {
  // A null data_, as after a failed allocation, makes make_room fail, so it ends in bad_alloc and
  // not in a write through null.
  if (!make_room(data_, capacity_, length_, 1)) give_up(data_, capacity_, length_);
  data_[length_++] = u;
}

// append() writes no terminator; it is set here, in the place make_room keeps free for it.
const char16_t* wide_from_utf8::c_str() {
  static const char16_t empty = 0;
  if (!data_) return &empty;
  data_[length_] = 0;
  return data_;
}

utf8_from_wide::utf8_from_wide(const char16_t* text) : data_(static_cast<char*>(counted_malloc(257))) {
  convert(text, str_length(text));
}

utf8_from_wide::utf8_from_wide(const wstring& text) : data_(static_cast<char*>(counted_malloc(257))) {
  convert(text.c_str(), text.length());
}

utf8_from_wide::~utf8_from_wide() { std::free(data_); }

void utf8_from_wide::convert(const char16_t* text, int n) {
  char b[4];
  for (int i = 0; i < n; ++i) append(b, encode(text[i], b));
}

void utf8_from_wide::append(const char* b, int n) {
  if (!make_room(data_, capacity_, length_, n)) give_up(data_, capacity_, length_);
  std::memcpy(data_ + length_, b, size_t(n));
  length_ += n;
}

const char* utf8_from_wide::c_str() {
  if (!data_) return "";
  data_[length_] = 0;
  return data_;
}

}  // namespace tool
