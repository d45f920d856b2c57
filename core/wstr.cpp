/*
 * Text lives in a counted block that copies share, and a string is one pointer to such a block.
 * Each operation that changes the length builds a fresh block with make_block, fills it, and only
 * then gives up the old one through drop, so an allocation failure leaves the string unchanged and
 * the source may lie inside the string itself. In-place edits go through buffer() or check the
 * count first, since other holders would see the change. Empty strings point at one static block
 * that is recognised by address and is never counted, written or freed.
 */
#include "core/wstr.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/alloc_fail.h"
#include "core/array.h"
#include "core/char16.h"
#include "core/glob.h"
#include "core/printf.h"
#include "core/trim.h"
#include "core/unicase.h"
#include "core/utf8.h"

namespace tool {
namespace {

// chars() points just past the head, so zero[0] serves as the terminator of the empty text. Its
// count stays 0, which the "<= 1" tests below accept as unshared.
struct empty_wide_block {
  wstring_block head;
  char16_t zero[4];
};
// Constant-initialised, so strings work inside any static constructor.
constinit empty_wide_block empty_block{{0, 0}, {0}};

wstring_block* empty() { return &empty_block.head; }

// A block of exactly n units, terminator set, count 1; std::bad_alloc when
// it cannot be had.
wstring_block* make_block(int n) {
  // The shared empty block comes back here, so a caller may write only the n units it asked for,
  // none in this case.
  if (n <= 0) return empty();
  if (size_t(n) > (SIZE_MAX - sizeof(wstring_block)) / 2 - 1) throw std::bad_alloc();
  auto* b = static_cast<wstring_block*>(counted_malloc(sizeof(wstring_block) + (size_t(n) + 1) * 2));
  if (!b) throw std::bad_alloc();
  // The memory is raw, so the atomic has to be constructed in place before anyone counts on it.
  new (&b->refs) std::atomic<int32_t>(1);
  b->length = n;
  b->chars()[n] = 0;
  return b;
}

void drop(wstring_block* b) {
  if (b == empty()) return;
  // fetch_sub answers the count before the subtraction, so 1 means this was the last holder.
  // Acquire-release ordering lets that holder free the block after the other threads' last use of
  // it.
  if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(b);
}

void copy_units(char16_t* to, const char16_t* from, int n) {
  if (n > 0) std::memcpy(to, from, size_t(n) * 2);
}

bool same_units(const char16_t* a, const char16_t* b, int n) { return n <= 0 || std::memcmp(a, b, size_t(n) * 2) == 0; }

}  // namespace

wstring::wstring() noexcept : block_(empty()) {}

wstring::wstring(const char16_t* text) : wstring(text, str_length(text)) {}

wstring::wstring(const char16_t* text, int n) : block_(empty()) {
  if (!text || n <= 0) return;
  wstring_block* b = make_block(n);
  copy_units(b->chars(), text, n);
  block_ = b;
}

wstring::wstring(const string& s) : wstring(s.c_str(), s.length()) {}

// Stops at a zero byte even when max is larger.
wstring::wstring(const char* text, int max) : block_(empty()) {
  if (!text) return;
  int n = 0;
  if (max <= 0)
    n = int(std::strlen(text) > size_t(INT_MAX) ? INT_MAX : std::strlen(text));
  else
    while (n < max && text[n]) ++n;
  char16_t* p = alloc(n);
  // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes U+00E9, where a
  // signed char would extend to 0xFFE9.
  for (int i = 0; i < length(); ++i) p[i] = char16_t(static_cast<unsigned char>(text[i]));
}

wstring::wstring(const wstring& o) noexcept : block_(o.block_) {
  // Relaxed is enough for taking a reference, because o already keeps the block alive.
  if (block_ != empty()) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

wstring::wstring(wstring&& o) noexcept : block_(o.block_) { o.block_ = empty(); }

wstring wstring::from_utf8(const char* bytes, int n) { return utf8_to_wstring(bytes, n); }

string wstring::utf8() const { return utf8_string(c_str(), length()); }

wstring& wstring::operator=(const wstring& o) noexcept {
  // Two strings that share a block need no recount, and self-assignment ends here too.
  if (block_ == o.block_) return *this;
  wstring_block* b = o.block_;
  if (b != empty()) b->refs.fetch_add(1, std::memory_order_relaxed);
  drop(block_);
  block_ = b;
  return *this;
}

wstring& wstring::operator=(wstring&& o) noexcept {
  if (this != &o) {
    drop(block_);
    block_ = o.block_;
    o.block_ = empty();
  }
  return *this;
}

// The temporary is complete before the old block goes, so text may point into this string.
wstring& wstring::operator=(const char16_t* text) { return *this = wstring(text); }

wstring& wstring::operator=(char16_t c) {
  char16_t* p = alloc(1);
  if (length() == 1) p[0] = c;
  return *this;
}

// The units of a new block are uninitialised apart from the terminator; the old text is not
// carried over.
char16_t* wstring::alloc(int n) {
  if (n == length() && block_->refs.load(std::memory_order_acquire) <= 1) return block_->chars();
  wstring_block* b = make_block(n);
  drop(block_);
  block_ = b;
  return block_->chars();
}

void wstring::release() {
  drop(block_);
  block_ = empty();
}

// Afterwards writes reach this string alone. An empty string keeps the static block, so buffer()
// then offers no unit to write.
void wstring::make_unique() {
  if (block_->refs.load(std::memory_order_acquire) <= 1) return;
  wstring_block* b = make_block(length());
  copy_units(b->chars(), c_str(), length());
  block_->refs.fetch_sub(1, std::memory_order_acq_rel);  // other holders keep it alive
  block_ = b;
}

wstring wstring::concat(slice<char16_t> a, slice<char16_t> b) {
  // Compared by subtraction because the sum of the two lengths could overflow int before the test.
  if (b.length > INT_MAX - a.length) throw std::bad_alloc();
  wstring_block* blk = make_block(a.length + b.length);
  copy_units(blk->chars(), a.start, a.length);
  copy_units(blk->chars() + a.length, b.start, b.length);
  return wstring(blk);
}

wstring& wstring::operator+=(const wstring& o) { return *this = *this + o; }
wstring& wstring::operator+=(const char16_t* text) { return *this = *this + text; }
wstring& wstring::operator+=(char16_t c) { return *this = *this + c; }

// With one side empty the result shares the other side's block and copies nothing.
wstring wstring::operator+(const wstring& o) const {
  if (o.is_empty()) return *this;
  if (is_empty()) return o;
  return concat(as_slice(), o.as_slice());
}
wstring wstring::operator+(const char16_t* text) const {
  if (!text || !*text) return *this;
  return concat(as_slice(), slice<char16_t>(text));
}
wstring wstring::operator+(char16_t c) const { return concat(as_slice(), slice<char16_t>(&c, 1)); }

wstring operator+(const char16_t* text, const wstring& s) {
  if (!text || !*text) return s;
  if (s.is_empty()) return wstring(text);
  return wstring(text) + s;
}

bool wstring::operator==(const wstring& o) const {
  if (block_ == o.block_) return true;
  return length() == o.length() && same_units(c_str(), o.c_str(), length());
}

// Null equals no string, not even an empty one.
bool wstring::operator==(const char16_t* text) const { return text && str_compare(c_str(), text) == 0; }

// Orders by unit value, with a prefix before the longer text. A surrogate pair therefore sorts
// before U+E000 to U+FFFF, although its code point is higher.
bool wstring::operator<(const wstring& o) const {
  int n = length() < o.length() ? length() : o.length();
  for (int i = 0; i < n; ++i)
    if (c_str()[i] != o.c_str()[i]) return c_str()[i] < o.c_str()[i];
  return length() < o.length();
}

int wstring::index_of(char16_t c, int from) const {
  // A negative from counts back from the end: with length 5, -2 starts at index 3.
  if (from < 0) from += length();
  if (from < 0 || from >= length() || !c) return -1;
  return as_slice().index_of(c, from);
}

int wstring::index_of(slice<char16_t> text, int from) const {
  if (from < 0) from += length();
  if (from < 0 || from >= length()) return -1;
  if (text.length <= 0) return from;
  int i = slice<char16_t>(c_str() + from, length() - from).index_of(text);
  return i < 0 ? -1 : i + from;
}

int wstring::last_index_of(char16_t c, int from) const {
  // Unlike in index_of, any negative from means the last unit.
  if (from < 0) from = length() - 1;
  if (from >= length() || !c) return -1;
  return slice<char16_t>(c_str(), from + 1).last_index_of(c);
}

int wstring::last_index_of(slice<char16_t> text, int from) const {
  if (from < 0) from = length() - 1;
  if (from >= length()) return -1;
  if (text.length <= 0) return 0;
  // from limits where a match may start, not where it ends. Looking for "abc" in "abcabc", from 3
  // gives reach 6 and finds index 3; from 2 gives reach 5 and finds index 0.
  int reach = from + text.length;  // the text may run past from
  if (reach > length()) reach = length();
  return slice<char16_t>(c_str(), reach).last_index_of(text);
}

bool wstring::starts_with(slice<char16_t> text) const {
  // An empty text counts as no prefix, and ends_with treats it the same way.
  if (text.length <= 0 || text.length > length()) return false;
  return same_units(c_str(), text.start, text.length);
}

bool wstring::ends_with(slice<char16_t> text) const {
  if (text.length <= 0 || text.length > length()) return false;
  return same_units(c_str() + length() - text.length, text.start, text.length);
}

// A range that does not fit gives an empty string and is not clamped: on "hello", (-3, 2) gives
// "ll" but (1, 9) gives nothing.
wstring wstring::substr(int start, int n) const {
  int len = length();
  if (start < 0) start += len;
  if (n == -1) n = len - start;
  if (start < 0 || start >= len || n < 0 || n > len - start) return wstring();
  return wstring(c_str() + start, n);
}

wstring& wstring::insert(slice<char16_t> text, int pos) {
  if (text.length <= 0) return *this;
  if (pos < 0) pos += length();
  if (pos < 0) pos = 0;
  if (pos > length()) pos = length();
  return replace(text, pos, 0);
}

wstring& wstring::replace(slice<char16_t> text, int start, int n) {
  int len = length();
  if (start < 0) start += len;
  if (start < 0) start = 0;
  if (start > len) start = len;
  if (n < 0 || n > len - start) n = len - start;
  if (text.length < 0) text.length = 0;
  // Equal lengths can overwrite in place: "hello" with "ipp" at (1, 3) becomes "hippo". The count
  // must be exactly 1, which also keeps the static empty block (count 0) out; memmove allows text
  // to overlap the target.
  if (text.length == n && block_->refs.load(std::memory_order_acquire) == 1) {
    if (n > 0) std::memmove(block_->chars() + start, text.start, size_t(n) * 2);
    return *this;
  }
  if (text.length > INT_MAX - (len - n)) throw std::bad_alloc();
  wstring_block* b = make_block(len - n + text.length);
  char16_t* p = b->chars();
  copy_units(p, c_str(), start);
  copy_units(p + start, text.start, text.length);  // text may be our own: the old block is still here
  copy_units(p + start + text.length, c_str() + start + n, len - start - n);
  drop(block_);
  block_ = b;
  return *this;
}

// Searching resumes behind each match, so inserted text is never searched again: "aa" to "b" turns
// "aaa" into "ba" and answers 1. The result is gathered apart because pattern and replacement may
// point into this string. Without a match the block stays as it is, still shared if it was.
int wstring::replace_all(slice<char16_t> pattern, slice<char16_t> replacement) {
  if (pattern.length <= 0) return 0;
  array<char16_t> out;
  int count = 0, done = 0;
  slice<char16_t> all = as_slice();
  // i is relative to done, the first unit not yet copied to out.
  for (int i; (i = slice<char16_t>(all.start + done, all.length - done).index_of(pattern)) >= 0;) {
    out.push_or_throw(all.start + done, i);
    out.push_or_throw(replacement.start, replacement.length);
    done += i + pattern.length;
    ++count;
  }
  if (!count) return 0;
  out.push_or_throw(all.start + done, all.length - done);
  *this = wstring(out.head(), out.size());
  return count;
}

wstring& wstring::replace(char16_t from, char16_t to) {
  if (is_empty()) return *this;
  char16_t* p = buffer();
  for (int i = 0, n = length(); i < n; ++i)
    if (p[i] == from) p[i] = to;
  return *this;
}

wstring wstring::trim() const {
  // Qualified because the member trim hides the free function; the case mappers below do the same.
  slice<char16_t> t = tool::trim(as_slice());
  if (t.length == length()) return *this;
  return wstring(t);
}

bool wstring::like(const char16_t* pattern) const { return match(*this, pattern); }

wstring& wstring::to_lower() {
  if (!is_empty()) tool::to_lower(slice<char16_t>(buffer(), length()));
  return *this;
}

wstring& wstring::to_upper() {
  if (!is_empty()) tool::to_upper(slice<char16_t>(buffer(), length()));
  return *this;
}

void to_lower(slice<char16_t> text) {
  // The slice only offers const units, so the caller must pass memory it may write and shares with
  // nobody.
  char16_t* p = const_cast<char16_t*>(text.start);
  for (int i = 0; i < text.length; ++i) p[i] = to_lower(p[i]);
}

void to_upper(slice<char16_t> text) {
  char16_t* p = const_cast<char16_t*>(text.start);
  for (int i = 0; i < text.length; ++i) p[i] = to_upper(p[i]);
}

wstring wstring::format(const char16_t* fmt, ...) {
  char16_t buf[2048];
  va_list args;
  va_start(args, fmt);
  tool::vswprintf(buf, 2048, fmt, args);
  va_end(args);
  return wstring(buf);
}

wstring& wstring::printf(const char16_t* fmt, ...) {
  char16_t buf[2048];
  va_list args;
  va_start(args, fmt);
  int n = tool::vswprintf(buf, 2048, fmt, args);
  va_end(args);
  // The output was formatted into buf first, so the arguments may point into this string's old
  // text.
  if (n <= 0) return *this = wstring();
  return *this = wstring(buf);
}

}  // namespace tool
