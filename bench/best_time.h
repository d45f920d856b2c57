#pragma once
// The timing rule of the benchmarks that run against command-line tools:
// each side runs a few times and keeps its best wall time, so a busy
// machine skews both sides alike.
#include <algorithm>
#include <chrono>
#include <functional>

namespace qv_bench {

inline double best_seconds(const std::function<void()>& job, int repeats = 2) {
  double best = 1e30;
  for (int i = 0; i < repeats; ++i) {
    auto start = std::chrono::steady_clock::now();
    job();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace qv_bench
