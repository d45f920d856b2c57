// Stand-in records of the object, class, function and string families, with
// the hooks the heap relies on (size, copy, scan) and the defaults elsewhere.
// The files of those families replace this file with their own records.
#include "core/hash.h"
#include "engine/dispatch.h"
#include "engine/objects.h"
#include "engine/record.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// A cell holding the zero value refers to nothing and is left as it is, so gc_move sees set values
// only.
void move_field(VM& vm, value* cell) {
  if (value_is_set(*cell)) *cell = gc_move(vm, *cell);
}

void move_fields(VM& vm, value* first, int n) {
  for (int i = 0; i < n; ++i) move_field(vm, first + i);
}

size_t object_size(value) { return sizeof(object_object); }
size_t class_size(value) { return sizeof(class_object); }
size_t function_size(value) { return sizeof(function_object); }
size_t string_size(value s) { return string_footprint(object_at<string_object>(s)->length); }
// Four fields after the record pointer: 8 + 4 * 8 = 40 bytes. The count must agree with the one in
// property_tuple_scan.
size_t property_tuple_size(value) { return structure_footprint(4); }

// Only cls and members are values; flags and member_count are plain numbers the collector must not
// touch.
void object_scan(VM& vm, value obj) {
  auto* o = object_at<object_object>(obj);
  move_field(vm, &o->cls);
  move_field(vm, &o->members);
}

void class_scan(VM& vm, value obj) {
  object_scan(vm, obj);
  // Walks name, catch_all and enclosing as one run, so the three must stay adjacent and in step
  // with the count.
  move_fields(vm, &object_at<class_object>(obj)->name, 3);
}

void function_scan(VM& vm, value obj) {
  object_scan(vm, obj);
  // The same for code, captured and the two namespaces: a value added to function_object needs the
  // count raised, or it would keep a stale address after a move.
  move_fields(vm, &object_at<function_object>(obj)->code, 4);
}

void property_tuple_scan(VM& vm, value obj) {
  move_fields(vm, structure_fields(object_at<structure_object>(obj)), 4);
}

// Covers the length units without the closing 0.
uint32_t string_hash(value s) {
  auto* o = object_at<string_object>(s);
  return tool::elf_hash(tool::slice<char16_t>(string_units(o), o->length));
}

constexpr dispatch with_hash(dispatch d, hash_hook hash) {
  d.hash = hash;
  return d;
}

// Static entries: their values point at the entry itself, never moved.
constexpr dispatch static_entry_record(const char* name, const dispatch* base) {
  // The entries lie outside the heap, so the copy hook is replaced by one that leaves the value
  // unchanged.
  dispatch d = record_with_defaults(name, base, size_of_immediate, default_scan);
  d.copy = copy_unchanged;
  return d;
}

}  // namespace

// A record naming itself as base is the root of its family; Class, Namespace and Math name this
// one.
constinit const dispatch object_dispatch =
    record_with_defaults("Object", &object_dispatch, object_size, object_scan);
constinit const dispatch class_dispatch =
    record_with_defaults("Class", &object_dispatch, class_size, class_scan);
constinit const dispatch namespace_dispatch =
    record_with_defaults("Namespace", &object_dispatch, class_size, class_scan);
constinit const dispatch math_dispatch =
    record_with_defaults("Math", &object_dispatch, object_size, object_scan);
constinit const dispatch function_dispatch =
    record_with_defaults("Function", &function_dispatch, function_size, function_scan);
constinit const dispatch property_dispatch =
    record_with_defaults("Property", &property_dispatch, function_size, function_scan);
// A string holds units and no values, so the default scan is enough.
constinit const dispatch string_dispatch = with_hash(
    record_with_defaults("String", &string_dispatch, string_size, default_scan), string_hash);
constinit const dispatch property_tuple_dispatch = record_with_defaults(
    "PropertyTuple", &structure_dispatch, property_tuple_size, property_tuple_scan);
constinit const dispatch native_function_dispatch =
    static_entry_record("NativeFunction", &native_function_dispatch);
constinit const dispatch native_property_dispatch =
    static_entry_record("native-property", &native_property_dispatch);

}  // namespace nlv
