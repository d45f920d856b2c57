#pragma once
// tool::wstring: reference-counted UTF-16 text. A block is exactly as long
// as its text, so every change of length takes a new block; build long text
// in an array<char16_t> instead of appending in a loop. Text that cannot be
// had raises std::bad_alloc and leaves the string as it was (a native's
// entry turns it into the script's out-of-memory error).
#include <atomic>

#include "core/str.h"

namespace tool {

struct wstring_block {
  std::atomic<int32_t> refs;
  int32_t length;
  char16_t* chars() { return reinterpret_cast<char16_t*>(this + 1); }
};

class wstring {
 public:
  wstring() noexcept;
  wstring(const char16_t* text);
  wstring(const char16_t* text, int n);  // exactly n units
  explicit wstring(slice<char16_t> s) : wstring(s.start, s.length) {}
  // Narrow text widens byte for byte (max <= 0: up to the terminating zero).
  wstring(const string& s);
  wstring(const char* text, int max = 0);
  wstring(const wstring& o) noexcept;
  wstring(wstring&& o) noexcept;
  ~wstring() { release(); }

  static wstring from_utf8(const char* bytes, int n);
  string utf8() const;

  wstring& operator=(const wstring& o) noexcept;
  wstring& operator=(wstring&& o) noexcept;
  wstring& operator=(const char16_t* text);
  wstring& operator=(char16_t c);

  // An unshared block of n units: kept (text and all) when the length is
  // already n and the block unshared. When no block can be had the string
  // is left empty: callers write only length() units.
  char16_t* alloc(int n);
  void clear() { release(); }
  void release();
  void make_unique();
  char16_t* buffer() {
    make_unique();
    return block_->chars();
  }

  const char16_t* c_str() const { return block_->chars(); }
  operator const char16_t*() const { return c_str(); }
  int length() const { return block_->length; }
  bool is_empty() const { return block_->length == 0; }
  slice<char16_t> as_slice() const { return slice<char16_t>(c_str(), length()); }
  const char16_t* begin() const { return c_str(); }
  const char16_t* end() const { return c_str() + length(); }
  char16_t operator[](int i) const { return c_str()[i]; }

  wstring& operator+=(const wstring& o);
  wstring& operator+=(const char16_t* text);
  wstring& operator+=(char16_t c);
  wstring operator+(const wstring& o) const;
  wstring operator+(const char16_t* text) const;
  wstring operator+(char16_t c) const;

  bool operator==(const wstring& o) const;
  bool operator!=(const wstring& o) const { return !(*this == o); }
  bool operator==(const char16_t* text) const;
  bool operator!=(const char16_t* text) const { return !(*this == text); }
  bool operator<(const wstring& o) const;

  int index_of(char16_t c, int from = 0) const;
  int index_of(slice<char16_t> text, int from = 0) const;
  int index_of(const char16_t* text, int from = 0) const { return index_of(slice<char16_t>(text), from); }
  int index_of(const wstring& text, int from = 0) const { return index_of(text.as_slice(), from); }
  int last_index_of(char16_t c, int from = -1) const;
  int last_index_of(slice<char16_t> text, int from = -1) const;
  int last_index_of(const char16_t* text, int from = -1) const { return last_index_of(slice<char16_t>(text), from); }
  int last_index_of(const wstring& text, int from = -1) const { return last_index_of(text.as_slice(), from); }
  bool starts_with(slice<char16_t> text) const;
  bool ends_with(slice<char16_t> text) const;

  wstring substr(int start, int n = -1) const;
  wstring& insert(slice<char16_t> text, int pos);
  // Replaces the range (start, n), both clamped to the text.
  wstring& replace(slice<char16_t> text, int start, int n = -1);
  int replace_all(slice<char16_t> pattern, slice<char16_t> replacement);
  wstring& replace(char16_t from, char16_t to);
  wstring trim() const;
  // True when the whole text matches the wildcard pattern.
  bool like(const char16_t* pattern) const;
  // Simple Unicode case mapping of every unit, in place.
  wstring& to_lower();
  wstring& to_upper();

  // The system's printf engine into 2048 units: at most 2047 are kept.
  static wstring format(const char16_t* fmt, ...);
  // The same; the string becomes empty when nothing was produced.
  wstring& printf(const char16_t* fmt, ...);

 private:
  explicit wstring(wstring_block* b) : block_(b) {}
  static wstring concat(slice<char16_t> a, slice<char16_t> b);
  wstring_block* block_;
};

inline bool operator==(const char16_t* text, const wstring& s) { return s == text; }
inline bool operator!=(const char16_t* text, const wstring& s) { return !(s == text); }
wstring operator+(const char16_t* text, const wstring& s);

// Simple Unicode case mapping of a run of units, in place.
void to_lower(slice<char16_t> text);
void to_upper(slice<char16_t> text);

}  // namespace tool
