// The Symbol class: `toString` on the `Symbol` Type object.
#include "engine/binding_kit.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

// Gives script code the name of a Symbol as a String through one native method, which raises a
// type error for any other receiver; the set-up step below ties that method to the type object.
value symbol_to_string(VM& vm) {
  rt::native_args a(vm);
  value self = a.self();
  if (!is_symbol(self)) vm.throw_wrong_type_expected(self, "Symbol");
  return make_string_from_utf8(vm, symbol_name_chars(self), symbol_name_length(self));
}

native_method symbol_methods[] = {
    kit::method("toString", symbol_to_string),
    {nullptr, nullptr, {}, nullptr},
};

}  // namespace

// The type object must be stored in vm.symbol_class first, because the methods are added through
// that slot.
void install_symbol_class(VM& vm) {
  vm.symbol_class = define_type_object(vm.root_scope(), "Symbol", &symbol_dispatch);
  add_native_methods(vm, &vm.symbol_class, symbol_methods);
}

}  // namespace nlv
