// The table of set-up steps a new VM runs, and the engine's own entries.
#include "engine/builtin_classes.h"

#include "engine/native_class.h"
#include "engine/vm.h"

namespace nlv {

namespace {

vm_setup_routine setup_table[setup_step_count] = {};

// Returns a value only so that it can initialize the static in table(), which makes it run once.
bool table_has_defaults() {
  setup_table[setup_global_constants] = define_global_constants;
  setup_table[setup_object_and_class] = register_plain_object_and_class;
  setup_table[setup_type] = register_type_record;
  setup_table[setup_internal_types] = register_internal_types;
  setup_table[setup_system] = register_empty_system_class;
  return true;
}

// Defaults go in on the first call only, so an entry replaced later through vm_setup_entry is not
// overwritten.
vm_setup_routine* table() {
  static const bool ready = table_has_defaults();
  (void)ready;
  return setup_table;
}

bool needs_compiler(int step) {
  return step == setup_compiler || step == setup_compiler_functions;
}

}  // namespace

// The reference is writable: assigning to it changes the step for later runs. The step is not
// range-checked.
vm_setup_routine& vm_setup_entry(vm_setup_step step) { return table()[step]; }

// Null until something is assigned through the reference.
vm_setup_routine& vm_compiler_release_entry() {
  static vm_setup_routine release = nullptr;
  return release;
}

// Runs the steps in ascending order, `last` included; nothing runs when `first` is greater.
void run_vm_setup(VM& vm, vm_setup_step first, vm_setup_step last) {
  vm_setup_routine* steps = table();
  for (int i = first; i <= last; ++i) {
    // A step without a routine is null and is passed over.
    if (!steps[i]) continue;
    if (needs_compiler(i) && !(vm.flags & vm_allow_compiler)) continue;
    steps[i](vm);
  }
}

void register_empty_system_class(VM& vm) {
  vm.record(vm_record::system) = vm.make_runtime_record("System");
}

}  // namespace nlv
