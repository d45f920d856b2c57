// The stand-in registration helpers (see rt_register.h).
#include "runtime/rt_register.h"

#ifdef QV_RUNTIME_OWN_REGISTRATION
#include <cstring>

#include "engine/error.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/stream.h"
#include "engine/symbol.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The stack cell keeps the class reachable while symbols and properties are made, and each turn
// reads it afresh from there; the final pop hands the current value back through cls.
template <class Entry>
void install_entries(VM& vm, value* cls, const Entry* table, const dispatch* record) {
  vm.check_stack(1);
  vm.push(*cls);
  for (const Entry* e = table; e->name; ++e) {
    // The row must carry its record before native_entry_value turns it into a value. It is written
    // only when it differs, so installing the same table again just reads it; the first time the
    // table must be writable, whatever the const says.
    if (e->record != record) const_cast<Entry*>(e)->record = record;
    value target = vm.stack_top();
    record_of(target)->set_property(vm, target, symbol_value_of(e->name), native_entry_value(e));
  }
  *cls = vm.pop();
}

// A type object's data holds a pointer to the record it stands for; memcpy reads it without
// assuming how the bytes are aligned.
const dispatch* stands_for(value type) {
  const dispatch* d;
  std::memcpy(&d, cobject_data(object_at<cobject_object>(type)), sizeof d);
  return d;
}

value type_new_instance(VM& vm, value cls) {
  const dispatch* d = stands_for(cls);
  if (!d) vm.throw_error(error_cannot_instantiate);
  return d->new_instance(vm, cls);
}

// Stops at the first write the stream refuses and answers false. A record named Date prints as
// [type Date], a null one as [type ].
bool type_print(VM&, value v, stream& out, uint8_t) {
  const dispatch* d = stands_for(v);
  return out.put_str("[type ") && out.put_str(d ? d->name : "") && out.put(']');
}

}  // namespace

void add_native_methods(VM& vm, value* cls, const native_method* methods) {
  install_entries(vm, cls, methods, &native_function_dispatch);
}

void add_native_properties(VM& vm, value* cls, const native_property* properties) {
  install_entries(vm, cls, properties, &native_property_dispatch);
}

void add_constants(VM& vm, value* cls, const constant_entry* constants) {
  vm.check_stack(1);
  vm.push(*cls);
  for (const constant_entry* c = constants; c->name; ++c) {
    value target = vm.stack_top();
    const dispatch* d = record_of(target);
    // A class whose record has no define_member hook gets none of the constants, and no error is
    // raised.
    if (d->define_member) d->define_member(vm, target, symbol_value_of(c->name), c->v);
  }
  *cls = vm.pop();
}

value define_script_class(scope& s, const char* name, const native_method* methods,
                          const native_property* properties) {
  VM& vm = *s.vm;
  value sym = symbol_value_of(name);
  vm.check_stack(1);
  vm.push(make_class(vm, undefined_value, sym));
  // The variable is bound first; the methods and properties then go into the same class through
  // its stack cell, which both calls refresh.
  define_variable(vm, sym, vm.stack_top());
  add_native_methods(vm, &vm.stack_top(), methods);
  add_native_properties(vm, &vm.stack_top(), properties);
  return vm.pop();
}

void define_global_functions(scope& s, const native_method* table) {
  VM& vm = *s.vm;
  for (const native_method* e = table; e->name; ++e) {
    if (e->record != &native_function_dispatch)
      const_cast<native_method*>(e)->record = &native_function_dispatch;
    define_variable(vm, symbol_value_of(e->name), native_entry_value(e));
  }
}

value define_type_object(scope& s, const char* name, const dispatch* record) {
  VM& vm = *s.vm;
  value type = vm.make_native_object_with(vm.record(vm_record::type), const_cast<dispatch*>(record));
  vm.check_stack(1);
  vm.push(type);
  define_variable(vm, symbol_value_of(name), type);
  return vm.pop();
}

void register_type_record(VM& vm) {
  dispatch* record = vm.make_runtime_record("Type");
  record->data_size = sizeof(void*);
  record->new_instance = type_new_instance;
  record->print = type_print;
  record->get_property = object_get_property;
  record->set_property = object_set_property;
  record->define_member = object_define_member;
  // Must be stored before define_type_object runs, which makes its object from this very entry.
  // The resulting Type object stands for its own record.
  vm.record(vm_record::type) = record;
  value type = define_type_object(vm.root_scope(), "Type", record);
  record->class_value = type;
}

}  // namespace nlv
#endif
