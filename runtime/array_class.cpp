// The Array class: the methods and properties of the engine's
// vectors, installed on the `Array` Type object.
//
// Every native works on the live vector behind a (possibly moved) array and
// re-reads its cells after anything that may collect or call a script: the
// array itself is read from the native's argument cells, which the collector
// keeps up to date, and element addresses are taken again after each step.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_entry.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/string_obj.h"
#include "engine/string_obj_alloc.h"
#include "engine/symbol.h"
#include "engine/value_text.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"
#include "runtime/sorting.h"
#include "runtime/wide_text_stream.h"

namespace nlv {

namespace {

using rt::native_args;

inline vector_object* vec(value array) { return live_vector(array); }
inline value* cells_of(value array) { return vector_cells(live_vector(array)); }

// The receiver of most methods: an Array, else error 5.
value array_self(VM& vm, const native_args& a) {
  value self = a.self();
  if (!is_array(self)) vm.throw_wrong_type(self);
  return self;
}

// The receiver of the others: an Array, else error 6 naming Array.
value array_self_typed(VM& vm, const native_args& a) {
  value self = a.self();
  if (!is_array(self)) vm.throw_wrong_type_expected(self, "Array");
  return self;
}

// ---- constructor and text --------------------------------------------------

value array_constructor(VM& vm) {
  native_args a(vm);
  int n = a.argc();
  value self = a.self();
  // `new Array(...)`: `this` is the empty array the Type object made, and
  // the cell above the callee holds it as the result of the expression.
  bool constructing = is_array(self) && a.result_cell() == self;
  if (!is_array(self)) self = make_array(vm, 0), a.self_cell() = self;
  array_resize(vm, a.self(), n);
  value* cells = cells_of(a.self());
  for (int i = 0; i < n; ++i) cells[i] = nothing_to_undefined(a[i]);
  // The live vector takes the new instance's place, never a moved one.
  value live = heap_value(vec(a.self()));
  if (constructing) a.result_cell() = live;
  return live;
}

// An Array of Strings alone joins straight into its result: one String of
// the known length, filled after it is made (the making may move the
// Array and its items, so they are read again from the argument cells).
// Copies the units of the String s to `to`; answers the place after them.
char16_t* copy_units(char16_t* to, value s) {
  int32_t n = string_length(s);
  copy_string_units(to, string_chars(s), n);
  return to + n;
}

value join_strings(VM& vm, native_args& a, int32_t length) {
  value result = make_string_to_fill(vm, length);
  vector_object* v = live_vector(a.self());
  bool has_separator = a.argc() >= 1;
  char16_t* to = string_chars(result);
  // Nothing allocates from here on: the separator is read once, and the
  // usual one of a single unit is stored as a unit.
  const char16_t* separator = has_separator ? string_chars(a[0]) : u",";
  int32_t separator_length = has_separator ? string_length(a[0]) : 1;
  for (int32_t i = 0; i < v->size; ++i) {
    if (i > 0) {
      if (separator_length == 1) {
        *to++ = separator[0];
      } else {
        copy_string_units(to, separator, separator_length);
        to += separator_length;
      }
    }
    to = copy_units(to, vector_cells(v)[i]);
  }
  return result;
}

value array_join(VM& vm) {
  native_args a(vm);
  value self = array_self_typed(vm, a);
  int32_t separator_length = a.string(0, {u",", 1}).length;
  // Texts of Strings are known before any is written: the buffer grows once.
  int64_t known = 0;
  bool all_strings = true;
  vector_object* v = live_vector(self);
  for (int32_t i = 0; i < v->size; ++i) {
    value e = vector_cells(v)[i];
    if (is_string(e))
      known += string_length(e);
    else
      all_strings = false;
  }
  if (v->size > 1) known += int64_t(v->size - 1) * separator_length;
  if (all_strings && known <= INT32_MAX) return join_strings(vm, a, int32_t(known));
  wide_text_stream out;
  out.reserve(int(std::min<int64_t>(known, INT32_MAX)));
  if (!join_array(vm, &a.self_cell(), a.argc() >= 1 ? &a.cell(0) : nullptr, out)) {
    // A stream that refuses text is never met here: the text stream grows.
  }
  return make_string(vm, out.data(), out.size());
}

value array_clone(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  return clone_array(vm, a.self());
}

// ---- adding and removing ----------------------------------------------------

// Grows the receiver by one cell per argument (at least one) and answers its
// old size; the new cells are the caller's to fill.
int32_t grow_by_arguments(VM& vm, native_args& a) {
  a.require(1);
  int k = a.argc();
  array_self(vm, a);
  int32_t size = vec(a.self())->size;
  if (int64_t(size) + k > INT32_MAX) vm.throw_out_of_memory();
  array_resize(vm, a.self(), size + k);
  return size;
}

value array_push(VM& vm) {
  native_args a(vm);
  int k = a.argc();
  // The common push, of one value onto an Array with room for it, is stored
  // in place (an Array that outgrew its first vector, in the one it moved
  // to); every other goes the readers' way, which raises the errors.
  if (value self = a.self(); k == 1 && is_heap_ref(self)) {
    vector_object* v = heap_object_at<vector_object>(self);
    if (v->record != &array_dispatch) v = v->record == &moved_vector_dispatch ? live_vector(self) : nullptr;
    if (v && v->size < v->capacity) {
      value pushed = a[0];
      vector_cells(v)[v->size++] = nothing_to_undefined(pushed);
      return pushed;
    }
  }
  int32_t size = grow_by_arguments(vm, a);
  value* cells = cells_of(a.self());
  for (int i = 0; i < k; ++i) cells[size + i] = nothing_to_undefined(a[i]);
  return a[k - 1];
}

value array_unshift(VM& vm) {
  native_args a(vm);
  int k = a.argc();
  int32_t size = grow_by_arguments(vm, a);
  value* cells = cells_of(a.self());
  for (int32_t i = size - 1; i >= 0; --i) cells[i + k] = cells[i];
  for (int i = 0; i < k; ++i) cells[i] = nothing_to_undefined(a[i]);
  return a[k - 1];
}

// Removes cell i of the live vector and answers what it held.
value remove_at(vector_object* v, int32_t i) {
  value* cells = vector_cells(v);
  value out = cells[i];
  for (int32_t j = i; j + 1 < v->size; ++j) cells[j] = cells[j + 1];
  cells[--v->size] = undefined_value;
  return out;
}

value array_pop(VM& vm) {
  native_args a(vm);
  vector_object* v = vec(array_self(vm, a));
  if (v->size == 0) return nothing_value;
  return remove_at(v, v->size - 1);
}

value array_shift(VM& vm) {
  native_args a(vm);
  vector_object* v = vec(array_self(vm, a));
  if (v->size == 0) return nothing_value;
  return remove_at(v, 0);
}

value array_remove(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  int32_t i = a.integer(0);
  vector_object* v = vec(a.self());
  if (i < 0 || i >= v->size) return nothing_value;
  return remove_at(v, i);
}

value array_remove_by_value(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  a.require(1);
  // Loose equality may convert (and so allocate): the size is read again at
  // every step.
  for (int32_t i = 0; i < vec(a.self())->size; ++i) {
    if (vm.loose_equal(cells_of(a.self())[i], a[0])) {
      vector_object* v = vec(a.self());
      if (i >= v->size) break;
      return remove_at(v, i);
    }
  }
  return nothing_value;
}

// ---- whole-array operations ---------------------------------------------------

value array_concat(VM& vm) {
  native_args a(vm);
  array_self(vm, a);
  int k = a.argc();
  if (k == 0) return a.self();
  int64_t total = vec(a.self())->size;
  for (int i = 0; i < k; ++i) total += is_array(a[i]) ? vec(a[i])->size : 1;
  if (total > INT32_MAX) vm.throw_out_of_memory();
  value out = make_array(vm, int32_t(total));
  value* dst = cells_of(out);
  int32_t n = vec(a.self())->size;
  value* src = cells_of(a.self());
  int32_t at = 0;
  for (int32_t j = 0; j < n; ++j) dst[at++] = src[j];
  for (int i = 0; i < k; ++i) {
    value v = a[i];
    if (is_array(v)) {
      vector_object* w = vec(v);
      for (int32_t j = 0; j < w->size; ++j) dst[at++] = vector_cells(w)[j];
    } else {
      dst[at++] = nothing_to_undefined(v);
    }
  }
  return out;
}

value array_reverse(VM& vm) {
  native_args a(vm);
  vector_object* v = vec(array_self(vm, a));
  value* cells = vector_cells(v);
  for (int32_t i = 0, j = v->size - 1; i < j; ++i, --j) {
    value t = cells[i];
    cells[i] = cells[j];
    cells[j] = t;
  }
  return a.self();
}

value array_slice_method(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  int32_t start = a.integer(0);
  int32_t end = a.integer(1, -1);
  return array_slice(vm, a.self(), start, end);
}

value array_splice(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  int32_t start = a.integer(0);
  int32_t count = a.integer(1, -1);
  int32_t s = vec(a.self())->size;
  if (start < 0) start += s;
  if (start < 0 || start > s) return undefined_value;
  if (count < 0 || int64_t(start) + count > s) count = s - start;
  int64_t n = 0;
  for (int i = 2; i < a.argc(); ++i) n += is_array(a[i]) ? vec(a[i])->size : 1;
  if (int64_t(s) + n - count > INT32_MAX) vm.throw_out_of_memory();
  value removed = make_array(vm, count);
  vm.push_checked(removed);
  {
    value* src = cells_of(a.self());
    value* dst = cells_of(vm.stack_top());
    for (int32_t i = 0; i < count; ++i) dst[i] = src[start + i];
  }
  int32_t tail = s - start - count;
  if (n > 0) {
    // Inserted arrays are read after the resize: one of them may be the
    // receiver itself, whose cells are then taken from the copy made first.
    value old = clone_array(vm, a.self());
    vm.push_checked(old);
    array_resize(vm, a.self(), int32_t(s + n - count));
    value* cells = cells_of(a.self());
    value* before = cells_of(vm.stack_top());
    for (int32_t i = 0; i < tail; ++i) cells[start + n + i] = before[start + count + i];
    int32_t at = start;
    for (int i = 2; i < a.argc(); ++i) {
      value v = a[i];
      if (is_array(v)) {
        bool self_insert = vec(v) == vec(a.self());
        vector_object* w = self_insert ? vec(vm.stack_top()) : vec(v);
        for (int32_t j = 0; j < w->size; ++j) cells[at++] = vector_cells(w)[j];
      } else {
        cells[at++] = nothing_to_undefined(v);
      }
    }
    vm.drop(1);
  } else {
    value* cells = cells_of(a.self());
    for (int32_t i = 0; i < tail; ++i) cells[start + i] = cells[start + count + i];
    array_resize(vm, a.self(), s - count);
  }
  return vm.pop();
}

// ---- sorting -------------------------------------------------------------------

// The sorting order of values (compare mode 1), with integers decided inline.
struct value_order {
  VM& vm;
  value* cells;
  bool less(int32_t i, int32_t j) const {
    value x = cells[i], y = cells[j];
    if (is_int(x) && is_int(y)) return int_of(x) < int_of(y);
    return vm.compare(x, y, 1) < 0;
  }
  void swap(int32_t i, int32_t j) const {
    value t = cells[i];
    cells[i] = cells[j];
    cells[j] = t;
  }
};

// A script comparator over the copy held in a stack cell: the values are
// read from the copy's cells at every call, so nothing native is stale after
// the comparator collects.
struct script_order {
  repeated_call* call;
  value* copy_cell;
  value* fn_cell;
  bool less(int32_t i, int32_t j) const {
    value* cells = cells_of(*copy_cell);
    value args[2] = {cells[i], cells[j]};
    value r = (*call)(*fn_cell, 2, args);
    return is_int(r) && int_of(r) < 0;
  }
  void swap(int32_t i, int32_t j) const {
    value* cells = cells_of(*copy_cell);
    value t = cells[i];
    cells[i] = cells[j];
    cells[j] = t;
  }
};

value array_sort(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  if (a.argc() < 1) {
    // The ordering itself never calls scripts: sort the cells in place.
    // Comparing may convert Strings to numbers without allocating, so the
    // cell address stays valid.
    vector_object* v = vec(a.self());
    value_order order{vm, vector_cells(v)};
    rt::quicksort(order, 0, v->size - 1);
    return a.self();
  }
  value fn = a[0];
  if (!is_function(fn) && !is_native_function(fn)) vm.throw_wrong_type(fn);
  vm.push_checked(fn);
  value* fn_cell = vm.sp;
  vm.push_checked(clone_array(vm, a.self()));
  value* copy_cell = vm.sp;
  {
    repeated_call call(vm);
    script_order order{&call, copy_cell, fn_cell};
    rt::quicksort(order, 0, vec(*copy_cell)->size - 1);
  }
  // The comparator may have shrunk (or grown) the array: only as many cells
  // as both have are copied back.
  vector_object* dst = vec(a.self());
  vector_object* src = vec(*copy_cell);
  int32_t n = dst->size < src->size ? dst->size : src->size;
  for (int32_t i = 0; i < n; ++i) vector_cells(dst)[i] = vector_cells(src)[i];
  vm.drop(2);
  return a.self();
}

// ---- searching ---------------------------------------------------------------------

value array_index_of(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  a.require(1);
  for (int32_t i = 0; i < vec(a.self())->size; ++i)
    if (vm.loose_equal(cells_of(a.self())[i], a[0])) return int_value(i);
  return a.argc() >= 2 ? a[1] : int_value(-1);
}

value array_last_index_of(VM& vm) {
  native_args a(vm);
  array_self_typed(vm, a);
  a.require(1);
  for (int32_t i = vec(a.self())->size - 1; i >= 0; --i) {
    if (i >= vec(a.self())->size) continue;
    if (vm.loose_equal(cells_of(a.self())[i], a[0])) return int_value(i);
  }
  return a.argc() >= 2 ? a[1] : int_value(-1);
}

// ---- callbacks -------------------------------------------------------------------------

// map and filter: the result is built in a stack cell; the size of the
// receiver is read again at every step, so a callback may change it. The
// callback's calls share one entry (repeated_call), made once the result's
// cell is pushed: the stack is back there at every call.
value map_or_filter(VM& vm, bool filter) {
  native_args a(vm);
  array_self_typed(vm, a);
  a.function(0);
  bool has_receiver = a.argc() >= 2;
  vm.push_checked(make_array(vm, vec(a.self())->size));
  value* out_cell = vm.sp;
  int32_t kept = 0;
  repeated_call call(vm);
  for (int32_t i = 0; i < vec(a.self())->size; ++i) {
    value args[3] = {cells_of(a.self())[i], int_value(i), a.self()};
    value r = has_receiver ? call.call_this(a[1], a[0], 3, args) : call(a[0], 3, args);
    value keep;
    if (filter) {
      if (!vm.to_bool(r)) continue;
      // The element is read again: the callback may have changed it, or
      // shrunk the array below i.
      if (i >= vec(a.self())->size) break;
      keep = cells_of(a.self())[i];
    } else {
      if (r == nothing_value) continue;
      keep = r;
    }
    if (kept >= vec(*out_cell)->size) {
      vm.push_checked(keep);
      array_resize(vm, *out_cell, kept + 1);
      keep = vm.pop();
    }
    cells_of(*out_cell)[kept++] = nothing_to_undefined(keep);
  }
  if (kept != vec(*out_cell)->size) array_resize(vm, *out_cell, kept);
  return vm.pop();
}

value array_map(VM& vm) { return map_or_filter(vm, false); }
value array_filter(VM& vm) { return map_or_filter(vm, true); }

value reduce(VM& vm, bool right) {
  native_args a(vm);
  array_self_typed(vm, a);
  a.function(0);
  int32_t size = vec(a.self())->size;
  int32_t i;
  if (a.argc() >= 2) {
    vm.push_checked(a[1]);
    i = right ? size - 1 : 0;
  } else {
    if (size == 0) return nothing_value;
    vm.push_checked(right ? cells_of(a.self())[size - 1] : cells_of(a.self())[0]);
    i = right ? size - 2 : 1;
  }
  value* acc = vm.sp;
  repeated_call call(vm);
  for (;; right ? --i : ++i) {
    int32_t n = vec(a.self())->size;
    if (right) {
      if (i < 0) break;
      if (i >= n) {
        i = n;  // the array shrank: go on from its new end
        continue;
      }
    } else if (i >= n) {
      break;
    }
    value args[4] = {*acc, cells_of(a.self())[i], int_value(i), a.self()};
    *acc = call(a[0], 4, args);
  }
  return vm.pop();
}

value array_reduce(VM& vm) { return reduce(vm, false); }
value array_reduce_right(VM& vm) { return reduce(vm, true); }

// ---- properties ---------------------------------------------------------------------------

value array_of_property(VM& vm, value obj) {
  if (!is_array(obj)) vm.throw_wrong_type(obj);
  return obj;
}

void set_length(VM& vm, value obj, value v) {
  array_of_property(vm, obj);
  if (!is_int(v)) vm.throw_wrong_type(v);
  array_set_length(vm, obj, int_of(v));
}

value get_first(VM& vm, value obj) {
  vector_object* v = vec(array_of_property(vm, obj));
  return v->size ? vector_cells(v)[0] : nothing_value;
}

value get_last(VM& vm, value obj) {
  vector_object* v = vec(array_of_property(vm, obj));
  return v->size ? vector_cells(v)[v->size - 1] : nothing_value;
}

void set_end(VM& vm, value obj, value v, bool last) {
  array_of_property(vm, obj);
  vm.push_checked(v);
  vm.push_checked(obj);
  if (vec(obj)->size == 0) array_resize(vm, obj, 1);
  obj = vm.pop();
  v = vm.pop();
  vector_object* w = vec(obj);
  vector_cells(w)[last ? w->size - 1 : 0] = nothing_to_undefined(v);
}

void set_first(VM& vm, value obj, value v) { set_end(vm, obj, v, false); }
void set_last(VM& vm, value obj, value v) { set_end(vm, obj, v, true); }

native_method array_methods[] = {
    kit::method("this", array_constructor),
    kit::method("toString", array_join),
    kit::method("valueOf", array_join),
    kit::method("clone", array_clone),
    kit::method("push", array_push),
    kit::method("unshift", array_unshift),
    kit::method("pop", array_pop),
    kit::method("shift", array_shift),
    kit::method("concat", array_concat),
    kit::method("join", array_join),
    kit::method("reverse", array_reverse),
    kit::method("slice", array_slice_method),
    kit::method("splice", array_splice),
    kit::method("sort", array_sort),
    kit::method("indexOf", array_index_of),
    kit::method("lastIndexOf", array_last_index_of),
    kit::method("remove", array_remove),
    kit::method("removeByValue", array_remove_by_value),
    kit::method("map", array_map),
    kit::method("reduce", array_reduce),
    kit::method("reduceRight", array_reduce_right),
    kit::method("filter", array_filter),
    {nullptr, nullptr, {}, nullptr},
};

native_property array_properties[] = {
    kit::property("length", array_length_getter, set_length),
    kit::property("first", get_first, set_first),
    kit::property("last", get_last, set_last),
    {nullptr, nullptr, {}, {}, nullptr},
};

}  // namespace

bool join_array(VM& vm, value* array_cell, value* separator_cell, stream& out) {
  array_print_guard guard(vm, *array_cell);
  if (guard.is_recursive()) return out.put_str("<recursive reference!>");
  for (int32_t i = 0; i < live_vector(guard.array())->size; ++i) {
    if (i > 0) {
      if (separator_cell) {
        if (!out.put_value(vm, *separator_cell)) return false;
      } else if (!out.put(',')) {
        return false;
      }
    }
    if (!write_text(vm, vector_cells(live_vector(guard.array()))[i], out)) return false;
  }
  return true;
}

void install_array_class(VM& vm) {
  vm.array_class = define_type_object(vm.root_scope(), "Array", &array_dispatch);
  add_native_methods(vm, &vm.array_class, array_methods);
  add_native_properties(vm, &vm.array_class, array_properties);
}

}  // namespace nlv
