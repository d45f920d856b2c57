#pragma once
// The one way native code is entered from the VM (methods, properties, item
// and iteration hooks): std::bad_alloc and not_enough_memory_error thrown
// inside become the script's out-of-memory error.
#include <new>

#include "engine/heap.h"
#include "engine/vm.h"

namespace nlv {

// The catch is left before the error is raised, so the failed allocation's
// exception is gone when the Error object is made.
template <class Handler>
decltype(auto) guarded(VM& vm, Handler&& handler) {
  try {
    return handler();
  } catch (const std::bad_alloc&) {
  } catch (const not_enough_memory_error&) {
  }
  vm.throw_out_of_memory();
}

}  // namespace nlv
