// operator new for the development runner, counted by the allocation-failure
// test (core/alloc_fail.h); the sanitizer build keeps its own, which checks
// every delete against its new, except in the binaries made only for the
// test (QV_COUNT_NEW), where counting matters more.
#include <cstdlib>
#include <new>

#include "core/alloc_fail.h"

#if !QV_SANITIZE || QV_COUNT_NEW
void* operator new(std::size_t n) {
  if (tool::allocation_fails()) throw std::bad_alloc();
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
