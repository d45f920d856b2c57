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

// Moves a value into the current space and answers the moved value: an
// object reference keeps its sub-index; immediates and objects already moved
// come back unchanged.
value gc_move(VM& vm, value v);

}  // namespace nlv
