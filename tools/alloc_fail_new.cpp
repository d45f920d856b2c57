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
// The non-throwing forms too: their blocks are freed by the deletes below,
// and a sanitizer's own would count them as another allocator's.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return tool::allocation_fails() ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
