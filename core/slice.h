/*
 * Searches and cuts runs of elements without copying: a slice is a pointer and a count, so the
 * storage it points at must outlive it. The searches give an index or -1, and the private before
 * and after turn that index into a sub-slice. There -1 becomes the empty slice, in which nothing
 * is found either, so cuts can be chained without checks in between.
 */
#pragma once
// A non-owning view of a run of elements: text, bytes or script values.
#include <type_traits>

#include "core/types.h"

namespace tool {

template <typename T>
struct slice {
  const T* start = nullptr;
  int length = 0;

  constexpr slice() = default;
  constexpr slice(const T* s, int n) : start(s), length(n) {}
  // A reversed pair, or two nulls, gives length 0 rather than a negative count.
  constexpr slice(const T* s, const T* e) : start(s), length(e > s ? int(e - s) : 0) {}
  // Zero-terminated text; null gives the empty slice.
  template <typename U, typename = std::enable_if_t<std::is_same_v<U, T> &&
                                                    (std::is_same_v<T, char> || std::is_same_v<T, char16_t>)>>
  constexpr slice(const U* text) : start(text), length(0) {
    if (text)
      while (text[length]) ++length;
  }

  const T* begin() const { return start; }
  const T* end() const { return start + length; }
  bool is_empty() const { return length <= 0; }
  int size() const { return length; }

  // Element i, or a zero element outside the slice.
  const T& at(int i) const {
    // The result is a reference, so the answer for a bad index needs storage that outlives the
    // call.
    static const T zero{};
    return i >= 0 && i < length ? start[i] : zero;
  }
  // Unchecked, unlike at: i must lie between 0 and length - 1.
  const T& operator[](int i) const { return start[i]; }

  int index_of(const T& c, int from = 0) const {
    for (int i = from < 0 ? 0 : from; i < length; ++i)
      if (start[i] == c) return i;
    return -1;
  }
  int last_index_of(const T& c) const {
    for (int i = length - 1; i >= 0; --i)
      if (start[i] == c) return i;
    return -1;
  }
  int index_of(slice p) const {
    // An empty pattern is never found, and a longer one is turned away before matches_at could
    // read past the end.
    if (p.length <= 0 || p.length > length) return -1;
    for (int i = 0; i <= length - p.length; ++i)
      if (matches_at(i, p)) return i;
    return -1;
  }
  int last_index_of(slice p) const {
    if (p.length <= 0 || p.length > length) return -1;
    for (int i = length - p.length; i >= 0; --i)
      if (matches_at(i, p)) return i;
    return -1;
  }

  // The part before or after the first (head, tail) or the last (r_head,
  // r_tail) occurrence of x; empty when x does not occur.
  slice head(const T& c) const { return before(index_of(c)); }
  slice tail(const T& c) const { return after(index_of(c), 1); }
  slice r_head(const T& c) const { return before(last_index_of(c)); }
  slice r_tail(const T& c) const { return after(last_index_of(c), 1); }
  slice head(slice x) const { return before(index_of(x)); }
  slice tail(slice x) const { return after(index_of(x), x.length); }
  slice r_head(slice x) const { return before(last_index_of(x)); }
  slice r_tail(slice x) const { return after(last_index_of(x), x.length); }

  bool operator==(slice o) const {
    if (length != o.length) return false;
    return matches_at(0, o);
  }

 private:
  // The caller ensures that i + p.length does not exceed length.
  bool matches_at(int i, slice p) const {
    for (int k = 0; k < p.length; ++k)
      if (!(start[i + k] == p.start[k])) return false;
    return true;
  }
  slice before(int i) const { return i < 0 ? slice() : slice(start, i); }
  // Cutting "a=b" after '=' has i = 1 and n = 1: start moves on by 2, and 3 - 1 - 1 leaves one
  // element, "b".
  slice after(int i, int n) const { return i < 0 ? slice() : slice(start + i + n, length - i - n); }
};

using chars = slice<char>;
using wchars = slice<char16_t>;
using bytes = slice<byte>;

}  // namespace tool
