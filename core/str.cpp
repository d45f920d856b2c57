/*
 * Keeps 8-bit text in counted blocks that copies share until one of them is changed. Empty strings
 * point at one static block that is neither counted nor freed. assign and append resize through
 * set_length, which reuses a block that has no other holder and enough room, and otherwise makes a
 * new one. Edits in place go through buffer, which first splits off a private copy. A new block is
 * obtained before the old one is let go, so a failed allocation leaves the old text standing.
 */
#include "core/str.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/alloc_fail.h"
#include "core/codepage.h"
#include "core/glob.h"
#include "core/wstr.h"

namespace tool {
namespace {

// zero lies directly behind head, where chars() looks, so c_str() of an empty string is a
// terminated text.
struct empty_narrow_block {
  string_block head;
  char zero[4];
};
// Constant-initialised, so strings work inside any static constructor.
constinit empty_narrow_block empty_block{{0, 0, 0}, {0}};

string_block* empty() { return &empty_block.head; }

// A block for n characters with half as much again spare; std::bad_alloc
// when it cannot be had.
string_block* make_block(int n) {
  if (n <= 0) return empty();
  // Computed in 64 bits because n * 3 can overflow an int. For n = 10 the capacity is 15, with one
  // more byte for the terminator; near INT_MAX the spare room is given up.
  long long cap = (long long)n * 3 / 2;
  if (cap > INT_MAX - 64) cap = n;
  size_t bytes = sizeof(string_block) + size_t(cap) + 1;
  auto* b = static_cast<string_block*>(counted_malloc(bytes));
  if (!b) throw std::bad_alloc();
  // The memory is raw, so the atomic is constructed in place; its count of 1 belongs to the
  // caller. The characters stay unset except for the terminator.
  new (&b->refs) std::atomic<int32_t>(1);
  b->capacity = int32_t(cap);
  b->length = n;
  b->chars()[n] = 0;
  return b;
}

void drop(string_block* b) {
  if (b == empty()) return;
  // fetch_sub answers the count before the subtraction, so 1 means this was the last holder. The
  // acquire-release order makes the other holders' accesses finish before the block is freed.
  if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(b);
}

// Looks at no more than n bytes, so the text needs no terminator within them.
int bounded_length(const char* text, int n) {
  int k = 0;
  while (k < n && text[k]) ++k;
  return k;
}

int text_length(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  return n > size_t(INT_MAX) ? INT_MAX : int(n);
}

// Folds only A to Z; bytes above 127 must match exactly.
bool ascii_equal_ignore_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
    if (!x) return true;
  }
}

}  // namespace

string::string() noexcept : block_(empty()) {}

string::string(const char* text) : block_(empty()) { assign(text, text_length(text)); }

string::string(const char* text, int n) : block_(empty()) {
  if (n <= 0) return;
  set_length(n);
  if (block_->length != n) return;
  int k = text ? bounded_length(text, n) : 0;
  if (k > 0) std::memcpy(block_->chars(), text, size_t(k));
  // The length stays n even when the text ends sooner: "ab" with n = 5 gives two letters and three
  // zero bytes, and null gives n zero bytes.
  std::memset(block_->chars() + k, 0, size_t(n - k));
}

string::string(char c, int n) : block_(empty()) {
  set_length(n);
  if (length() > 0) std::memset(block_->chars(), c, size_t(length()));
}

// Copies by length alone, so zero bytes inside the slice are kept.
string::string(slice<char> s) : block_(empty()) { assign(s.start, s.length); }

string::string(const char16_t* text) : block_(empty()) { *this = ansi_from_wide(text, -1); }
string::string(const char16_t* text, int n) : block_(empty()) {
  if (n > 0) *this = ansi_from_wide(text, n);
}
string::string(const wstring& w) : block_(empty()) { *this = ansi_from_wide(w.c_str(), w.length()); }

string::string(const string& o) noexcept : block_(o.block_) {
  // Relaxed order is enough: o already holds a reference, so the block cannot go away meanwhile.
  if (block_ != empty()) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

string::string(string&& o) noexcept : block_(o.block_) { o.block_ = empty(); }

string& string::operator=(const string& o) noexcept {
  if (block_ == o.block_) return *this;
  string_block* b = o.block_;
  if (b != empty()) b->refs.fetch_add(1, std::memory_order_relaxed);
  drop(block_);
  block_ = b;
  return *this;
}

string& string::operator=(string&& o) noexcept {
  // Without this test a self-move would drop the block and then go on using it.
  if (this != &o) {
    drop(block_);
    block_ = o.block_;
    o.block_ = empty();
  }
  return *this;
}

string& string::operator=(const char* text) {
  if (!text) {
    // Null gives the block up, whereas assign with no text keeps an unshared block for reuse.
    release();
    return *this;
  }
  return assign(text, text_length(text));
}

string& string::operator=(const wstring& w) { return *this = ansi_from_wide(w.c_str(), w.length()); }

// Converts differently from the wide constructors: U+00E9 becomes one byte here but two UTF-8
// bytes there.
string& string::operator=(const char16_t* text) { return *this = latin1_from_wide(text, -1); }

string& string::assign(const char* text, int n) {
  if (n <= 0 || !text) {
    set_length(0);
    return *this;
  }
  if (owns(text)) {  // our own characters: keep them alive while copying
    // The second reference makes set_length see a shared block and take a new one, so text still
    // points at unchanged characters.
    string keep = *this;
    set_length(n);
    if (length() == n) std::memmove(block_->chars(), text, size_t(n));
    return *this;
  }
  set_length(n);
  if (length() == n) std::memcpy(block_->chars(), text, size_t(n));
  return *this;
}

// With keep, the characters up to the shorter of the two lengths survive; otherwise the caller
// must fill the text. Any characters added by growing are unset either way.
void string::set_length(int n, bool keep) {
  if (n < 0) n = 0;
  if (block_ == empty() && n == 0) return;
  bool shared = block_->refs.load(std::memory_order_acquire) > 1;
  // Shrinking keeps the capacity, and keep needs no work here because the characters do not move.
  if (!shared && block_ != empty() && n <= block_->capacity) {
    block_->length = n;
    block_->chars()[n] = 0;
    return;
  }
  string_block* b = make_block(n);
  if (keep) std::memcpy(b->chars(), c_str(), size_t(n < length() ? n : length()));
  drop(block_);
  block_ = b;
}

void string::release() {
  drop(block_);
  block_ = empty();
}

void string::make_unique() {
  // The static empty block has a count of 0 and so returns here too.
  if (block_->refs.load(std::memory_order_acquire) <= 1) return;
  int n = length();
  string_block* b = make_block(n);
  std::memcpy(b->chars(), c_str(), size_t(n));
  block_->refs.fetch_sub(1, std::memory_order_acq_rel);  // other holders keep it alive
  block_ = b;
}

string& string::append(const char* text, int n) {
  if (!text || n <= 0) return *this;
  int old = length();
  // Tested by subtraction, since old + n itself could overflow.
  if (n > INT_MAX - old) throw std::bad_alloc();
  string keep;
  if (owns(text)) keep = *this;  // the block may be replaced while copying
  set_length(old + n, true);
  if (length() == old + n) std::memmove(block_->chars() + old, text, size_t(n));
  return *this;
}

string& string::operator+=(const char* text) { return append(text, text_length(text)); }
string& string::operator+=(const string& o) {
  string hold = o;  // o may be this string
  return append(hold.c_str(), hold.length());
}
string& string::operator+=(char c) { return append(&c, 1); }

string string::operator+(const string& o) const {
  if (is_empty()) return o;
  if (o.is_empty()) return *this;
  string r;
  if (o.length() > INT_MAX - length()) throw std::bad_alloc();
  // Sized once for both parts, so the two copies need no regrowth.
  r.set_length(length() + o.length());
  if (r.length() == length() + o.length()) {
    std::memcpy(r.block_->chars(), c_str(), size_t(length()));
    std::memcpy(r.block_->chars() + length(), o.c_str(), size_t(o.length()));
  }
  return r;
}

bool string::operator==(const string& o) const {
  if (block_ == o.block_) return true;
  if (length() != o.length()) return false;
  // Compares by length, so zero bytes inside the text count; the comparisons with a plain char
  // pointer stop at the first one.
  return std::memcmp(c_str(), o.c_str(), size_t(length())) == 0;
}

bool string::operator==(const char* text) const { return text && std::strcmp(c_str(), text) == 0; }

bool string::equals(const char* text, bool ignore_case) const {
  if (!text) return false;
  return ignore_case ? ascii_equal_ignore_case(c_str(), text) : std::strcmp(c_str(), text) == 0;
}

char& string::at(int i) {
  if (i < 0) i += length();
  return buffer()[i];
}

// A negative start counts from the end: "hello" with start -3 and n = 2 gives "ll". An n that
// reaches past the end gives an empty string, not a shortened one.
string string::substr(int start, int n) const {
  int len = length();
  if (start < 0) start += len;
  if (n == -1) n = len - start;
  if (start < 0 || start >= len || n < 0 || n > len - start) return string();
  return string(slice<char>(c_str() + start, n));
}

int string::index_of(char c, int from) const {
  if (from < 0) from += length();
  if (from < 0 || from >= length() || !c) return -1;
  const char* p = static_cast<const char*>(std::memchr(c_str() + from, c, size_t(length() - from)));
  return p ? int(p - c_str()) : -1;
}

// An empty text is found at from itself, provided from lies inside the string. The search ends at
// the first zero byte.
int string::index_of(const char* text, int from) const {
  if (from < 0) from += length();
  if (from < 0 || from >= length() || !text) return -1;
  const char* p = std::strstr(c_str() + from, text);
  return p ? int(p - c_str()) : -1;
}

// Here any negative from means the last character; it is not an offset from the end as in
// index_of.
int string::last_index_of(char c, int from) const {
  if (from < 0) from = length() - 1;
  if (from >= length() || !c) return -1;
  for (int i = from; i >= 0; --i)
    if (c_str()[i] == c) return i;
  return -1;
}

int string::last_index_of(const char* text, int from) const {
  if (from < 0) from = length() - 1;
  if (from >= length() || !text) return -1;
  int n = text_length(text);
  if (n == 0) return 0;
  for (int i = from; i >= 0; --i)
    if (i + n <= length() && std::memcmp(c_str() + i, text, size_t(n)) == 0) return i;
  return -1;
}

// Returns the number of characters changed; the walk ends at the first zero byte, as in to_lower
// and to_upper.
int string::replace(char from, char to) {
  if (is_empty()) return 0;
  int count = 0;
  for (char* p = buffer(); *p; ++p)
    if (*p == from) *p = to, ++count;
  return count;
}

string& string::to_lower() {
  if (is_empty()) return *this;
  for (char* p = buffer(); *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p += 32;
  return *this;
}

string& string::to_upper() {
  if (is_empty()) return *this;
  for (char* p = buffer(); *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p -= 32;
  return *this;
}

bool string::like(const char* pattern) const { return match(*this, pattern); }

string string::format(const char* fmt, ...) {
  char buf[2049];
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  if (n <= 0) return string();
  // vsnprintf answers the length the full text would have had, so 3000 means that only 2048
  // characters are in buf. Errors, being negative, have already given an empty string.
  return string(slice<char>(buf, n < 2048 ? n : 2048));
}

}  // namespace tool
