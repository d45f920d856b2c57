#pragma once
// The chained index shared by the keyed containers: it maps 32-bit hashes to
// entry numbers 0, 1, 2, ... in insertion order, while the containers keep
// the entries themselves in arrays. The bucket array doubles whenever the
// entries outnumber the buckets and the hash is mixed before a bucket is
// chosen, so keys whose hashes differ only in high bits (aligned addresses)
// and large maps keep short chains. Entry numbers never change.
#include "core/array.h"
#include "core/types.h"

namespace tool {

class hash_index {
public:
  // The bucket count requested by the owner is the starting size.
  explicit hash_index(int buckets) : first_buckets_(buckets) {}

  int size() const { return links_.size(); }
  uint hash_of(int i) const { return links_[i].hash; }

  // The newest entry with hash h for which same(entry) holds, or -1.
  template <class Same>
  int find(uint h, Same same) const {
    if (heads_.is_empty()) return -1;
    for (int at = heads_[bucket(h)]; at != 0; at = links_[at - 1].next)
      if (links_[at - 1].hash == h && same(at - 1)) return at - 1;
    return -1;
  }

  // Records the next entry number under h; false when memory ran out, and
  // then nothing changed.
  bool add(uint h);

  void clear() {
    heads_.clear();
    links_.clear();
    shift_ = 0;
  }

private:
  int bucket(uint h) const { return static_cast<int>((h * 0x9E3779B9u) >> shift_); }
  bool rebuild(int buckets);

  struct link {
    uint hash;
    int next;  // 1 + the next entry of the chain, 0 for none
  };

  int first_buckets_;
  int shift_ = 0;
  array<int> heads_;  // per bucket: 1 + the first entry of its chain, 0 for none
  array<link> links_;  // per entry
};

}  // namespace tool
