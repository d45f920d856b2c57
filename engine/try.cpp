// Try nodes and try bodies.
#include "engine/try.h"

#include "engine/call.h"
#include "engine/error.h"

namespace nlv {

void try_scope::restore() {
  VM& m = *vm;
  m.global_scope_rec.ns = saved_root_namespace;
  m.current_ns = saved_current_namespace;
  m.sp = saved_sp;
  m.fp = saved_fp;
  m.environment = live_environment(saved_environment);
  m.current_code = saved_code;
  m.code_start = bytecode_start(saved_code);
  m.ip = m.code_start ? m.code_start + saved_ip_offset : nullptr;
  m.arg_pointer = saved_arg_pointer_;
  m.arg_count = saved_arg_count_;
}

bool run_try_body(VM& vm, uint32_t handler_offset) {
  // Past the bound the body's level never starts, so nothing keeps the
  // interpreter's cache for it.
  if (vm.native_depth >= max_native_depth) vm.run_cache_kept = false;
  native_level level(vm);
  try_scope node(vm);
  try {
    vm.body_entry = &node;
    bool native = vm.execute();
    if (!vm.body_threw) return native;
    // A script throw at this level: the thrown value is already in register 0.
    vm.body_threw = false;
  } catch (const error_event& e) {
    if (e.code == error_exit) {
      node.restore();
      throw;
    }
  }
  node.restore();
  vm.ip = vm.code_start + handler_offset;
  return false;
}

}  // namespace nlv
