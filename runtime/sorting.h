// The quicksort of the runtime library (the core library's median-of-three
// quicksort, not stable), over cell indexes: the order answers less(i, j)
// and performs swap(i, j), so a comparator that calls scripts reads the
// cells afresh at every step. Both scans are bounded by the run, so an order
// that is not consistent (a comparator that always answers -1) never reaches
// outside lo..hi; it only leaves the run unsorted.
#pragma once

#include <cstdint>

namespace nlv::rt {

template <class Order>
void insertion_sort(const Order& o, int32_t lo, int32_t hi) {
  for (int32_t i = lo + 1; i <= hi; ++i)
    for (int32_t j = i; j > lo && o.less(j, j - 1); --j) o.swap(j, j - 1);
}

template <class Order>
void quicksort(const Order& o, int32_t lo, int32_t hi) {
  while (hi - lo > 12) {
    int32_t mid = lo + (hi - lo) / 2;
    if (o.less(mid, lo)) o.swap(mid, lo);
    if (o.less(hi, lo)) o.swap(hi, lo);
    if (o.less(hi, mid)) o.swap(hi, mid);
    o.swap(mid, lo);  // the pivot rests at lo while the run is split
    int32_t i = lo, j = hi + 1;
    for (;;) {
      do ++i; while (i < hi && o.less(i, lo));
      do --j; while (j > lo && o.less(lo, j));
      if (i >= j) break;
      o.swap(i, j);
    }
    o.swap(lo, j);
    // The smaller side recursively, the larger one in this loop: the native
    // stack stays O(log n) deep.
    if (j - lo < hi - j) {
      quicksort(o, lo, j - 1);
      lo = j + 1;
    } else {
      quicksort(o, j + 1, hi);
      hi = j - 1;
    }
  }
  if (hi > lo) insertion_sort(o, lo, hi);
}

}  // namespace nlv::rt
