// The native API's slots that run script code. None lets a script error
// escape into native code: the error goes to the script's "onError" or to
// the VM's standard error, and the slot answers false.
#include "engine/error.h"
#include "engine/loader_services.h"
#include "engine/native_api_slots.h"
#include "engine/stream_native.h"
#include "engine/vm.h"

namespace nolvek {

namespace {

constexpr nlv::value v_of(value_t v) { return nlv::value{v}; }

// The error value is taken from register 0, not from the caught exception, and is stored in the
// caller's result before the handler is called. Standard error gets the text only when
// call_error_handler answers false and the VM has an error stream.
void report(nlv::VM& vm, value_t* result) {
  nlv::value error = vm.registers[0];
  if (result) *result = error.bits;
  if (nlv::loader_service_table().call_error_handler(vm.global_scope(), error)) return;
  if (vm.error) nlv::put_value(vm, error, *vm.error);
}

// Runs `body` with ns (unless zero) as the current namespace.
template <class Body>
bool run_reported(nlv::VM& vm, value_t ns, value_t* result, Body body) {
  try {
    nlv::value r;
    if (ns) {
      // The guard is gone before the catch block runs, so report looks for the handler without ns
      // in force.
      nlv::namespace_guard guard(vm, v_of(ns));
      r = body();
    } else {
      r = body();
    }
    if (result) *result = r.bits;
    return true;
  } catch (const nlv::error_event&) {
    report(vm, result);
    return false;
  }
}

}  // namespace

bool eval_stream(nolvek_vm* vm, value_t ns, nolvek_stream* in, bool template_mode,
                 value_t* result) {
  nlv::xstream source(in, false);
  // Only template mode hands the loader an output stream; otherwise it gets null.
  nlv::stream* out = template_mode ? vm->output : nullptr;
  return run_reported(*vm, ns, result, [&] {
    return nlv::loader_service_table().load_stream(vm->global_scope(), source, out);
  });
}

bool eval_string(nolvek_vm* vm, value_t ns, const char16_t* text, uint32_t length,
                 value_t* result) {
  // A null text counts as empty whatever length says, so the u"" passed below is never read past
  // its end.
  if (!text) length = 0;
  if (length > uint32_t(INT32_MAX)) return false;
  return run_reported(*vm, ns, result, [&] {
    // Read inside the body, so that it is taken after run_reported has put ns in place.
    nlv::value self = vm->global_scope().ns;
    return nlv::loader_service_table().eval_text(vm->global_scope(), self, text ? text : u"",
                                                 int32_t(length));
  });
}

// The checks refuse a bad call before any script runs, and result is then left untouched. A zero
// self becomes null as the receiver.
bool call(nolvek_vm* vm, value_t self, value_t fn, const value_t* argv, uint32_t argc,
          value_t* result) {
  if (!nlv::is_function(v_of(fn))) return false;
  if (argc > 0 && !argv) return false;
  if (argc > uint32_t(INT32_MAX)) return false;
  nlv::value receiver = self ? v_of(self) : nlv::null_value;
  return run_reported(*vm, 0, result, [&] {
    // The cast needs nlv::value to have the size of the published value type, which
    // native_api_objects.cpp asserts.
    return vm->call_with_argv(receiver, v_of(fn), int(argc), reinterpret_cast<const nlv::value*>(argv));
  });
}

bool load_compiled(nolvek_vm* vm, const char16_t* path) {
  if (!path) return false;
  try {
    if (nlv::loader_service_table().load_compiled_file(vm->root_scope(), path)) return true;
    // A load that answers false without throwing is printed straight from register 0; only a
    // thrown error goes through report and so reaches the script's handler.
    if (vm->error) nlv::put_value(*vm, vm->registers[0], *vm->error);
    return false;
  } catch (const nlv::error_event&) {
    report(*vm, nullptr);
    return false;
  }
}

}  // namespace nolvek
