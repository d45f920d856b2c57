// The Error class: the constructor, toString and the read-only
// properties of Error objects, installed on the `Error` Type object. The
// Error record's hooks (print, scan, member access through this class) and
// the message table live with the engine's script errors.
#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/stream_string.h"
#include "engine/struct.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

enum error_field : int32_t { field_name, field_message, field_trace, field_code };

// One value, the message, kept as it is (no conversion).
value error_constructor(VM& vm) {
  native_args a(vm);
  a.require(1);
  bool constructing = a.result_cell() == a.self();
  value error = vm.make_error(0, a[0]);
  if (constructing) a.result_cell() = error;
  return error;
}

value error_to_string(VM& vm) {
  native_args a(vm);
  if (!is_error(a.self())) vm.throw_wrong_type_expected(a.self(), "Error");
  string_stream out(64);
  call_print_hook(vm, a.self(), out, 0);
  return out.to_string_value(vm);
}

value error_field_of(VM&, value obj, int32_t field) {
  return is_error(obj) ? structure_field(obj, field) : undefined_value;
}
value get_name(VM& vm, value obj) { return error_field_of(vm, obj, field_name); }
value get_message(VM& vm, value obj) { return error_field_of(vm, obj, field_message); }
value get_trace(VM& vm, value obj) { return error_field_of(vm, obj, field_trace); }

native_method error_methods[] = {
    kit::method("this", error_constructor),
    kit::method("toString", error_to_string),
    {nullptr, nullptr, {}, nullptr},
};

native_property error_properties[] = {
    kit::property("name", get_name),
    kit::property("message", get_message),
    kit::property("stackTrace", get_trace),
    {nullptr, nullptr, {}, {}, nullptr},
};

}  // namespace

void install_error_class(VM& vm) {
  vm.error_class = define_type_object(vm.root_scope(), "Error", &error_dispatch);
  add_native_methods(vm, &vm.error_class, error_methods);
  add_native_properties(vm, &vm.error_class, error_properties);
}

}  // namespace nlv
