// Frames on the operand stack. A call's frame record sits right below the
// cells of its variable environment, which is a StackEnvironment sharing its
// storage with the stack: element 0 (the enclosing environment) and element 1
// (a spare cell) were pushed last, the variables before them, so variable k
// of an environment of count n is element n - k and variable 1 (`this`) is
// the cell right below the callee's.
//
// Cell counts come from the record sizes; nothing here assumes a width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/objects.h"
#include "engine/vm.h"

namespace nlv {

// The record of a script call and of a call started by a native entry.
struct call_frame {
  const frame_kind* kind;
  uint64_t link;
  value saved_environment;
  value saved_root_namespace;
  value saved_namespace;
  value saved_code;
  uint32_t saved_ip_offset;
  // The callee's own argument count, as ARGSGE reads it: VM::arg_count is
  // the count of the innermost native's call only, which script calls
  // neither set nor put back.
  int32_t arg_count;
  tuple_object env;  // the header of the call's StackEnvironment
};

// The callee of a call frame: the cell right after its environment, which
// the caller pushed first and nothing writes while the call runs (it is no
// variable), so the frame keeps no copy of it.
inline value call_frame_callee(call_frame* f) { return tuple_items(&f->env)[f->env.count]; }

// The record of a block with its own variables (FRAME).
struct block_frame {
  const frame_kind* kind;
  uint64_t link;
  value saved_environment;
  tuple_object env;
};

template <class T>
constexpr size_t cells_of = sizeof(T) / sizeof(value);
static_assert(sizeof(call_frame) % sizeof(value) == 0);
static_assert(sizeof(block_frame) % sizeof(value) == 0);

// Cells a call needs beyond its arguments: the record and the two
// environment cells pushed before it.
constexpr size_t call_frame_cells = cells_of<call_frame> + 2;
constexpr size_t block_frame_cells = cells_of<block_frame> + 2;

// The caller's cache slot of the call whose frame is at `frame`, picked by
// the frame's address. Frames of live calls made by compiled code lie at
// least 14 cells apart (the record, the environment's two cells, the callee,
// `this` and `!next`), so the slots of nearby frames seldom coincide; frames
// that share one (a call of no parameters and its caller's may, or a stack
// that moved) only lose the copy, since a copy is used only by the frame it
// names. The slot's index (the address over 16 cells, modulo the count) is
// taken as its byte offset at once: the address shifted by the ratio of the
// two sizes, then masked.
inline VM::caller_cache& caller_cache_of(VM& vm, const value* frame) {
  constexpr size_t frame_spacing = 16 * sizeof(value);
  constexpr size_t slot_size = sizeof(VM::caller_cache);
  static_assert(slot_size == 64 && frame_spacing == 2 * slot_size, "the shift below");
  static_assert((VM::caller_cache_count & (VM::caller_cache_count - 1)) == 0);
  uintptr_t offset = (reinterpret_cast<uintptr_t>(frame) >> 1) & ((VM::caller_cache_count - 1) * slot_size);
  return *reinterpret_cast<VM::caller_cache*>(reinterpret_cast<char*>(vm.caller_caches) + offset);
}

// A call made by the interpreter's code.
extern const frame_kind script_frame_kind;
// The same, when its entry kept the caller's interpreter cache in
// caller_cache_of(frame), which its return puts back; a script frame's
// caller has its cache rebuilt instead. A kind of its own, so that the
// common return tells both by the one test of the kind it makes anyway.
extern const frame_kind kept_cache_frame_kind;
extern const frame_kind native_entry_frame_kind;
extern const frame_kind block_frame_kind;

// Also read at the stack end (no frame), whose cell answers null.
inline const frame_kind* frame_kind_at(const value* frame) {
  return *reinterpret_cast<const frame_kind* const*>(frame);
}
inline bool is_call_frame(const value* frame) {
  const frame_kind* k = frame_kind_at(frame);
  return k == &script_frame_kind || k == &native_entry_frame_kind || k == &kept_cache_frame_kind;
}
inline value* enclosing_frame(VM& vm, const value* frame) {
  QV_ASSERT(frame >= vm.stack_base && frame < vm.stack_end);
  QV_ASSERT(is_call_frame(frame) || frame_kind_at(frame) == &block_frame_kind);
  return decode_frame_link(vm.stack_end, reinterpret_cast<const call_frame*>(frame)->link);
}

// The environment value of a frame's StackEnvironment header.
inline value frame_environment(tuple_object* header) { return heap_value(header); }

// Variable k (1-based) of an environment of any kind.
inline value* environment_variable(value env, int k) {
  tuple_object* t = object_at<tuple_object>(env);
  return tuple_items(t) + (t->count - k);
}

}  // namespace nlv
