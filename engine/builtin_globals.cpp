// The engine's own entries of the set-up table: the global constants, and
// Object and Class as plain classes until the runtime library installs the
// full classes with their methods.
#include "engine/builtin_classes.h"
#include "engine/resolve.h"
#include "engine/object.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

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

// Both are classes without a base, bound in the root scope; the VM's class
// slots are collector roots, so each class is safe across the next allocation.
void register_plain_object_and_class(VM& vm) {
  vm.object_class = make_class(vm, undefined_value, symbol_value_of("Object"));
  define_variable(vm, symbol_value_of("Object"), vm.object_class);
  vm.class_class = make_class(vm, undefined_value, symbol_value_of("Class"));
  define_variable(vm, symbol_value_of("Class"), vm.class_class);
}

}  // namespace nlv
