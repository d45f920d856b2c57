/*
 * Adds entries to the chains and threads them anew over a larger bucket array as the index grows.
 */
#include "core/hash_index.h"

#include <bit>
#include <climits>

namespace tool {

namespace {

constexpr int min_buckets = 8;
constexpr int max_buckets = 1 << 30;

int starting_buckets(int requested) {
  if (requested <= min_buckets) return min_buckets;
  if (requested >= max_buckets) return max_buckets;
  return static_cast<int>(std::bit_ceil(static_cast<unsigned>(requested)));
}

}  // namespace

bool hash_index::rebuild(int buckets) {
  array<int> heads;
  if (!heads.set_size(buckets)) return false;
  // For 8 buckets this is 32 - 3 = 29, so bucket() keeps the top three bits, 0 to 7.
  int shift = 32 - std::countr_zero(static_cast<unsigned>(buckets));
  heads_ = std::move(heads);
  shift_ = shift;
  for (int i = 0, n = size(); i < n; ++i) {
    int b = bucket(links_[i].hash);
    // Going up through the entries leaves the newest at the head of each chain, the order that
    // find depends on.
    links_[i].next = heads_[b];
    heads_[b] = i + 1;
  }
  return true;
}

bool hash_index::add(uint h) {
  int n = size();
  if (n >= INT_MAX - 1) return false;
  if (heads_.is_empty()) {
    if (!rebuild(starting_buckets(first_buckets_))) return false;
  } else if (n >= heads_.size() && heads_.size() < max_buckets) {
    rebuild(heads_.size() * 2);  // when that fails, chains just grow longer
  }
  int b = bucket(h);
  // Pushed before the head changes, so a failed push leaves the chain as it was.
  if (links_.push(link{h, heads_[b]}) < 0) return false;
  heads_[b] = n + 1;
  return true;
}

}  // namespace tool
