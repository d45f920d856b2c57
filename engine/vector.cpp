// Arrays: making, resizing, slicing and comparing vectors.
#include "engine/vector.h"

#include <cstdint>
#include <cstring>

#include "engine/error.h"
#include "engine/heap_alloc.h"
#include "engine/vm.h"

namespace nlv {

namespace {

constexpr int32_t min_growth = 8;

// Writes undefined to cells from .. to-1, two cells a store: new arrays and
// growths fill every cell they add, and long ones are common.
void fill_undefined(value* cells, int32_t from, int32_t to) {
  using cell_pair = uint64_t __attribute__((vector_size(16)));
  const cell_pair pair = {undefined_value.bits, undefined_value.bits};
  value* p = cells + from;
  value* end = cells + to;
  for (; end - p >= 4; p += 4) {
    std::memcpy(static_cast<void*>(p), &pair, sizeof pair);
    std::memcpy(static_cast<void*>(p + 2), &pair, sizeof pair);
  }
  if (end - p >= 2) {
    std::memcpy(static_cast<void*>(p), &pair, sizeof pair);
    p += 2;
  }
  if (p < end) *p = undefined_value;
}

size_t vector_footprint(int64_t capacity) {
  return sizeof(vector_object) + sizeof(value) * size_t(capacity);
}

// The largest capacity whose footprint a 32-bit count and the heap can take.
constexpr int64_t max_capacity = (INT32_MAX - sizeof(vector_object)) / sizeof(value);

// Small arrays grow by at least 8 cells, larger ones by half their size, so
// appending stays amortised however long the array gets.
int64_t grown_capacity(int32_t size, int32_t wanted) {
  int64_t step = size / 2;
  if (step < min_growth) step = min_growth;
  int64_t m = int64_t(size) + step;
  if (m > max_capacity) m = max_capacity;
  return m < wanted ? wanted : m;
}

// The header of a new vector in fresh bytes; its cells are the caller's.
inline vector_object* start_vector(value made, int64_t capacity, int32_t size) {
  vector_object* v = object_at<vector_object>(made);
  v->record = &array_dispatch;
  v->flags = 0;
  v->capacity = int32_t(capacity);
  v->size = size;
  v->reserved = 0;
  v->moved_to = value{};
  return v;
}

// A new vector whose cells from `filled_from` up to its size are undefined.
// The cells below are the caller's to fill before anything may collect; the
// cells past the size are never read (the collector scans up to the size,
// and every growth within the capacity fills what it adds).
[[gnu::always_inline]] inline vector_object* allocate_vector(VM& vm, int64_t capacity, int32_t size,
                                                          int32_t filled_from = 0) {
  if (capacity > max_capacity) vm.throw_out_of_memory();
  vector_object* v = start_vector(allocate_unfilled(vm, vector_footprint(capacity)), capacity, size);
  // Most vectors made here are empty or filled by the caller: no fill at all.
  if (filled_from < size) fill_undefined(vector_cells(v), filled_from, size);
  return v;
}

// A vector that ends where the space's free bytes begin (most often the `[]`
// whose length is set next) grows to the capacity its size and the wanted
// size call for where it lies, when the space has the room without
// collecting: nothing is copied and no forwarding is left for every later
// access to follow. The stress build always copies, so that its growths take
// the way that collects.
[[gnu::always_inline]] inline bool grow_at_top(VM& vm, vector_object* v, int32_t wanted) {
#if QV_GC_STRESS
  (void)vm;
  (void)v;
  (void)wanted;
  return false;
#else
  space* s = vm.current_space;
  if (reinterpret_cast<uint8_t*>(vector_cells(v) + v->capacity) != s->free) return false;
  int64_t capacity = grown_capacity(v->size, wanted);
  if (capacity > max_capacity) return false;
  size_t more = sizeof(value) * size_t(capacity - v->capacity);
  if (more >= s->left()) return false;
  s->free += more;
  v->capacity = int32_t(capacity);
  return true;
#endif
}

void forward_to(vector_object* old, value target) {
  old->record = &moved_vector_dispatch;
  old->moved_to = target;
}

// Moves the elements of an array into a new vector of size n, to which the
// array forwards from now on. Out of line, so that the resizes that stay in
// place keep no registers for it.
[[gnu::noinline]] value grow_by_copy(VM& vm, value array, int32_t n) {
  int32_t s = live_vector(array)->size;
  int64_t m = grown_capacity(s, n);
  vm.check_stack(1);
  vm.push(array);
  vector_object* fresh = allocate_vector(vm, m, n, s);
  array = vm.pop();
  vector_object* v = live_vector(array);
  const value* from = vector_cells(v);
  value* to = vector_cells(fresh);
  for (int32_t i = 0; i < s; ++i) to[i] = from[i];
  // Whoever holds the old live vector, or the array's first identity,
  // forwards to the new vector from now on.
  vector_object* first = object_at<vector_object>(array);
  if (v != first) forward_to(v, heap_value(fresh));
  forward_to(first, heap_value(fresh));
  return array;
}

// The new size n >= 0 of a live vector, when it stays where it is (within
// its capacity, or grown at the space's top): cells it adds are undefined.
// False, with nothing changed, when the elements must move.
inline bool resize_in_place(VM& vm, vector_object* v, int32_t n) {
  if (n > v->capacity && !grow_at_top(vm, v, n)) return false;
  int32_t s = v->size;
  if (n > s) fill_undefined(vector_cells(v), s, n);
  v->size = n;
  return true;
}

// The new size n >= 0 of an array, moving its elements when they must.
inline value set_size(VM& vm, value array, int32_t n) {
  if (!resize_in_place(vm, live_vector(array), n)) return grow_by_copy(vm, array, n);
  return array;
}

// The n values from `top` on (the deepest last) into a new vector's cells.
inline value fill_from_values(vector_object* v, const value* top, int32_t n) {
  value* cells = vector_cells(v);
  for (int32_t i = 0; i < n; ++i) cells[i] = nothing_to_undefined(top[n - 1 - i]);
  return heap_value(v);
}

// make_array_from_stack's ending: the n values on top of the stack (where a
// collection kept them while the vector was made) into its cells.
inline value fill_from_stack(VM& vm, vector_object* v, int32_t n) {
  value made = fill_from_values(v, vm.sp, n);
  vm.drop(n);
  return made;
}

[[gnu::noinline]] value make_array_from_stack_collecting(VM& vm, int32_t n) {
  return fill_from_stack(vm, allocate_vector(vm, n, n, n), n);
}

// Nesting of element-wise comparisons, so that arrays holding themselves end
// with a stack overflow instead of exhausting the native stack.
constexpr int max_compare_depth = 256;
thread_local int compare_depth = 0;

class compare_nesting {
 public:
  explicit compare_nesting(VM& vm) {
    if (compare_depth >= max_compare_depth) vm.throw_stack_overflow();
    ++compare_depth;
  }
  ~compare_nesting() { --compare_depth; }
  compare_nesting(const compare_nesting&) = delete;
  compare_nesting& operator=(const compare_nesting&) = delete;
};

}  // namespace

value array_length_getter(VM& vm, value obj) {
  if (!is_array(obj)) vm.throw_wrong_type(obj);
  return int_value(live_vector(obj)->size);
}

value make_array(VM& vm, int32_t n) {
  if (n < 0) vm.throw_error(error_index_out_of_bounds, int_value(n));
  return heap_value(allocate_vector(vm, n, n));
}

// Made without a call when the space has room: no registers to save.
value make_array_from_stack(VM& vm, int32_t n) {
  if (n < 0) vm.throw_error(error_index_out_of_bounds, int_value(n));
  value made = try_allocate_unfilled(vm, vector_footprint(n));
  if (!value_is_set(made)) [[unlikely]]
    return make_array_from_stack_collecting(vm, n);
  return fill_from_stack(vm, start_vector(made, n, n), n);
}

value make_array_in_place(VM& vm, const value* top, int32_t n) {
  value made = try_allocate_unfilled(vm, vector_footprint(n));
  if (!value_is_set(made)) [[unlikely]]
    return made;
  return fill_from_values(start_vector(made, n, n), top, n);
}

value clone_array(VM& vm, value array) {
  vm.check_stack(1);
  vm.push(array);
  int32_t n = live_vector(array)->size;
  vector_object* copy = allocate_vector(vm, n, n, n);
  array = vm.pop();
  const value* from = vector_cells(live_vector(array));
  value* to = vector_cells(copy);
  for (int32_t i = 0; i < n; ++i) to[i] = from[i];
  return heap_value(copy);
}

value array_resize(VM& vm, value array, int32_t n) {
  if (n < 0) vm.throw_error(error_index_out_of_bounds, int_value(n));
  return set_size(vm, array, n);
}

value array_set_length(VM& vm, value array, int32_t n) { return set_size(vm, array, n < 0 ? 0 : n); }

bool set_length_in_place(VM& vm, vector_object* v, int32_t n) { return resize_in_place(vm, v, n < 0 ? 0 : n); }

value array_slice(VM& vm, value array, int32_t start, int32_t end) {
  int64_t s = live_vector(array)->size;
  int64_t from = start, to = end;
  if (from < 0) {
    from += s;
    if (from < 0) return undefined_value;
  } else if (from > s) {
    return undefined_value;
  }
  if (to < 0) to += s + 1;
  if (to > s) to = s;
  int32_t n = to < from ? 0 : int32_t(to - from);
  vm.check_stack(1);
  vm.push(array);
  vector_object* part = allocate_vector(vm, n, n, n);
  array = vm.pop();
  const value* cells = vector_cells(live_vector(array)) + from;
  for (int32_t i = 0; i < n; ++i) vector_cells(part)[i] = cells[i];
  return heap_value(part);
}

int array_compare(VM& vm, value a, value b, int mode) {
  compare_nesting nesting(vm);
  vm.check_stack(2);
  vm.push(a);
  vm.push(b);
  // Cell 1 holds a and cell 0 holds b; both stay current across collections.
  int result = 0;
  for (int32_t i = 0;; ++i) {
    vector_object* va = live_vector(vm.stack_cell(1));
    vector_object* vb = live_vector(vm.stack_cell(0));
    if (i >= va->size || i >= vb->size) {
      result = va->size < vb->size ? -1 : va->size > vb->size ? 1 : 0;
      break;
    }
    result = vm.compare(vector_cells(va)[i], vector_cells(vb)[i], mode);
    if (result != 0) break;
  }
  vm.drop(2);
  return result;
}

bool array_equal(VM& vm, value a, value b) {
  if (live_vector(a)->size != live_vector(b)->size) return false;
  compare_nesting nesting(vm);
  vm.check_stack(2);
  vm.push(a);
  vm.push(b);
  bool equal = true;
  // A valueOf called on the way may change either array.
  for (int32_t i = 0; equal && i < live_vector(vm.stack_cell(1))->size; ++i) {
    vector_object* vb = live_vector(vm.stack_cell(0));
    if (i >= vb->size) {
      equal = false;
      break;
    }
    equal = vm.loose_equal(vector_cells(live_vector(vm.stack_cell(1)))[i], vector_cells(vb)[i]);
  }
  vm.drop(2);
  return equal;
}

}  // namespace nlv
