// The VM's counted system blocks and its two heap spaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/value.h"

namespace nlv {

// Thrown when a zero-filled counted block cannot be had.
struct not_enough_memory_error {
  size_t size;
};

// Every block a VM takes from the system carries this prefix with its total
// size, so the VM can keep its memory counters.
constexpr size_t block_prefix_size = 16;

// One semispace: bump allocation between start and end.
struct space {
  uint8_t* start;
  uint8_t* free;
  uint8_t* end;
  // The most recently allocated native object of this space (all zero when
  // none); each native object links to the next.
  value native_list;
  // Set on both spaces by a growth whose live data would have left the
  // spaces before it tight: the heap is still growing, so the next full
  // space grows again rather than first collecting in place.
  bool growing;

  size_t size() const { return size_t(end - start); }
  size_t used() const { return size_t(free - start); }
  size_t left() const { return size_t(end - free); }
  bool holds(const void* p) const {
    return static_cast<const uint8_t*>(p) >= start && static_cast<const uint8_t*>(p) < end;
  }
};

// Where counted blocks come from: malloc, unless a test stands in to see
// how the VM copes with an exhausted system.
using system_allocator = void* (*)(size_t size);
system_allocator& block_allocator();

// Whether a value may need moving: one unsigned compare covers both
// reference ranges (heap references 1 .. 2^48-1 and object references with
// tag words 0x1000'0000 .. 0x1FFF'FFFF); integers, symbols, floats and the
// zero word fall outside.
inline bool may_refer_to_heap(value v) {
  return v.bits - 1 < (uint64_t(0x20000000) << 32) - 1;
}

// The out-of-line part of gc_move, for values may_refer_to_heap admits.
value gc_move_reference(VM& vm, value v);

// Moves a value into the current space and answers the moved value: an
// object reference keeps its sub-index; immediates and objects already moved
// come back unchanged. Most cells a collection visits hold integers, symbols
// or floats, so those are answered here without a call.
inline value gc_move(VM& vm, value v) {
  if (may_refer_to_heap(v)) return gc_move_reference(vm, v);
  return v;
}

}  // namespace nlv
