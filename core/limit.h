#pragma once

namespace tool {

// v kept within [lo, hi]; lo wins when the bounds are crossed or equal.
template <typename T>
constexpr T limit(T v, T lo, T hi) {
  if (lo >= hi) return lo;
  if (v > hi) return hi;
  if (v >= lo) return v;
  return lo;
}

}  // namespace tool
