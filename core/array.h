#pragma once
// The growable sequence. One pointer wide: capacity and size sit in a header
// in front of the elements, so an array that never held anything is null.
// Growth that cannot be had is reported by the result, which must be used;
// the _or_throw forms, the constructors and copying raise std::bad_alloc
// instead (a native's entry turns it into the script's out-of-memory error).
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/alloc_fail.h"
#include "core/slice.h"

namespace tool {

template <typename T>
class array {
 public:
  array() = default;
  explicit array(int n) {
    if (!set_size(n)) throw std::bad_alloc();
  }
  explicit array(slice<T> s) { push_or_throw(s.start, s.length); }
  array(const array& o) { *this = o; }
  array(array&& o) noexcept : block_(o.block_) { o.block_ = nullptr; }
  ~array() { destroy(); }

  array& operator=(const array& o) {
    if (this == &o) return *this;
    truncate(0);
    push_or_throw(o.head(), o.size());
    return *this;
  }
  array& operator=(array&& o) noexcept {
    if (this != &o) {
      destroy();
      block_ = o.block_;
      o.block_ = nullptr;
    }
    return *this;
  }

  int size() const { return block_ ? block_->size : 0; }
  int capacity() const { return block_ ? block_->capacity : 0; }
  bool is_empty() const { return size() == 0; }
  int length() const { return size(); }

  T* head() { return items(); }
  const T* head() const { return items(); }
  T* begin() { return items(); }
  T* end() { return items() + size(); }
  const T* begin() const { return items(); }
  const T* end() const { return items() + size(); }

  // Unchecked: the caller keeps i in range.
  T& operator[](int i) { return items()[i]; }
  const T& operator[](int i) const { return items()[i]; }
  T& at(int i) { return items()[i]; }
  const T& at(int i) const { return items()[i]; }
  T& last() { return items()[size() - 1]; }
  const T& last() const { return items()[size() - 1]; }

  slice<T> as_slice() const { return slice<T>(items(), size()); }

  // Grows by half (at least to n, at first to max(n, 4)); shrinking keeps
  // the storage. Returns false, leaving the array as it was, when the
  // storage cannot be had.
  [[nodiscard]] bool set_size(int n) {
    if (n < 0) n = 0;
    int old = size();
    if (n == old) return true;
    if (n < old) {
      for (int i = n; i < old; ++i) items()[i].~T();
      header()->size = n;
      return true;
    }
    if (n > capacity() && !grow(n)) return false;
    for (int i = old; i < n; ++i) new (items() + i) T();
    header()->size = n;
    return true;
  }
  // Shrinks to n elements (never grows), keeping the storage.
  void truncate(int n) {
    if (n < 0) n = 0;
    int old = size();
    if (n >= old) return;
    for (int i = n; i < old; ++i) items()[i].~T();
    header()->size = n;
  }
  void clear() { truncate(0); }

  // Index of the new element, or -1 when the array could not grow.
  [[nodiscard]] int push(const T& v) {
    int n = size();
    if (n == INT_MAX) return -1;
    if (n < capacity()) {
      new (items() + n) T(v);
      header()->size = n + 1;
      return n;
    }
    T copy(v);  // v may live in this array's storage
    if (!set_size(n + 1)) return -1;
    items()[n] = std::move(copy);
    return n;
  }
  [[nodiscard]] bool push(const T* src, int n) {
    if (n <= 0) return true;
    int old = size();
    if (n > INT_MAX - old) return false;
    if (src >= begin() && src < end()) {  // appending from itself
      array copy;
      return copy.push(src, n) && push(copy.head(), n);
    }
    if (!set_size(old + n)) return false;
    copy_elements(items() + old, src, n);
    return true;
  }
  [[nodiscard]] bool push(slice<T> s) { return push(s.start, s.length); }
  void push_or_throw(const T& v) {
    if (push(v) < 0) throw std::bad_alloc();
  }
  void push_or_throw(const T* src, int n) {
    if (!push(src, n)) throw std::bad_alloc();
  }

  // The last element, or a new one when empty.
  T pop() {
    int n = size();
    if (n <= 0) return T();
    T v = std::move(items()[n - 1]);
    truncate(n - 1);
    return v;
  }
  // Pointer arrays leave out alone when empty; others store a new element.
  bool pop(T& out) {
    int n = size();
    if (n <= 0) {
      if constexpr (!std::is_pointer_v<T>) out = T();
      return false;
    }
    out = std::move(items()[n - 1]);
    truncate(n - 1);
    return true;
  }

  // Takes element i out; i is the caller's to keep in range.
  T remove(int i) {
    if (!block_) return T();
    int n = size();
    T v = std::move(items()[i]);
    for (int k = i; k < n - 1; ++k) items()[k] = std::move(items()[k + 1]);
    truncate(n - 1);
    return v;
  }
  int index_of(const T& v) const {
    for (int i = 0, n = size(); i < n; ++i)
      if (items()[i] == v) return i;
    return -1;
  }
  bool remove_item(const T& v) {
    int i = index_of(v);
    if (i < 0) return false;
    remove(i);
    return true;
  }

 private:
  struct block_header {
    int capacity;
    int size;
  };
  static constexpr size_t header_bytes = alignof(T) > sizeof(block_header) ? alignof(T) : sizeof(block_header);

  block_header* header() const { return block_; }
  T* items() const { return block_ ? reinterpret_cast<T*>(reinterpret_cast<char*>(block_) + header_bytes) : nullptr; }

  static void copy_elements(T* to, const T* from, int n) {
    if constexpr (std::is_trivially_copyable_v<T>)
      std::memcpy(static_cast<void*>(to), from, size_t(n) * sizeof(T));
    else
      for (int i = 0; i < n; ++i) to[i] = from[i];
  }

  bool grow(int n) {
    int cap = capacity();
    long long want = cap ? (long long)cap * 3 / 2 : (n > 4 ? n : 4);
    if (want < n) want = n;
    if (want > INT_MAX) want = INT_MAX;
    if (size_t(want) > (SIZE_MAX - header_bytes) / sizeof(T)) return false;
    char* raw = static_cast<char*>(counted_malloc(header_bytes + size_t(want) * sizeof(T)));
    if (!raw) return false;
    T* fresh = reinterpret_cast<T*>(raw + header_bytes);
    T* old_items = items();
    int old = size();
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (old > 0) std::memcpy(static_cast<void*>(fresh), old_items, size_t(old) * sizeof(T));
    } else {
      for (int i = 0; i < old; ++i) {
        new (fresh + i) T(std::move(old_items[i]));
        old_items[i].~T();
      }
    }
    std::free(block_);
    block_ = reinterpret_cast<block_header*>(raw);
    header()->capacity = int(want);
    header()->size = old;
    return true;
  }

  void destroy() {
    if (!block_) return;
    truncate(0);
    std::free(block_);
    block_ = nullptr;
  }

  block_header* block_ = nullptr;  // capacity and size, then the elements
};

}  // namespace tool
