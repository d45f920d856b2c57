// Heap allocation for objects whose maker writes every byte of them at
// once: the common case is a bump of the current space's free pointer,
// inline, without the zero fill.
#pragma once

#include <cstddef>

#include "engine/vm.h"

namespace nlv {

// The bump without the way that collects: the zero value when the space
// has no room, and so every native value of the caller stays valid whatever
// it answers. The stress build always answers the zero value, so that
// callers take their collecting way there.
inline value try_allocate_unfilled(VM& vm, size_t n) {
#if !QV_GC_STRESS
  space* s = vm.current_space;
  if (n < s->left()) [[likely]] {
    uint8_t* p = s->free;
    // A space's free end is never null: told so, callers drop their test of
    // the answer on this way.
    if (!p) __builtin_unreachable();
    s->free = p + n;
    return heap_value(p);
  }
#else
  (void)vm;
  (void)n;
#endif
  return value{};
}

// n bytes on the heap for an object the caller fills completely before it
// does anything else that may allocate, so the collector never sees the
// bytes unwritten. May collect (then the bytes come zeroed).
inline value allocate_unfilled(VM& vm, size_t n) {
  value made = try_allocate_unfilled(vm, n);
  if (value_is_set(made)) [[likely]]
    return made;
  return vm.allocate(n);
}

}  // namespace nlv
