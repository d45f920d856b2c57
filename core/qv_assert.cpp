// The failure path of QV_ASSERT.
#include "core/qv_assert.h"

#include <cstdio>
#include <cstdlib>

namespace tool {

void assertion_failed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tool
