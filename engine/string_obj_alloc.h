// Making a String inline, for the makers that write every unit themselves
// right after (concatenation): the header and the zeroed last word, and the
// bump of the space without the way that collects.
#pragma once

#include <cstring>

#include "engine/heap_alloc.h"
#include "engine/string_obj.h"

namespace nlv {

// Writes the header of a String of `length` units into n fresh bytes (its
// footprint). The terminating unit and the padding after it all lie in the
// last word, which is zeroed first (in the shortest Strings that word also
// holds the length).
inline string_object* start_string(uint8_t* p, size_t n, int32_t length) {
  static_assert(sizeof(string_object) <= 16 && alignof(string_object) == 8);
  std::memset(p + n - 8, 0, 8);
  auto* s = reinterpret_cast<string_object*>(p);
  s->record = &string_dispatch;
  s->length = length;
  return s;
}

// make_string_to_fill (0 <= length <= max_string_length) when the space has
// room without collecting: nothing moves, so the caller's Strings need no
// keeping. The zero value otherwise.
inline value try_make_string_to_fill(VM& vm, int32_t length) {
  size_t n = string_footprint(length);
  value made = try_allocate_unfilled(vm, n);
  // A fresh heap reference: its bits are the address.
  if (value_is_set(made)) start_string(reinterpret_cast<uint8_t*>(uintptr_t(made.bits)), n, length);
  return made;
}

}  // namespace nlv
