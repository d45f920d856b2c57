// Native classes: objects whose instance data only native code sees, the
// run-time type records made for them by copying CObject, and the `Type`
// objects by which scripts name built-in and native types.
//
// A native class record lives in native memory owned by the VM; its class
// value is a `Type` object (a native object of the VM's Type record whose
// data word is the record it stands for). Instances read their class's
// members through their record and its native bases, never through their own
// class field. Every function here that allocates may collect.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/dispatch.h"
#include "engine/object.h"
#include "engine/value.h"
#include "engine/vm.h"

namespace nlv {

struct native_method;
struct native_property;
struct constant_entry;
struct scope;

// ---- the native data word ----------------------------------------------

// The first word of a native object's instance data: its native pointer, or
// for a `Type` object the record it stands for. Null for any other value.
inline void* native_data_word(value obj) {
  if (!is_native_object(obj) || record_of(obj)->data_size < int32_t(sizeof(void*))) return nullptr;
  void* word;
  std::memcpy(&word, cobject_data(object_at<cobject_object>(obj)), sizeof word);
  return word;
}
// Ignored for values that are not native objects.
inline void set_native_data_word(value obj, void* word) {
  if (!is_native_object(obj) || record_of(obj)->data_size < int32_t(sizeof(void*))) return;
  std::memcpy(cobject_data(object_at<cobject_object>(obj)), &word, sizeof word);
}

// A `Type` object of the VM: a native object of its Type record.
inline bool is_type_object(VM& vm, value v) {
  const dispatch* type = vm.record(vm_record::type);
  return type && is_heap_ref(v) && record_of(v) == type;
}
// The Type record of any VM (for callers that have no VM at hand).
bool is_type_record(const dispatch* d);
// The record a `Type` object stands for; null for any other value.
const dispatch* type_object_record(VM& vm, value v);

// The key a class defined through the native API was given
// (nolvek_class_def::key), or null for every other record.
const void* api_class_key(const dispatch* d);

// Whether the record or one of its native bases is `target` or has it as
// its base kind.
bool record_derives_from(const dispatch* d, const dispatch* target);

// ---- CObject hooks, inherited by every native class record ---------------

// `prototype`, then own members, then the class values of the record and
// its native bases (native properties and Properties called with the object
// as receiver).
bool native_get_property(VM& vm, value* obj, value key, value* out);
// Own members first; then a native property or Property found along the
// records takes the write; otherwise an own member is added. `prototype`
// cannot be written (error 16).
bool native_set_property(VM& vm, value obj, value key, value v);
// Own members only, stored values, no calls.
value native_get_item(VM& vm, value obj, value key);
void native_set_item(VM& vm, value obj, value key, value v);
// A native object of the record the class value's data word names.
value native_new_instance(VM& vm, value cls);
// `new` on a script class whose chain of classes leads to a native class
// (`class Board : View`): a native object of the nearest such class, made by
// its record's new hook, whose class field is the script class; its members
// then come from its own, the script classes' and the native class's, in
// that order. The zero value when the chain holds no native class. May
// collect; cls is kept.
value new_derived_instance(VM& vm, value cls);
// The copy hook of classes with a move notification: moves the object and
// tells the class the new value with the data word.
value native_object_gc_move(VM& vm, value v);

// ---- making classes ------------------------------------------------------

// A copy of CObject named `name` with the base and data size, and its class
// value (a `Type` object) carrying the methods, properties and constants.
// Null when the record cannot be allocated.
dispatch* make_native_class(VM& vm, const dispatch* base, const char* name,
                            const native_method* methods, const native_property* properties,
                            const constant_entry* constants, int32_t data_size,
                            size_t extra = 0);
// The same, then the class value is defined under the name in the VM's
// current namespace (error 30 when the name is there).
dispatch* define_native_class_sized(scope& s, const dispatch* base, const char* name,
                                    const native_method* methods,
                                    const native_property* properties,
                                    const constant_entry* constants, int32_t data_size,
                                    size_t extra = 0);
// Data size 8; `new` makes an instance with a null data word. `extra` bytes
// follow the record (VM::make_runtime_record) for the definer's own use.
dispatch* define_native_class(scope& s, const dispatch* base, const char* name,
                              const native_method* methods, const native_property* properties,
                              const constant_entry* constants, size_t extra = 0);

// A `Type` object for the record, defined as a constant under the name in
// the scope's namespace (error 30 when the name is there). Answers it.
value define_type_object(scope& s, const char* name, const dispatch* record);

// The VM's Type record with its own `Type` object, bound as "Type".
void register_type_record(VM& vm);
// "CObject", "CMethod", "CProperty", "CompiledCode" and the environments.
void register_internal_types(VM& vm);


}  // namespace nlv
