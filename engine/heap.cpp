// Counted system blocks, heap spaces, bump allocation and heap growth.
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/alloc_fail.h"
#include "core/qv_assert.h"
#include "engine/error.h"
#include "engine/objects.h"
#include "engine/vm.h"

namespace nlv {

namespace {

struct block_prefix {
  size_t total;
};
static_assert(sizeof(block_prefix) <= block_prefix_size);

// A heap value keeps 48 address bits and the tag word must stay below the
// object-reference range, so every heap byte lies below 2^47.
bool address_fits(const void* p, size_t size) {
  return uintptr_t(p) + size < (uintptr_t(1) << 47);
}

}  // namespace

system_allocator& block_allocator() {
  static system_allocator allocate = std::malloc;
  return allocate;
}

void* VM::alloc_plain_block(size_t size) {
  if (size > SIZE_MAX - block_prefix_size) return nullptr;
  size_t total = size + block_prefix_size;
  void* raw = tool::allocation_fails() ? nullptr : block_allocator()(total);
  if (!raw) return nullptr;
  static_cast<block_prefix*>(raw)->total = total;
  counted_bytes += total;
  counted_blocks += 1;
  return static_cast<uint8_t*>(raw) + block_prefix_size;
}

void* VM::alloc_block(size_t size) {
  void* block = alloc_plain_block(size);
  if (!block) throw not_enough_memory_error{size};
  std::memset(block, 0, size);
  return block;
}

void VM::free_block(VM* vm, void* block) {
  if (!block) return;
  void* raw = static_cast<uint8_t*>(block) - block_prefix_size;
  if (vm) {
    vm->counted_bytes -= static_cast<block_prefix*>(raw)->total;
    vm->counted_blocks -= 1;
  }
  std::free(raw);
}

space* VM::create_space(size_t size) {
  if (size > SIZE_MAX - sizeof(space) - 8) return nullptr;
  void* block = alloc_plain_block(sizeof(space) + size);
  if (!block) return nullptr;
  if (!address_fits(block, sizeof(space) + size)) {
    free_block(this, block);
    return nullptr;
  }
  auto* s = static_cast<space*>(block);
  s->start = reinterpret_cast<uint8_t*>(s + 1);
  s->free = s->start;
  s->end = s->start + size;
  s->native_list = value{};
  s->growing = false;
  return s;
}

value VM::bump(size_t n) {
  uint8_t* p = current_space->free;
  std::memset(p, 0, n);
  current_space->free = p + n;
  return heap_value(p);
}

// A request fits when it ends strictly before the end of the space.
static bool fits(const space* s, size_t n) { return n < s->left(); }

// In the stress build every allocation takes the path that collects, so the
// growth rule is exercised exactly as when the space fills.
#if QV_GC_STRESS
constexpr bool collect_always = true;
#else
constexpr bool collect_always = false;
#endif

// Whether live bytes leave a space of `size` bytes tight: less than a
// quarter of the live size free, so that collecting in place would soon
// copy everything live again.
static bool tight(size_t size, size_t live) { return size - live < live / 4; }

// Makes both larger spaces before anything moves, so a failure (false)
// leaves the heap as it was; the new size holds the live data and the request
// with as much again free, and is never below the current size. Leaving only
// a quarter free made a steadily growing heap collect (and copy everything
// live) after every quarter of new data: the copying then outweighed the
// program. With the live size free again, the copies of a growing heap sum to
// a small multiple of its final size. The live size is taken as the current
// space's used bytes: exact after a collection, an upper bound before one.
static bool try_grow(VM& vm, size_t n) {
  if (vm.heap_increment == 0) return false;
  size_t live = vm.current_space->used();
  size_t limit = SIZE_MAX / 4;
  if (n > limit || live > limit) return false;
  size_t want = live + n;
  want += want + 8;
  if (want > limit) return false;
  size_t size = (want + vm.heap_increment - 1) / vm.heap_increment * vm.heap_increment;
  if (size < vm.current_space->size()) size = vm.current_space->size();
  space* first = vm.create_space(size);
  if (!first) return false;
  space* second = vm.create_space(size);
  if (!second) {
    VM::free_block(&vm, first);
    return false;
  }
  size_t before = vm.current_space->size();
  VM::free_block(&vm, vm.other_space);
  vm.other_space = first;
  vm.collect_garbage();
  VM::free_block(&vm, vm.other_space);
  vm.other_space = second;
  bool growing = tight(before, vm.current_space->used());
  first->growing = growing;
  second->growing = growing;
  return true;
}

// Only the VM's own thread allocates; other threads touch nothing but the
// pinned ring, which a bump leaves alone. So the lock is taken only on the
// way to a collection, which walks that ring.
value VM::allocate(size_t n) {
  QV_ASSERT(n >= min_object_size && n % 8 == 0);
  if (fits(current_space, n) && (!collect_always || collecting_)) [[likely]]
    return bump(n);
  tool::auto_lock hold(lock_);
  // Nothing may move while a collection is in progress.
  if (collecting_) heap_exhausted();
  // A heap still growing copies its live data once, straight into larger
  // spaces, instead of collecting in place and then copying it all again;
  // when the system has no room for them, the collection in place may still
  // free enough.
  if (current_space->growing && try_grow(*this, n)) return bump(n);
  collect_garbage();
  if (fits(current_space, n)) {
    if (!tight(current_space->size(), current_space->used()) || heap_increment == 0) {
      current_space->growing = other_space->growing = false;
      return bump(n);
    }
  }
  grow(n);
  return bump(n);
}

// Raising error_no_memory makes an Error object; when that cannot be had either, the
// error goes out with null in its place, as a stack overflow does.
void VM::heap_exhausted() {
  if (raising_out_of_memory_) {
    registers[0] = null_value;
    throw error_event(error_no_memory);
  }
  raising_out_of_memory_ = true;
  struct reset {
    bool& flag;
    ~reset() { flag = false; }
  } done{raising_out_of_memory_};
  throw_out_of_memory();
}

void VM::grow(size_t n) {
  if (!try_grow(*this, n)) heap_exhausted();
}

bool VM::maybe_collect(size_t n) {
  tool::auto_lock hold(lock_);
  bool due = n == 0 ? current_space->used() >= (2 * current_space->size()) / 3
                    : current_space->left() <= n;
  if (due) collect_garbage();
  return due;
}

}  // namespace nlv
