// The records of the object, class, function, string and native families and
// of the immediate numbers, with the hooks the heap relies on (size, copy,
// scan). The member, printing and item hooks come with the files of those
// families.
#include <cstring>

#include "core/hash.h"

#include "engine/dispatch.h"
#include "engine/objects.h"
#include "engine/vm.h"

namespace nlv {

namespace {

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
size_t cobject_size(value o) {
  return cobject_footprint(object_at<cobject_object>(o)->record->data_size);
}
size_t property_tuple_size(value) { return structure_footprint(4); }

void object_scan(VM& vm, value obj) {
  auto* o = object_at<object_object>(obj);
  move_field(vm, &o->cls);
  move_field(vm, &o->members);
}

void class_scan(VM& vm, value obj) {
  object_scan(vm, obj);
  auto* c = object_at<class_object>(obj);
  move_fields(vm, &c->name, 3);
}

void function_scan(VM& vm, value obj) {
  object_scan(vm, obj);
  auto* f = object_at<function_object>(obj);
  move_fields(vm, &f->code, 4);
}

// A native object that survived is linked into the new space's list, so only
// the ones left behind are finalised.
void cobject_scan(VM& vm, value obj) {
  auto* o = object_at<cobject_object>(obj);
  o->next_native = vm.current_space->native_list;
  vm.current_space->native_list = obj;
  object_scan(vm, obj);
}

void property_tuple_scan(VM& vm, value obj) {
  move_fields(vm, structure_fields(object_at<structure_object>(obj)), 4);
}

uint32_t integer_hash(value v) { return int_hash(value_low_word(v)); }

uint32_t float_hash(value v) { return tool::hash_words(v.bits); }

uint32_t string_hash(value s) {
  auto* o = object_at<string_object>(s);
  return tool::elf_hash(tool::slice<char16_t>(string_units(o), o->length));
}

constexpr dispatch heap_record(const char* name, const dispatch* base, size_hook size,
                               scan_hook scan) {
  return dispatch{name,          base,         default_get_property, default_set_property,
                  default_new_instance, default_print, size,      default_copy,
                  scan,          default_hash, default_get_item,     default_set_item,
                  nullptr,       nullptr,      nullptr,              nullptr,
                  nullptr,       value{},      0,                    nullptr,
                  nullptr,       nullptr,      nullptr};
}

constexpr dispatch with_hash(dispatch d, hash_hook hash) {
  d.hash = hash;
  return d;
}

constexpr dispatch immediate_record(const char* name, const dispatch* base, hash_hook hash) {
  dispatch d = with_hash(heap_record(name, base, size_of_immediate, default_scan), hash);
  d.copy = copy_unchanged;
  return d;
}

}  // namespace

constinit const dispatch object_dispatch = heap_record("Object", &object_dispatch, object_size, object_scan);
constinit const dispatch class_dispatch = heap_record("Class", &object_dispatch, class_size, class_scan);
constinit const dispatch namespace_dispatch =
    heap_record("Namespace", &object_dispatch, class_size, class_scan);
constinit const dispatch math_dispatch = heap_record("Math", &object_dispatch, object_size, object_scan);
constinit const dispatch function_dispatch =
    heap_record("Function", &function_dispatch, function_size, function_scan);
constinit const dispatch property_dispatch =
    heap_record("Property", &property_dispatch, function_size, function_scan);
constinit const dispatch string_dispatch =
    with_hash(heap_record("String", &string_dispatch, string_size, default_scan), string_hash);
constinit const dispatch property_tuple_dispatch =
    heap_record("PropertyTuple", &structure_dispatch, property_tuple_size, property_tuple_scan);
constinit const dispatch cobject_dispatch =
    heap_record("CObject", &object_dispatch, cobject_size, cobject_scan);

// Static entries: their values point at the entry itself, never moved.
constinit const dispatch native_function_dispatch =
    immediate_record("NativeFunction", &native_function_dispatch, default_hash);
constinit const dispatch native_property_dispatch =
    immediate_record("native-property", &native_property_dispatch, default_hash);

constinit const dispatch integer_dispatch = immediate_record("Integer", &integer_dispatch, integer_hash);
constinit const dispatch float_dispatch = immediate_record("Float", &float_dispatch, float_hash);

value VM::make_native_object(const dispatch* record) {
  value obj = allocate(cobject_footprint(record->data_size));
  auto* o = object_at<cobject_object>(obj);
  o->record = record;
  o->cls = undefined_value;
  o->members = undefined_value;
  o->next_native = current_space->native_list;
  current_space->native_list = obj;
  return obj;
}

value VM::make_native_object_with(const dispatch* record, void* word) {
  value obj = make_native_object(record);
  if (record->data_size < int32_t(sizeof word)) return obj;
  std::memcpy(cobject_data(object_at<cobject_object>(obj)), &word, sizeof word);
  return obj;
}

}  // namespace nlv
