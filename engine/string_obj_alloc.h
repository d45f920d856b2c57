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

// Copies n units (of separate Strings). Most texts joined are short: up to
// 32 bytes the copy is two overlapping moves of the widest size that fits,
// not a call.
inline void copy_string_units(char16_t* to, const char16_t* from, int32_t n) {
  size_t bytes = sizeof(char16_t) * size_t(n);
  auto* d = reinterpret_cast<uint8_t*>(to);
  auto* s = reinterpret_cast<const uint8_t*>(from);
  auto two_moves = [&](auto word) {
    decltype(word) head, tail;
    std::memcpy(&head, s, sizeof word);
    std::memcpy(&tail, s + bytes - sizeof word, sizeof word);
    std::memcpy(d, &head, sizeof word);
    std::memcpy(d + bytes - sizeof word, &tail, sizeof word);
  };
  using wide = uint64_t __attribute__((vector_size(16)));
  if (bytes > 32)
    std::memcpy(d, s, bytes);
  else if (bytes >= 16)
    two_moves(wide{});
  else if (bytes >= 8)
    two_moves(uint64_t{});
  else if (bytes >= 4)
    two_moves(uint32_t{});
  else if (bytes)
    *to = *from;
}

}  // namespace nlv
