// Heap object layouts. Every object starts with its record pointer, is
// 8-aligned and takes at least 16 bytes, so that a moved object can hold its
// forward value. Values inside objects are 8-aligned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/qv_assert.h"
#include "engine/dispatch.h"

namespace nlv {

constexpr size_t round_up8(size_t n) { return (n + 7) & ~size_t(7); }
constexpr size_t min_object_size = 16;

struct heap_header {
  const dispatch* record;
};

// What a moved object turns into during a collection.
struct broken_heart_object {
  const dispatch* record;
  value forward;
};
static_assert(sizeof(broken_heart_object) == min_object_size);

// Tuple family: Tuple, CompiledCode, HashTable and the environments.
struct tuple_object {
  const dispatch* record;
  int32_t count;
  int32_t reserved;
};
static_assert(sizeof(tuple_object) == 16);
inline value* tuple_items(tuple_object* t) { return reinterpret_cast<value*>(t + 1); }
inline size_t tuple_footprint(int32_t count) {
  return sizeof(tuple_object) + sizeof(value) * size_t(count);
}

// Structure family: a fixed number of fields; the generic Structure takes the
// count from its record's data size.
struct structure_object {
  const dispatch* record;
};
inline value* structure_fields(structure_object* s) { return reinterpret_cast<value*>(s + 1); }
inline size_t structure_footprint(int32_t fields) {
  size_t n = sizeof(structure_object) + sizeof(value) * size_t(fields);
  return n < min_object_size ? min_object_size : n;
}

// String: UTF-16 units followed by a 0 unit.
struct string_object {
  const dispatch* record;
  int32_t length;
};
inline char16_t* string_units(string_object* s) {
  return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(s) + 12);
}
inline size_t string_footprint(int32_t length) {
  return round_up8(12 + 2 * (size_t(length) + 1));
}

// Bytes: two spare values kept for the Bytes class, then the bytes.
struct bytes_object {
  const dispatch* record;
  int32_t length;
  int32_t reserved;
  value extra[2];
};
static_assert(sizeof(bytes_object) == 32);
inline uint8_t* bytes_payload(bytes_object* b) { return reinterpret_cast<uint8_t*>(b + 1); }
inline size_t bytes_footprint(int32_t length) {
  return sizeof(bytes_object) + round_up8(size_t(length));
}

// Object family (also Math). The flags word is engine-internal; Arrays keep
// theirs at the same offset.
struct object_object {
  const dispatch* record;
  uint32_t flags;
  int32_t member_count;
  value cls;        // class or prototype
  value members;    // a PropertyTuple chain (VM::chain_end when empty) or a HashTable
};
static_assert(sizeof(object_object) == 32);

// Class and Namespace.
struct class_object : object_object {
  value name;
  value catch_all;  // a Property, or undefined
  value enclosing;  // the namespace current when the class was made
};

// Function and Property closures.
struct function_object : object_object {
  value code;       // CompiledCode
  value captured;   // environment
  value root_namespace;
  value current_namespace;
};

// Native objects: the link to the next native object of the same space sits
// past the first 16 bytes, so it survives the object's turning into a
// BrokenHeart; the instance data follows.
struct cobject_object : object_object {
  value next_native;
};
inline uint8_t* cobject_data(cobject_object* o) { return reinterpret_cast<uint8_t*>(o + 1); }
inline size_t cobject_footprint(int32_t data_size) {
  return sizeof(cobject_object) + round_up8(size_t(data_size));
}

template <class T>
inline T* object_at(value v) {
  return ptr_of<T>(v);
}
// The same for a value known to be a heap reference, whose bits are the
// address itself.
template <class T>
inline T* heap_object_at(value v) {
  QV_ASSERT(is_heap_ref(v));
  return reinterpret_cast<T*>(uintptr_t(v.bits));
}

}  // namespace nlv
