// The engine's own entries of the set-up table: the global constants, and
// Object and Class with only their constructor until the runtime library
// installs the full classes with all their methods.
#include "engine/builtin_classes.h"
#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_args.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Objects, classes, namespaces and native objects; not functions.
bool is_object_kind(value v) {
  const dispatch* d = value_class_of(v);
  return d && (d->base == &object_dispatch || d->base == &cobject_dispatch);
}

// `new K()` of a class without its own constructor ends here: it takes no
// arguments and answers the new object.
value object_constructor(VM& vm) {
  native_args a(vm);
  a.require(0, 0);
  value self = a.self();
  if (!is_object_kind(self)) vm.throw_wrong_type(self);
  return self;
}

const native_method object_methods[] = {
    {&native_function_dispatch, "this", {.plain = object_constructor}, nullptr},
};

// Entries go in through the class's own set-property hook, as every later
// installer of built-in members does, so a second install replaces them.
void install_methods(VM& vm, value* cls) {
  for (const native_method& m : object_methods) {
    value name = symbol_value_of(m.name);
    record_of(*cls)->set_property(vm, *cls, name, native_entry_value(&m));
  }
}

}  // namespace

void define_global_constants(VM& vm) {
  const struct {
    const char* name;
    value v;
  } constants[] = {
      {"undefined", undefined_value}, {"nothing", nothing_value},
      {"true", true_value},           {"false", false_value},
  };
  for (const auto& c : constants) define_variable(vm, symbol_value_of(c.name), c.v);
}

// Both are classes without a base, bound in the root scope, with the same
// methods; the VM's class slots are collector roots, so each class is safe
// across the next allocation.
void register_plain_object_and_class(VM& vm) {
  vm.object_class = make_class(vm, undefined_value, symbol_value_of("Object"));
  define_variable(vm, symbol_value_of("Object"), vm.object_class);
  install_methods(vm, &vm.object_class);
  vm.class_class = make_class(vm, undefined_value, symbol_value_of("Class"));
  define_variable(vm, symbol_value_of("Class"), vm.class_class);
  install_methods(vm, &vm.class_class);
}

}  // namespace nlv
