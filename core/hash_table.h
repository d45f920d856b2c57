#pragma once
// A hash map whose values are numbered in insertion order: a value's index is
// its position. It is the dictionary under its own default bucket count.
#include "core/dictionary.h"

namespace tool {

template <class K, class V>
class hash_table : public dictionary<K, V> {
public:
  explicit hash_table(int buckets = 32) : dictionary<K, V>(buckets) {}
};

}  // namespace tool
