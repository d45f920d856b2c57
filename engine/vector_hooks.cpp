// The type records of Array and MovedVector: item access, enumeration,
// printing and the collector's steps.
#include "engine/error.h"
#include "engine/heap.h"
#include "engine/heap_scan.h"
#include "engine/record.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Guards nest at most this deep: the 257th array inside arrays prints the recursion text even when
// it is not inside itself.
constexpr int max_print_depth = 256;
thread_local array_print_guard* innermost_print = nullptr;

const char* const index_type_text = "only integer as an index";

constexpr auto array_get_property = get_property_through_class<&vm_state::array_class>;
constexpr auto array_set_property = set_property_through_class<&vm_state::array_class>;

value array_new_instance(VM& vm, value) { return make_array(vm, 0); }

bool array_print(VM& vm, value v, stream& out, uint8_t flag) {
  // The flag goes on to each element's print hook, so an array nested in this one comes back here
  // and adds a guard of its own.
  return print_array_elements(vm, v, out, [flag](VM& m, value e, stream& s) {
    return call_print_hook(m, e, s, flag);
  });
}

size_t array_size_hook(value v) { return array_footprint(v); }

void array_scan(VM& vm, value v) {
  scan_array_cells(v, [&vm](value cell) { return gc_move(vm, cell); });
}

size_t moved_vector_size(value) { return sizeof(vector_object); }

// Every reference to a MovedVector leads to the vector it forwards to after
// the collection; the forwarding object itself dies.
value moved_vector_copy(VM& vm, value v) {
  // The successor is read and moved first, because the broken heart is written over this same
  // object.
  value target = gc_move(vm, object_at<vector_object>(v)->moved_to);
  broken_heart_object* heart = object_at<broken_heart_object>(v);
  heart->record = &broken_heart_dispatch;
  heart->forward = target;
  return target;
}

// Replaces the caller's object with the live vector before the lookup, so the caller goes on with
// the Array and not the forwarder.
bool moved_vector_get_property(VM& vm, value* obj, value key, value* out) {
  *obj = heap_value(live_vector(*obj));
  return array_get_property(vm, obj, key, out);
}

}  // namespace

array_print_guard::array_print_guard(VM& vm, value array)
    : vm_(vm), outer_(innermost_print), depth_(outer_ ? outer_->depth_ + 1 : 1) {
  // push only asserts that there is room, so the check must come first.
  vm.check_stack(1);
  vm.push(array);
  cell_ = vm.sp;
  recursive_ = depth_ > max_print_depth;
  vector_object* live = live_vector(array);
  // Compares live vectors, not the references, so an array met once through its MovedVector and
  // once directly still counts as the same one.
  for (array_print_guard* g = outer_; g && !recursive_; g = g->outer_)
    recursive_ = live_vector(*g->cell_) == live;
  innermost_print = this;
}

// Guards must end in the reverse order of their making. Resetting sp from the guard's own cell
// also drops whatever was left on the stack above it.
array_print_guard::~array_print_guard() {
  innermost_print = outer_;
  vm_.sp = cell_ + 1;
}

value array_get_item(VM& vm, value array, value key) {
  // A key that is no integer reads as undefined, while writing or deleting with one raises an
  // error.
  if (!is_int(key)) return undefined_value;
  int32_t k = int_of(key);
  vector_object* v = live_vector(array);
  if (k < 0 || k >= v->size) vm.throw_error(error_index_out_of_bounds, key);
  return vector_cells(v)[k];
}

void array_set_item(VM& vm, value array, value key, value v) {
  if (!is_int(key)) vm.throw_error(error_wrong_type_expected, key, index_type_text);
  int32_t k = int_of(key);
  if (k < 0) vm.throw_error(error_index_out_of_bounds, key);
  // A write past the end grows the array: with size 3 and k = 5 the size becomes 6, and cells 3
  // and 4 are undefined.
  if (k >= live_vector(array)->size) {
    // k + 1 would overflow here.
    if (k == INT32_MAX) vm.throw_out_of_memory();
    vm.check_stack(2);
    // The resize may collect and move objects, so both values wait on the stack, where the
    // collector updates them, and are popped in reverse order.
    vm.push(v);
    vm.push(array);
    array_resize(vm, array, k + 1);
    array = vm.pop();
    v = vm.pop();
  }
  vector_cells(live_vector(array))[k] = nothing_to_undefined(v);
}

bool array_delete_member(VM& vm, value array, value key) {
  if (!is_int(key)) vm.throw_error(error_wrong_type_expected, key, index_type_text);
  int32_t k = int_of(key);
  vector_object* v = live_vector(array);
  if (k < 0 || k >= v->size) return false;
  value* cells = vector_cells(v);
  // Closes the gap: deleting index 1 of a, b, c, d leaves a, c, d with size 3.
  for (int32_t i = k; i + 1 < v->size; ++i) cells[i] = cells[i + 1];
  cells[--v->size] = undefined_value;
  return true;
}

value array_next(VM& vm, value* position, value array, int) {
  vector_object* v = live_vector(array);
  int32_t i = 0;
  if (*position == nothing_value) {
    if (v->size == 0) return nothing_value;
  } else {
    if (!is_int(*position)) return nothing_value;
    // Widened so that stepping on from INT32_MAX cannot overflow. At the end the position still
    // advances: with size 3, position 2 becomes 3 and nothing is returned.
    int64_t next = int64_t(int_of(*position)) + 1;
    if (next < 0 || next >= v->size) {
      *position = int_value(int32_t(uint32_t(next)));
      return nothing_value;
    }
    i = int32_t(next);
  }
  *position = int_value(i);
  // Register 1 carries the index beside the returned element.
  vm.set_result_register(1, *position);
  return vector_cells(v)[i];
}

constinit const dispatch array_dispatch = [] {
  dispatch d = record_with_defaults("Array", &array_dispatch, array_size_hook, array_scan);
  d.get_property = array_get_property;
  d.set_property = array_set_property;
  d.new_instance = array_new_instance;
  d.print = array_print;
  d.get_item = array_get_item;
  d.set_item = array_set_item;
  d.next = array_next;
  d.delete_member = array_delete_member;
  return d;
}();

// Reached only until the next collection: everything forwards to the live
// vector.
constinit const dispatch moved_vector_dispatch = [] {
  dispatch d = record_with_defaults("MovedVector", &array_dispatch, moved_vector_size, default_scan);
  d.get_property = moved_vector_get_property;
  d.set_property = array_set_property;
  d.copy = moved_vector_copy;
  d.get_item = array_get_item;
  d.set_item = array_set_item;
  d.next = array_next;
  d.delete_member = array_delete_member;
  return d;
}();

}  // namespace nlv
