#pragma once
// The one way native code is entered from the VM (methods, properties, item
// and iteration hooks): std::bad_alloc and not_enough_memory_error thrown
// inside become the script's out-of-memory error.
#include <new>

#include "engine/function.h"
#include "engine/heap.h"
#include "engine/vm.h"

namespace nlv {

// The catch is left before the error is raised, so the failed allocation's
// exception is gone when the Error object is made. Inline, so that the
// entries run for every native call add no call of their own.
template <class Handler>
[[gnu::always_inline]] inline decltype(auto) guarded(VM& vm, Handler&& handler) {
  try {
    return handler();
  } catch (const std::bad_alloc&) {
  } catch (const not_enough_memory_error&) {
  }
  vm.throw_out_of_memory();
}

// A native method's handler run under the guard, inline for the calls that
// run one for every script call of a native (engine/call.cpp);
// run_native_handler (engine/function.h) is the same out of line.
inline value run_guarded_handler(VM& vm, const native_method* m, value self) {
  return guarded(vm, [&] {
    return m->user_data ? m->handler.with_data(vm, self, m->user_data) : m->handler.plain(vm);
  });
}

}  // namespace nlv
