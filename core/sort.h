#pragma once
// In-place iterative quicksort (median of three, insertion sort below ten
// elements), ascending by less(a, b). Not stable. Script comparators may
// answer inconsistently: the scans are bounded, so the sort then yields
// some permutation of the elements and never reaches outside them.
#include <utility>

namespace tool {

namespace sort_detail {

template <typename T, typename Less>
void insertion(T* a, int lo, int hi, Less& less) {
  for (int i = lo + 1; i < hi; ++i)
    for (int k = i; k > lo && less(a[k], a[k - 1]); --k) std::swap(a[k], a[k - 1]);
}

// Moves the median of three to lo, with a[lo + 1] <= a[lo] <= a[hi - 1];
// returns j, the pivot's final place; the parts are [lo, j) and [i, hi).
template <typename T, typename Less>
int partition(T* a, int lo, int hi, int& i, Less& less) {
  using std::swap;
  swap(a[lo + (hi - lo) / 2], a[lo]);
  if (less(a[hi - 1], a[lo + 1])) swap(a[hi - 1], a[lo + 1]);
  if (less(a[lo], a[lo + 1])) swap(a[lo], a[lo + 1]);
  if (less(a[hi - 1], a[lo])) swap(a[hi - 1], a[lo]);
  const T& pivot = a[lo];
  i = lo + 1;
  int j = hi - 1;
  for (;;) {
    do ++i;
    while (i < hi - 1 && less(a[i], pivot));
    do --j;
    while (j > lo && less(pivot, a[j]));
    if (j < i) break;
    swap(a[i], a[j]);
  }
  swap(a[lo], a[j]);
  return j;
}

}  // namespace sort_detail

template <typename T, typename Less>
void sort(T* a, int n, Less less) {
  if (!a || n < 2) return;
  struct range {
    int lo, hi;
  };
  range stack[64];  // the larger part waits, so depth <= log2(n) < 32
  int depth = 0;
  int lo = 0, hi = n;
  for (;;) {
    if (hi - lo < 10) {
      sort_detail::insertion(a, lo, hi, less);
      if (depth == 0) return;
      --depth;
      lo = stack[depth].lo;
      hi = stack[depth].hi;
      continue;
    }
    int i;
    int j = sort_detail::partition(a, lo, hi, i, less);
    if (j - lo > hi - i) {
      stack[depth++] = {lo, j};
      lo = i;
    } else {
      stack[depth++] = {i, hi};
      hi = j;
    }
  }
}

}  // namespace tool
