// The growable vector behind every script Array. When a vector outgrows its
// capacity, the object first handed out turns into a MovedVector that
// forwards to the new vector, so every reference to the array keeps working;
// the collector removes the forwarding at the next collection.
#pragma once

#include <cstdint>

#include "engine/dispatch.h"
#include "engine/objects.h"
#include "engine/stream.h"

namespace nlv {

struct vector_object {
  const dispatch* record;  // Array, or MovedVector once outgrown
  uint32_t flags;          // at the offset of the Object flags word
  int32_t capacity;
  int32_t size;
  int32_t reserved;
  value moved_to;          // a MovedVector's successor
};
static_assert(sizeof(vector_object) == 32);

inline value* vector_cells(vector_object* v) { return reinterpret_cast<value*>(v + 1); }

// The live vector of an array: a MovedVector is followed to the Array that
// holds the elements now.
// A successor is a heap reference (heap_value), read without a mask.
inline vector_object* live_vector(value array) {
  vector_object* v = object_at<vector_object>(array);
  while (v->record == &moved_vector_dispatch) v = heap_object_at<vector_object>(v->moved_to);
  return v;
}

// New Array of n undefined elements (capacity n). May collect.
value make_array(VM& vm, int32_t n);
// New Array of the n values on top of the VM's stack, the deepest first (a
// nothing is an undefined element), which are dropped; n is at most the
// stack's cells. May collect.
value make_array_from_stack(VM& vm, int32_t n);
// New Array of the n >= 0 values from `top` on, the deepest (top[n - 1])
// first, made when the space has room without collecting: the zero value
// otherwise. The values stay where they are.
value make_array_in_place(VM& vm, const value* top, int32_t n);
// New Array holding the source's elements (capacity = size). May collect.
value clone_array(VM& vm, value array);

// The getter of the Array class's `length`: the element count; any other
// receiver is a wrong-type error. While the class answers `length` with
// this getter, the interpreter reads the count itself.
value array_length_getter(VM& vm, value obj);

// Unchecked accessors: callers keep 0 <= index < size. Element addresses are
// valid until the next allocation.
inline int32_t array_size(VM&, value array) { return live_vector(array)->size; }
inline value* array_elements(VM&, value array) { return vector_cells(live_vector(array)); }
inline value array_get(VM&, value array, int32_t index) {
  return vector_cells(live_vector(array))[index];
}
inline void array_set(VM&, value array, int32_t index, value v) {
  vector_cells(live_vector(array))[index] = nothing_to_undefined(v);
}

// Changes the size (new cells undefined) and answers the array passed in. A
// negative size raises error_index_out_of_bounds. May collect.
value array_resize(VM& vm, value array, int32_t n);
// An Integer written to an Array's `length`: the new size, where a negative
// length empties the array rather than failing. May collect.
value array_set_length(VM& vm, value array, int32_t n);
// array_set_length of a live Array vector when it needs no new vector (the
// size fits its capacity, or the vector grows where it lies): true, or
// false with nothing changed. Never allocates, collects or raises.
bool set_length_in_place(VM& vm, vector_object* v, int32_t n);
// The run start .. end-1 as a new Array; negative start counts from the end,
// negative end from one past it (-1 is the end). Undefined when start is out
// of range. May collect.
value array_slice(VM& vm, value array, int32_t start, int32_t end);
// Element-wise three-way comparison in the given mode, then by size.
int array_compare(VM& vm, value a, value b, int mode);
// Same size and loosely equal elements.
bool array_equal(VM& vm, value a, value b);

// Prints the array's elements separated by ',' through `put_element`. An
// array met again inside itself prints as "<recursive reference!>".
template <class F>
bool print_array_elements(VM& vm, value array, stream& out, F put_element);

// Array hooks shared with MovedVector.
value array_get_item(VM& vm, value array, value key);
void array_set_item(VM& vm, value array, value key, value v);
bool array_delete_member(VM& vm, value array, value key);
value array_next(VM& vm, value* position, value array, int mode);

// ---- template body -------------------------------------------------------

// Tracks the arrays being printed by their cells on the operand stack, which
// the collector keeps current.
class array_print_guard {
 public:
  array_print_guard(VM& vm, value array);
  ~array_print_guard();
  array_print_guard(const array_print_guard&) = delete;
  array_print_guard& operator=(const array_print_guard&) = delete;

  // True when the array is already being printed further out, or the
  // nesting is too deep to go on.
  bool is_recursive() const { return recursive_; }
  value array() const { return *cell_; }

 private:
  VM& vm_;
  value* cell_;
  array_print_guard* outer_;
  int depth_;
  bool recursive_;
};

template <class F>
bool print_array_elements(VM& vm, value array, stream& out, F put_element) {
  array_print_guard guard(vm, array);
  if (guard.is_recursive()) return out.put_str("<recursive reference!>");
  for (int32_t i = 0; i < live_vector(guard.array())->size; ++i) {
    if (i > 0 && !out.put(',')) return false;
    if (!put_element(vm, vector_cells(live_vector(guard.array()))[i], out)) return false;
  }
  return true;
}

}  // namespace nlv
