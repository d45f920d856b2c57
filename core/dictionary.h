#pragma once
// A hash map that keeps its entries in insertion order, so that an entry's
// index is its position and a stable small number. Entries are only removed
// all at once, by clear.
#include <new>

#include "core/array.h"
#include "core/hash.h"
#include "core/hash_index.h"

namespace tool {

template <class K, class V>
class dictionary {
public:
  struct entry {
    K key{};
    V value{};
  };

  explicit dictionary(int buckets = 36) : index_(buckets), buckets_(buckets) {}
  dictionary(const dictionary& other) : index_(other.buckets_), buckets_(other.buckets_) { append_all(other); }
  dictionary& operator=(const dictionary& other) {
    if (this != &other) {
      clear();
      append_all(other);
    }
    return *this;
  }
  virtual ~dictionary() = default;

  int size() const { return entries_.size(); }

  // Index of the key's entry; when absent -1, or with create a new entry
  // at the end (-1 when memory ran out).
  int get_index(const K& key, bool create = false) {
    uint h = key_hash(key);
    int i = index_of(key, h);
    return i >= 0 || !create ? i : append(h, key);
  }

  // The key's value, created (as 0 or empty) when absent.
  V& operator[](const K& key) {
    int i = get_index(key, true);
    if (i < 0) throw std::bad_alloc();
    return entries_[i].value;
  }

  bool find(const K& key, V& out) const {
    int i = index_of(key, key_hash(key));
    if (i < 0) return false;
    out = entries_[i].value;
    return true;
  }
  bool exists(const K& key) const { return index_of(key, key_hash(key)) >= 0; }

  // By index, in insertion order; the index is the caller's to keep in range.
  entry& at(int i) { return entries_[i]; }
  const entry& at(int i) const { return entries_[i]; }
  const K& key(int i) const { return entries_[i].key; }
  V& value(int i) { return entries_[i].value; }
  const V& value(int i) const { return entries_[i].value; }

  void clear() {
    index_.clear();
    entries_.clear();
  }

private:
  int index_of(const K& key, uint h) const {
    return index_.find(h, [&](int i) { return entries_[i].key == key; });
  }

  int append(uint h, const K& key) {
    int i = entries_.size();
    if (!entries_.set_size(i + 1)) return -1;
    if (!index_.add(h)) {
      entries_.truncate(i);
      return -1;
    }
    entries_[i].key = key;
    return i;
  }

  void append_all(const dictionary& other) {
    for (int i = 0; i < other.size(); ++i) {
      int at = append(other.index_.hash_of(i), other.entries_[i].key);
      if (at < 0) throw std::bad_alloc();
      entries_[at].value = other.entries_[i].value;
    }
  }

  hash_index index_;
  array<entry> entries_;
  int buckets_;
};

}  // namespace tool
