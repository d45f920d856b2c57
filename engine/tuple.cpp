// Tuples and the hooks of the tuple family.
#include "engine/tuple.h"

#include <cstring>

#include "engine/error.h"
#include "engine/function.h"
#include "engine/heap.h"
#include "engine/heap_alloc.h"
#include "engine/record.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Makes fixed-length runs of values on the heap and supplies the size, scan and copy hooks through
// which the collector handles them. The make functions allocate raw bytes, then write the header
// and every slot, because tuple_scan reads all slots up to count. The records at the end share
// tuple_size and tuple_scan and vary in name, base, copy or print hook. This bound keeps header
// and slots within INT32_MAX bytes.
constexpr int32_t max_count = (INT32_MAX - sizeof(tuple_object)) / sizeof(value);

}  // namespace

value make_tuple(VM& vm, const dispatch* record, int32_t n) {
  if (n < 0 || n > max_count) vm.throw_out_of_memory();
  auto* t = object_at<tuple_object>(allocate_unfilled(vm, tuple_footprint(n)));
  t->record = record;
  t->count = n;
  t->reserved = 0;
  value* items = tuple_items(t);
  // The bytes arrive unfilled, so each slot needs a real value before the next collection scans
  // the tuple.
  for (int32_t i = 0; i < n; ++i) items[i] = undefined_value;
  return heap_value(t);
}

value make_tuple_copy(VM& vm, const dispatch* record, int32_t n, const value* from) {
  if (n < 0 || n > max_count) vm.throw_out_of_memory();
  auto* t = object_at<tuple_object>(allocate_unfilled(vm, tuple_footprint(n)));
  t->record = record;
  t->count = n;
  t->reserved = 0;
  // Slots are copied bit for bit: a nothing value stays nothing here, whereas tuple_set would turn
  // it into undefined.
  std::memcpy(tuple_items(t), from, sizeof(value) * size_t(n));
  return heap_value(t);
}

value make_plain_tuple(VM& vm, int32_t n) { return make_tuple(vm, &tuple_dispatch, n); }

size_t tuple_size(value t) { return tuple_footprint(tuple_count(t)); }

void tuple_scan(VM& vm, value t) {
  tuple_object* tuple = object_at<tuple_object>(t);
  value* items = tuple_items(tuple);
  // The result of gc_move must replace the slot, since the object it refers to may have a new
  // address.
  for (int32_t i = 0; i < tuple->count; ++i) items[i] = gc_move(vm, items[i]);
}

value stack_environment_copy(VM&, value env) { return env; }

value moved_environment_copy(VM& vm, value env) { return gc_move(vm, tuple_get(env, 0)); }

namespace {

constexpr dispatch tuple_record(const char* name, const dispatch* base, copy_hook copy) {
  dispatch d = record_with_defaults(name, base, tuple_size, tuple_scan);
  d.copy = copy;
  return d;
}

}  // namespace

constinit const dispatch tuple_dispatch = tuple_record("Tuple", &tuple_dispatch, default_copy);
constinit const dispatch compiled_code_dispatch = [] {
  dispatch d = tuple_record("CompiledCode", &compiled_code_dispatch, default_copy);
  d.print = compiled_code_print;
  return d;
}();
constinit const dispatch hash_table_dispatch =
    tuple_record("HashTable", &hash_table_dispatch, default_copy);
constinit const dispatch environment_dispatch =
    tuple_record("Environment", &environment_dispatch, default_copy);
// The base is the ordinary environment record, not this one; only the name and the copy hook
// differ between the two.
constinit const dispatch stack_environment_dispatch =
    tuple_record("StackEnvironment", &environment_dispatch, stack_environment_copy);
constinit const dispatch moved_environment_dispatch =
    tuple_record("MovedEnvironment", &environment_dispatch, moved_environment_copy);

}  // namespace nlv
