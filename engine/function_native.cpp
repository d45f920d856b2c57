// Native methods and native properties: calling their handlers, the failure
// text a native leaves behind, and their records.
#include <new>

#include "core/char16.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/heap.h"
#include "engine/native_guard.h"
#include "engine/record.h"
#include "engine/stream.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Each put runs only if the one before it succeeded, so a failed write stops the output there and
// comes back as false.
bool native_method_print(VM&, value v, stream& out, uint8_t) {
  return out.put_str("[native-method ") && out.put_str(native_method_of(v)->name) && out.put(']');
}

bool native_property_print(VM&, value v, stream& out, uint8_t) {
  return out.put_str("[native-property ") && out.put_str(native_property_of(v)->name) &&
         out.put(']');
}

// Entries live outside the heap: the collector leaves their values alone.
constexpr dispatch entry_record(const char* name, const dispatch* self, print_hook print) {
  dispatch d = record_with_defaults(name, self, size_of_immediate, default_scan);
  d.copy = copy_unchanged;
  d.print = print;
  return d;
}

}  // namespace

value run_native_handler(VM& vm, const native_method* m, value self) { return run_guarded_handler(vm, m, self); }

void record_native_error(VM& vm, const char16_t* text) {
  // A null text is ignored and leaves the slot free for a later one.
  if (vm.native_error.is_empty() && text) vm.native_error = text;
}

void drop_native_error(VM& vm) { vm.native_error.clear(); }

void raise_native_error_if_any(VM& vm) {
  if (vm.native_error.is_empty()) return;
  // The text is moved into a local and the VM's slot emptied before the throw, so the same failure
  // cannot be raised again after a later native call.
  tool::wstring text = static_cast<tool::wstring&&>(vm.native_error);
  vm.native_error.clear();
  vm.throw_error(error_native_text, text);
}

value call_native_method(VM& vm, value method, value self) {
  value result = run_native_handler(vm, native_method_of(method), self);
  // With no text recorded this returns at once; otherwise the handler's result is dropped in
  // favour of the error.
  raise_native_error_if_any(vm);
  return result;
}

bool call_native_getter(VM& vm, value prop, value obj, value* out) {
  const native_property* p = native_property_of(prop);
  // Both union members are function pointers sharing storage, so testing plain also covers an
  // entry that was set through with_data.
  if (!p->getter.plain) return false;
  value result = guarded(vm, [&] {
    return p->user_data ? p->getter.with_data(vm, obj, p->user_data) : p->getter.plain(vm, obj);
  });
  // Raised before the store, so a getter that recorded a failure leaves *out unwritten.
  raise_native_error_if_any(vm);
  *out = result;
  return true;
}

bool call_native_setter(VM& vm, value prop, value obj, value v) {
  const native_property* p = native_property_of(prop);
  if (!p->setter.plain) return false;
  guarded(vm, [&] {
    if (p->user_data)
      p->setter.with_data(vm, obj, v, p->user_data);
    else
      p->setter.plain(vm, obj, v);
  });
  raise_native_error_if_any(vm);
  // True means only that a setter existed and ran; a failure it recorded has already been raised
  // above.
  return true;
}

constinit const dispatch native_function_dispatch = [] {
  dispatch d = entry_record("NativeFunction", &native_function_dispatch, native_method_print);
  // Property reads and writes on a native method go through the VM's function_class;
  // native_property_dispatch below keeps the default hooks instead.
  d.get_property = get_property_through_class<&vm_state::function_class>;
  d.set_property = set_property_through_class<&vm_state::function_class>;
  return d;
}();
constinit const dispatch native_property_dispatch =
    entry_record("native-property", &native_property_dispatch, native_property_print);

}  // namespace nlv
