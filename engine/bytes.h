// Bytes objects: a fixed-length run of bytes on the collected heap, with two
// spare values that travel with it (the second one holds the path of bytes
// that were loaded from a file).
#pragma once

#include <cstdint>

#include "engine/objects.h"

namespace nlv {

// A Bytes object of `length` bytes copied from `source`, or zero bytes when
// source is null; both spare values undefined. A negative length raises
// error_index_out_of_bounds. May collect.
value make_bytes(VM& vm, const void* source, int32_t length);
// Every byte equal to `fill`. May collect.
value make_bytes_filled(VM& vm, uint8_t fill, int32_t length);

inline int32_t bytes_length(value b) { return object_at<bytes_object>(b)->length; }
inline uint8_t* bytes_data(value b) { return bytes_payload(object_at<bytes_object>(b)); }
// Unchecked: the caller keeps 0 <= index < length.
inline uint8_t bytes_get(value b, int32_t index) { return bytes_data(b)[index]; }
inline void bytes_set(value b, int32_t index, uint8_t byte) { bytes_data(b)[index] = byte; }
inline value bytes_extra(value b, int i) { return object_at<bytes_object>(b)->extra[i]; }
inline void set_bytes_extra(value b, int i, value v) {
  object_at<bytes_object>(b)->extra[i] = nothing_to_undefined(v);
}

// Hooks of the Bytes record (`new Bytes` makes an empty one).
size_t bytes_size(value b);
void bytes_scan(VM& vm, value b);
uint32_t bytes_hash(value b);
bool bytes_print(VM& vm, value b, stream& out, uint8_t flag);
// b[k] reads the byte as an Integer; b[k] = v stores the low 8 bits of v.
value bytes_get_item(VM& vm, value b, value key);
void bytes_set_item(VM& vm, value b, value key, value v);

}  // namespace nlv
