// Installing tables of native entries and constants on classes and scopes.
#include "engine/registration.h"

#include "engine/function.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Tables may be static constants that already carry their record: only an
// entry that lacks it is written.
template <class Entry>
value stamped_value(const Entry* entry, const dispatch* record) {
  if (entry->record != record) const_cast<Entry*>(entry)->record = record;
  return native_entry_value(entry);
}

// Sets every entry through the class's set-property hook; the class rides on
// the stack so that it is kept and followed across collections.
template <class Entry>
void install_entries(VM& vm, value* cls, const Entry* table, const dispatch* record) {
  if (!table) return;
  vm.check_stack(1);
  vm.push(*cls);
  for (const Entry* e = table; e->name; ++e) {
    value entry = stamped_value(e, record);
    value name = symbol_value_of(e->name);
    value target = vm.stack_top();
    record_of(target)->set_property(vm, target, name, entry);
  }
  *cls = vm.pop();
}

}  // namespace

value native_method_value(const native_method* entry) {
  return stamped_value(entry, &native_function_dispatch);
}

value native_property_value(const native_property* entry) {
  return stamped_value(entry, &native_property_dispatch);
}

void add_native_methods(VM& vm, value* cls, const native_method* methods) {
  install_entries(vm, cls, methods, &native_function_dispatch);
}

void add_native_properties(VM& vm, value* cls, const native_property* properties) {
  install_entries(vm, cls, properties, &native_property_dispatch);
}

void add_constants(VM& vm, value* cls, const constant_entry* constants) {
  if (!constants) return;
  vm.check_stack(1);
  vm.push(*cls);
  for (const constant_entry* c = constants; c->name; ++c) {
    value name = symbol_value_of(c->name);
    value target = vm.stack_top();
    const dispatch* d = record_of(target);
    if (d->define_member) d->define_member(vm, target, name, c->v);
  }
  *cls = vm.pop();
}

value define_script_class(scope& s, const char* name, const native_method* methods,
                          const native_property* properties) {
  VM& vm = *s.vm;
  value sym = symbol_value_of(name);
  value cls = make_class(vm, undefined_value, sym);
  vm.check_stack(1);
  vm.push(cls);
  scope_set_variable(s, sym, cls, true);
  add_native_methods(vm, &vm.stack_top(), methods);
  add_native_properties(vm, &vm.stack_top(), properties);
  return vm.pop();
}

void define_global_function(scope& s, const native_method* entry) {
  scope_set_variable(s, symbol_value_of(entry->name), native_method_value(entry), true);
}

void define_global_functions(scope& s, const native_method* table) {
  for (const native_method* e = table; e && e->name; ++e) define_global_function(s, e);
}

}  // namespace nlv
