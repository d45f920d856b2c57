// The collector's scans of the kinds most of a heap is made of, member
// records, plain objects and Arrays: the records' own scan hooks and the
// collector's walk of the new space (which handles these kinds without a call
// through their records) share these, so the fields they move are named once.
#pragma once

#include "engine/heap.h"
#include "engine/object.h"
#include "engine/vector.h"

namespace nlv {

// Key, value and link of a member record; `move` answers a cell's moved
// value (gc_move, or the collector's own inlined form of it).
template <class Move>
inline void scan_member_record_fields(value record, Move move) {
  value* f = member_fields(record);
  f[member_key_field] = move(f[member_key_field]);
  f[member_value_field] = move(f[member_value_field]);
  f[member_next_field] = move(f[member_next_field]);
}

// Class (or prototype) and members of an object of any object kind.
template <class Move>
inline void scan_object_fields(value obj, Move move) {
  object_object* o = object_of(obj);
  o->cls = move(o->cls);
  o->members = move(o->members);
}

// The elements of an Array (the cells past its size hold nothing).
template <class Move>
inline void scan_array_cells(value array, Move move) {
  vector_object* vec = object_at<vector_object>(array);
  value* cells = vector_cells(vec);
  // Moving a cell copies other objects, never this one: its size holds.
  int32_t n = vec->size;
  for (int32_t i = 0; i < n; ++i) cells[i] = move(cells[i]);
}

// An Array's footprint: the header and every cell of its capacity.
inline size_t array_footprint(value array) {
  return sizeof(vector_object) + sizeof(value) * size_t(object_at<vector_object>(array)->capacity);
}

}  // namespace nlv
