#pragma once
// A set of values that hands out a stable index per value, in insertion
// order, guarded by its own lock so that several threads may share it.
#include "core/array.h"
#include "core/hash.h"
#include "core/hash_index.h"
#include "core/lock.h"

namespace tool {

template <class T>
struct pool_traits {
  static uint hash(const T& value) { return key_hash(value); }
  static bool equal(const T& a, const T& b) { return a == b; }
};

template <class T, class Traits = pool_traits<T>>
class pool {
public:
  explicit pool(int buckets = 36) : index_(buckets) {}
  pool(const pool&) = delete;
  pool& operator=(const pool&) = delete;
  virtual ~pool() { clear(); }

  bool contains(const T& value) {
    auto_lock guard(lock_);
    return get_index(value, false) >= 0;
  }

  // The value's index, added when absent (-1 when memory ran out).
  int intern(const T& value) {
    auto_lock guard(lock_);
    return get_index(value, true);
  }

  int size() {
    auto_lock guard(lock_);
    return values_.size();
  }

  void clear() {
    auto_lock guard(lock_);
    index_.clear();
    values_.clear();
  }

  // The lookup itself; callers hold the lock.
  int get_index(const T& value, bool create) {
    uint h = Traits::hash(value);
    int i = index_.find(h, [&](int k) { return Traits::equal(values_[k], value); });
    if (i >= 0 || !create) return i;
    i = values_.push(value);
    if (i < 0) return -1;
    if (!index_.add(h)) {
      values_.truncate(i);
      return -1;
    }
    return i;
  }

private:
  mutex lock_;
  hash_index index_;
  array<T> values_;
};

}  // namespace tool
