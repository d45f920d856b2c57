// Type records: every heap object starts with a pointer to one, and every
// immediate kind has one. The record names the type and carries the hooks
// through which everything type-dependent is done, the collector's size,
// copy and scan steps included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/value.h"

namespace nlv {

class stream;

using get_property_hook = bool (*)(VM& vm, value* obj, value key, value* out);
using set_property_hook = bool (*)(VM& vm, value obj, value key, value v);
using new_instance_hook = value (*)(VM& vm, value cls);
using print_hook = bool (*)(VM& vm, value v, stream& out, uint8_t flag);
// The object's footprint in the heap, in bytes (a multiple of 8, >= 16).
using size_hook = size_t (*)(value obj);
// Moves the value to the new space and answers the moved value.
using copy_hook = value (*)(VM& vm, value v);
// Moves every value held inside an object already in the new space.
using scan_hook = void (*)(VM& vm, value obj);
using hash_hook = uint32_t (*)(value v);
using get_item_hook = value (*)(VM& vm, value obj, value key);
using set_item_hook = void (*)(VM& vm, value obj, value key, value v);
using next_hook = value (*)(VM& vm, value* position, value collection, int mode);
using define_member_hook = bool (*)(VM& vm, value obj, value key, value v);
using delete_member_hook = bool (*)(VM& vm, value obj, value key);
using call_method_hook = bool (*)(VM& vm, value name, int argc, value* result);
using finalizer_hook = void (*)(VM& vm, value obj);
// Told the instance's native data word and its new value after a move.
using gc_move_hook = void (*)(void* data_word, value moved);

struct dispatch {
  const char* name;
  // The family: root records point at themselves.
  const dispatch* base;
  get_property_hook get_property;
  set_property_hook set_property;
  new_instance_hook new_instance;
  print_hook print;
  size_hook size;
  copy_hook copy;
  scan_hook scan;
  hash_hook hash;
  get_item_hook get_item;
  set_item_hook set_item;
  next_hook next;                      // null: no enumeration
  define_member_hook define_member;    // null: no define
  delete_member_hook delete_member;    // null: no delete
  call_method_hook call_method;        // null: no method fallback
  const dispatch* const* reference_table;  // null in every engine record
  value class_value;                   // all zero in the static records
  int32_t data_size;
  finalizer_hook finalizer;
  gc_move_hook gc_move;
  const dispatch* native_base;
  dispatch* next_native;               // the VM's chain of run-time records
};

// Default hooks, for the positions a record does not define itself.
bool default_get_property(VM& vm, value* obj, value key, value* out);
bool default_set_property(VM& vm, value obj, value key, value v);
value default_new_instance(VM& vm, value cls);   // raises error_cannot_instantiate
bool default_print(VM& vm, value v, stream& out, uint8_t flag);
value default_copy(VM& vm, value v);
void default_scan(VM& vm, value obj);
uint32_t default_hash(value v);
value default_get_item(VM& vm, value obj, value key);
void default_set_item(VM& vm, value obj, value key, value v);

// Hooks of the records whose values never live in the heap.
value copy_unchanged(VM& vm, value v);
size_t size_of_immediate(value v);

// The built-in records. Each is defined beside the hooks it owns:
//   gc.cpp:               broken_heart_dispatch
//   builtin_records.cpp:  Integer, Float, CObject
//   records_stand_in.cpp: the object, class, function and string families
//                         until their own files take them over
//   symbols, vectors, tuples, structures, errors and bytes define theirs.
extern const dispatch structure_dispatch;
extern const dispatch array_dispatch;
extern const dispatch moved_vector_dispatch;
extern const dispatch tuple_dispatch;
extern const dispatch symbol_dispatch;
extern const dispatch string_dispatch;
extern const dispatch object_dispatch;
extern const dispatch class_dispatch;
extern const dispatch namespace_dispatch;
extern const dispatch property_tuple_dispatch;
extern const dispatch function_dispatch;
extern const dispatch property_dispatch;
extern const dispatch native_function_dispatch;
extern const dispatch compiled_code_dispatch;
extern const dispatch math_dispatch;
extern const dispatch integer_dispatch;
extern const dispatch broken_heart_dispatch;
extern const dispatch hash_table_dispatch;
extern const dispatch float_dispatch;
extern const dispatch error_dispatch;
extern const dispatch environment_dispatch;
extern const dispatch stack_environment_dispatch;
extern const dispatch moved_environment_dispatch;
extern const dispatch cobject_dispatch;
extern const dispatch native_property_dispatch;
extern const dispatch bytes_dispatch;

// The record of a heap object (its first word).
inline const dispatch* record_of(value obj) { return heap_record(obj); }

// The records of symbols, integers and floats are their own family, so only
// heap values and object references can answer true to the tests below
// against a heap record; an object reference takes the long way.
inline bool value_is_kind(value v, const dispatch* record) {
  const dispatch* d = value_class_of(v);
  return d && d->base == record;
}
// Exact test against a record that only heap objects carry.
inline bool heap_record_is(value v, const dispatch* record) {
  if (is_heap_ref(v)) return heap_record(v) == record;
  return is_object_ref(v) && value_class_of_other(v) == record;
}
// Family test against a heap family.
inline bool heap_family_is(value v, const dispatch* base) {
  if (is_heap_ref(v)) return heap_record(v)->base == base;
  return is_object_ref(v) && value_is_kind(v, base);
}

// Exact-record tests.
inline bool is_string(value v) { return heap_record_is(v, &string_dispatch); }
inline bool is_bytes(value v) { return heap_record_is(v, &bytes_dispatch); }
inline bool is_hash_table(value v) { return heap_record_is(v, &hash_table_dispatch); }
inline bool is_compiled_code(value v) { return heap_record_is(v, &compiled_code_dispatch); }
inline bool is_moved_vector(value v) { return heap_record_is(v, &moved_vector_dispatch); }
inline bool is_native_function(value v) { return heap_record_is(v, &native_function_dispatch); }
inline bool is_broken_heart(value v) { return heap_record_is(v, &broken_heart_dispatch); }
inline bool is_native_property(value v) { return heap_record_is(v, &native_property_dispatch); }
inline bool is_class(value v) { return heap_record_is(v, &class_dispatch); }
inline bool is_namespace(value v) { return heap_record_is(v, &namespace_dispatch); }
inline bool is_error(value v) { return heap_record_is(v, &error_dispatch); }
inline bool is_stack_environment(value v) {
  return heap_record_is(v, &stack_environment_dispatch);
}

// Family tests (by the record's base).
inline bool is_object(value v) { return heap_family_is(v, &object_dispatch); }
inline bool is_array(value v) { return heap_family_is(v, &array_dispatch); }
inline bool is_function(value v) { return heap_family_is(v, &function_dispatch); }
inline bool is_property(value v) { return heap_family_is(v, &property_dispatch); }
// Base Object, Function or CObject.
inline bool is_object_like_record(const dispatch* d) {
  return d->base == &object_dispatch || d->base == &function_dispatch ||
         d->base == &cobject_dispatch;
}
inline bool is_object_like(value v) {
  if (is_heap_ref(v)) return is_object_like_record(heap_record(v));
  if (!is_object_ref(v)) return false;
  const dispatch* d = value_class_of_other(v);
  return d && is_object_like_record(d);
}

}  // namespace nlv
