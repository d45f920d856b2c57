#pragma once
// The number of file descriptors the test process holds open: a stream that
// a failing path forgets to close shows as one more after the call than before.
#include <filesystem>

namespace qv_runtime_test {

inline int open_descriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

}  // namespace qv_runtime_test
