// The records of native objects and of the immediate numbers, with the hooks
// the heap relies on (size, copy, scan). The object, class, function, string
// and native-entry records live with their families.
#include <cstring>

#include "core/hash.h"

#include "engine/dispatch.h"
#include "engine/object.h"
#include "engine/vm.h"

namespace nlv {

namespace {

size_t cobject_size(value o) {
  return cobject_footprint(object_at<cobject_object>(o)->record->data_size);
}

// A native object that survived is linked into the new space's list, so only
// the ones left behind are finalised.
void cobject_scan(VM& vm, value obj) {
  auto* o = object_at<cobject_object>(obj);
  o->next_native = vm.current_space->native_list;
  vm.current_space->native_list = obj;
  object_scan(vm, obj);
}

uint32_t integer_hash(value v) { return int_hash(value_low_word(v)); }

uint32_t float_hash(value v) { return tool::hash_words(v.bits); }

constexpr dispatch heap_record(const char* name, const dispatch* base, size_hook size,
                               scan_hook scan) {
  return dispatch{name,          base,         default_get_property, default_set_property,
                  default_new_instance, default_print, size,      default_copy,
                  scan,          default_hash, default_get_item,     default_set_item,
                  nullptr,       nullptr,      nullptr,              nullptr,
                  nullptr,       value{},      0,                    nullptr,
                  nullptr,       nullptr,      nullptr};
}

constexpr dispatch immediate_record(const char* name, const dispatch* base, hash_hook hash) {
  dispatch d = heap_record(name, base, size_of_immediate, default_scan);
  d.hash = hash;
  d.copy = copy_unchanged;
  return d;
}

}  // namespace

constinit const dispatch cobject_dispatch =
    heap_record("CObject", &object_dispatch, cobject_size, cobject_scan);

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
