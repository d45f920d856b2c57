#include "core/alloc_fail.h"

#include <cstdio>
#include <cstdlib>

namespace tool {

long long allocation_countdown = 0;

namespace {
bool failed = false;
}

void arm_allocation_failure() {
  const char* n = std::getenv("QV_FAIL_ALLOC");
  arm_allocation_failure_at(n ? std::atoll(n) : 0);
}

void arm_allocation_failure_at(long long n) {
  allocation_countdown = n > 0 ? n : 0;
  failed = false;
}

void disarm_allocation_failure() { allocation_countdown = 0; }

bool allocation_failed() { return failed; }

bool count_allocation() {
  if (--allocation_countdown != 0) return false;
  failed = true;
  // Only the one failure: the error it raises and its clean-up run as usual.
  if (const char* mark = std::getenv("QV_FAIL_ALLOC_MARK"))
    if (std::FILE* f = std::fopen(mark, "w")) std::fclose(f);
  return true;
}

}  // namespace tool
