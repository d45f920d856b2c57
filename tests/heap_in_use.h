#pragma once
// The heap a test process has in use, for tests that repeat a step and expect
// it to keep no memory: a build without the sanitizer's leak check sees a
// leak this way too.
#include <malloc.h>

#include <cstdint>

namespace qvtest {

inline int64_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return int64_t(m.uordblks + m.hblkhd);
}

}  // namespace qvtest
