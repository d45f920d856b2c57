// Structures: heap objects with a fixed number of value fields, known from
// their type record (property tuples, Error objects and generic records
// whose data size is their field count).
#pragma once

#include <cstdint>

#include "engine/objects.h"

namespace nlv {

// n undefined fields. May collect.
value make_structure(VM& vm, const dispatch* record, int32_t n);
// Fields 0 .. n-1 are the given values, which stay safe across the
// allocation. May collect.
value make_structure_from(VM& vm, const dispatch* record, int32_t n, const value* values);

inline value structure_field(value s, int32_t i) {
  return structure_fields(object_at<structure_object>(s))[i];
}
inline void set_structure_field(value s, int32_t i, value v) {
  structure_fields(object_at<structure_object>(s))[i] = nothing_to_undefined(v);
}

// Hooks of the generic Structure, which takes its field count from the
// record's data size.
size_t structure_size(value s);
void structure_scan(VM& vm, value s);
bool structure_print(VM& vm, value s, stream& out, uint8_t flag);

// Moves each of n fields of a structure through the collector.
void scan_fields(VM& vm, value s, int32_t n);

}  // namespace nlv
