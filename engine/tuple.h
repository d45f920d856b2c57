// Tuples: a counted run of values. Besides plain tuples, compiled code, hash
// tables and environments share this shape.
#pragma once

#include <cstdint>

#include "engine/objects.h"

namespace nlv {

// A tuple of the record with n undefined values. May collect.
value make_tuple(VM& vm, const dispatch* record, int32_t n);
value make_plain_tuple(VM& vm, int32_t n);
// A tuple of the record holding a copy of the n values at `from`, which
// lie outside the heap (on the operand stack, say) and stay rooted there:
// they are read after the allocation. May collect.
value make_tuple_copy(VM& vm, const dispatch* record, int32_t n, const value* from);

inline int32_t tuple_count(value t) { return object_at<tuple_object>(t)->count; }
inline value tuple_get(value t, int32_t i) { return tuple_items(object_at<tuple_object>(t))[i]; }
inline void tuple_set(value t, int32_t i, value v) {
  tuple_items(object_at<tuple_object>(t))[i] = nothing_to_undefined(v);
}

// Hooks of the tuple family.
size_t tuple_size(value t);
void tuple_scan(VM& vm, value t);
// A stack environment lives on the operand stack and never moves.
value stack_environment_copy(VM& vm, value env);
// Every reference to an outgrown environment leads to the one that replaced
// it (its element 0).
value moved_environment_copy(VM& vm, value env);

}  // namespace nlv
