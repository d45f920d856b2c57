// Structures and the generic Structure record.
#include "engine/struct.h"

#include "engine/error.h"
#include "engine/heap.h"
#include "engine/record.h"
#include "engine/roots.h"
#include "engine/stream.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// Field counts whose footprint still fits a 32-bit size.
constexpr int32_t max_fields = (INT32_MAX - sizeof(structure_object)) / sizeof(value);

structure_object* allocate_structure(VM& vm, const dispatch* record, int32_t n) {
  // Checked before the footprint is computed, which past max_fields would not fit 32 bits.
  if (n < 0 || n > max_fields) vm.throw_out_of_memory();
  auto* s = object_at<structure_object>(vm.allocate(structure_footprint(n)));
  s->record = record;
  return s;
}

}  // namespace

value make_structure(VM& vm, const dispatch* record, int32_t n) {
  structure_object* s = allocate_structure(vm, record, n);
  value* fields = structure_fields(s);
  // The fields get a valid value before anything else can allocate, since a collection scans them.
  for (int32_t i = 0; i < n; ++i) fields[i] = undefined_value;
  return heap_value(s);
}

value make_structure_from(VM& vm, const dispatch* record, int32_t n, const value* values) {
  vm.check_stack(size_t(n < 0 ? 0 : n));
  // The VM stack keeps the values reachable while the allocation may collect. Pushed last to
  // first, they pop in field order: for n = 3 the pushes take values 2, 1, 0 and the pops fill
  // fields 0, 1, 2. A negative n pushes nothing and is refused by allocate_structure.
  for (int32_t i = n - 1; i >= 0; --i) vm.push(values[i]);
  structure_object* s = allocate_structure(vm, record, n);
  value* fields = structure_fields(s);
  for (int32_t i = 0; i < n; ++i) fields[i] = nothing_to_undefined(vm.pop());
  return heap_value(s);
}

void scan_fields(VM& vm, value s, int32_t n) {
  value* fields = structure_fields(object_at<structure_object>(s));
  // A collection may move what a field refers to, so the field takes the reference gc_move
  // returns.
  for (int32_t i = 0; i < n; ++i) fields[i] = gc_move(vm, fields[i]);
}

size_t structure_size(value s) { return structure_footprint(record_of(s)->data_size); }

void structure_scan(VM& vm, value s) { scan_fields(vm, s, record_of(s)->data_size); }

bool structure_print(VM& vm, value s, stream& out, uint8_t) {
  // Printing a field may collect and move s, so it is kept here and its record and fields are read
  // through it afresh on each pass.
  protect1 keep(vm, &s);
  if (!out.put('[') || !out.put_str(record_of(s)->name) || !out.put(' ')) return false;
  for (int32_t i = 0; i < record_of(s)->data_size; ++i) {
    if (i > 0 && !out.put(',')) return false;
    if (!out.put_value(vm, structure_field(s, i))) return false;
  }
  return out.put(']');
}

constinit const dispatch structure_dispatch = [] {
  dispatch d = record_with_defaults("Structure", &structure_dispatch, structure_size, structure_scan);
  d.print = structure_print;
  return d;
}();

}  // namespace nlv
