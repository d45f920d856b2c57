#pragma once
// tool::string: reference-counted 8-bit text with copy on write. The block
// keeps half its length again as spare room, so appending is amortised.
// Text that cannot be had (no memory, or longer than INT_MAX) raises
// std::bad_alloc and leaves the string as it was: a change never stops
// half-way, and a native's entry turns the exception into the script's
// out-of-memory error.
#include <atomic>

#include "core/slice.h"

namespace tool {

class wstring;

struct string_block {
  std::atomic<int32_t> refs;
  int32_t capacity;
  int32_t length;
  char* chars() { return reinterpret_cast<char*>(this + 1); }
};

class string {
 public:
  string() noexcept;
  string(const char* text);
  string(const char* text, int n);  // bounded copy: stops at a zero byte
  string(char c, int n);
  // Wide text converts to the ANSI code page (UTF-8 here).
  string(const char16_t* text);
  string(const char16_t* text, int n);
  string(const wstring& w);
  explicit string(slice<char> s);
  string(const string& o) noexcept;
  string(string&& o) noexcept;
  ~string() { release(); }

  string& operator=(const string& o) noexcept;
  string& operator=(string&& o) noexcept;
  string& operator=(const char* text);
  string& operator=(const wstring& w);
  // Units 0 to 255 become the byte of the same value; others become '?'.
  string& operator=(const char16_t* text);

  string& assign(const char* text, int n);
  void set_length(int n, bool keep = false);
  void clear() { set_length(0); }
  void release();
  void make_unique();
  char* buffer() {
    make_unique();
    return block_->chars();
  }

  const char* c_str() const { return block_->chars(); }
  operator const char*() const { return c_str(); }
  int length() const { return block_->length; }
  int capacity() const { return block_->capacity; }
  bool is_empty() const { return block_->length == 0; }
  slice<char> as_slice() const { return slice<char>(c_str(), length()); }
  const char* begin() const { return c_str(); }
  const char* end() const { return c_str() + length(); }

  string& operator+=(const char* text);
  string& operator+=(const string& o);
  string& operator+=(char c);
  string& append(const char* text, int n);
  string operator+(const string& o) const;

  bool operator==(const string& o) const;
  bool operator!=(const string& o) const { return !(*this == o); }
  bool operator==(const char* text) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool equals(const char* text, bool ignore_case = false) const;

  // Writable character i (negative counts from the end); unchecked.
  char& at(int i);
  char operator[](int i) const { return c_str()[i]; }
  string substr(int start, int n = -1) const;
  int index_of(char c, int from = 0) const;
  int index_of(const char* text, int from = 0) const;
  int last_index_of(char c, int from = -1) const;
  int last_index_of(const char* text, int from = -1) const;
  int replace(char from, char to);
  string& to_lower();
  string& to_upper();
  // True when the whole text matches the wildcard pattern.
  bool like(const char* pattern) const;

  // The C library's formatter (no locale is ever set), cut to 2048 bytes.
  static string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  // Block at hand, for the UTF converters and the wide string.
  string_block* block() const { return block_; }

 private:
  explicit string(string_block* b) : block_(b) {}
  bool owns(const char* p) const { return p >= c_str() && p <= c_str() + length(); }
  string_block* block_;
};

inline bool operator==(const char* text, const string& s) { return s == text; }
inline bool operator!=(const char* text, const string& s) { return !(s == text); }

}  // namespace tool
