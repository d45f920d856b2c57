// Calls: the set-up that checks and completes a call's arguments and enters
// the callee's frame, method resolution, leaving frames, block frames and
// the move of stack environments to the heap that closures need.
//
// Argument layout, pushed in this order: the callee, `this`, `!next` (the
// class where a method lookup continues), then the script arguments. The
// argument count of a call is the number of cells after the callee.
#pragma once

#include <cstdint>

#include "engine/frame.h"
#include "engine/function.h"
#include "engine/opcodes.h"
#include "engine/value.h"

namespace nlv {


// Method resolution (SEND): the receiver lies argc cells below the top, then
// the method (a name or a callable), the lookup object and the arguments.
// Answers as call_setup.
bool send_setup(VM& vm, int argc, const frame_kind* kind);


// FRAME: n undefined variables in a new block frame.
void enter_block_frame(VM& vm, int n);

// Moves the current environment chain to the heap (every StackEnvironment
// becomes a MovedEnvironment forwarding to its copy) and makes the copy
// current; answers it.
value close_environment(VM& vm);

// A MovedEnvironment is replaced by its heap copy.
inline value live_environment(value env) {
  while (value_is_type(env, &moved_environment_dispatch)) env = tuple_items(object_at<tuple_object>(env))[0];
  return env;
}

// The first byte of the code's bytecode, or null when the value is not a
// CompiledCode.
inline const uint8_t* bytecode_start(value code) {
  if (!is_compiled_code(code)) return nullptr;
  value bytes = tuple_items(object_at<tuple_object>(code))[0];
  return is_bytes(bytes) ? bytes_payload(object_at<bytes_object>(bytes)) : nullptr;
}
inline int32_t bytecode_length(value code) {
  if (!is_compiled_code(code)) return 0;
  value bytes = tuple_items(object_at<tuple_object>(code))[0];
  return is_bytes(bytes) ? object_at<bytes_object>(bytes)->length : 0;
}

// ---- the call set-up, inline so that the interpreter's calls need no
// function call of their own in the common case ---------------------------

// Gathers the surplus arguments of a rest function into an Array (may
// collect) and pushes it.
void push_rest_array(VM& vm, int surplus);
// The set-up of a closure whose code starts with AFRAMER.
bool call_rest_closure(VM& vm, int argc, const frame_kind* kind, value* callee,
                       int32_t caller_count);
// The call set-up of every callee that is not a Function or a Property.
bool call_other(VM& vm, int argc, const frame_kind* kind, value* callee);

// Writes the header of a frame's StackEnvironment of `count` elements and
// answers the environment.
inline value start_frame_environment(tuple_object* header, int32_t count) {
  header->record = &stack_environment_dispatch;
  header->count = count;
  header->reserved = 0;
  return frame_environment(header);
}

// A Function or a Property.
inline bool is_closure(value v) {
  if (!is_heap_ref(v)) return false;
  const dispatch* base = heap_record(v)->base;
  return base == &function_dispatch || base == &property_dispatch;
}

// The bytecode a closure runs: null when its code has nothing to run (no
// CompiledCode, no bytecode, or less than the 3-byte header).
inline const uint8_t* runnable_bytecode(value code) {
  if (!is_compiled_code(code)) return nullptr;
  value bytes = tuple_items(object_at<tuple_object>(code))[0];
  if (!is_bytes(bytes)) return nullptr;
  auto* b = object_at<bytes_object>(bytes);
  return b->length >= 3 ? bytes_payload(b) : nullptr;
}

// Completes the arguments of a bytecode call after its header; answers the
// variable count.
inline int complete_arguments(VM& vm, int argc, value* callee, const uint8_t* header) {
  bool rest = header[0] == op_AFRAMER;
  int required = header[1];
  int total = required + header[2];
  if (argc < required) vm.throw_wrong_arg_count(*callee);
  if (!rest && argc >= total) {
    vm.sp += argc - total;
    if (argc != total) vm.arg_count = total;
    return total;
  }
  if (argc < total) {
    vm.check_stack(size_t(total - argc));
    for (int i = argc; i < total; ++i) vm.push(undefined_value);
  }
  if (!rest) return total;
  push_rest_array(vm, argc > total ? argc - total : 0);
  return total + 1;
}

// Enters the frame of the closure in *callee, whose code starts at `code`.
inline void enter_call_frame(VM& vm, int variables, value* callee, int32_t caller_count,
                             const frame_kind* kind, const uint8_t* code) {
  vm.check_stack(call_frame_cells);
  function_object* fn = function_of(*callee);
  value* sp = vm.sp;
  sp[-1] = undefined_value;
  sp[-2] = fn->captured;
  auto* f = reinterpret_cast<call_frame*>(sp - 2) - 1;
  f->kind = kind;
  f->link = encode_frame_link(vm.stack_end, vm.fp);
  f->saved_environment = vm.environment;
  f->saved_root_namespace = vm.global_scope_rec.ns;
  f->saved_namespace = vm.current_namespace();
  f->saved_code = vm.current_code;
  f->callee = *callee;
  f->saved_ip_offset = vm.ip && vm.code_start ? uint32_t(vm.ip - vm.code_start) : 0;
  f->saved_arg_count = caller_count;
  vm.environment = start_frame_environment(&f->env, variables + 2);
  vm.sp = vm.fp = reinterpret_cast<value*>(f);
  vm.global_scope_rec.ns = fn->root_namespace;
  vm.current_ns = fn->current_namespace;
  vm.current_code = fn->code;
  vm.code_start = code;
  vm.ip = code + 3;
  vm.register_count = 1;
}

// The call set-up of a Function or Property callee.
[[gnu::always_inline]] inline bool call_closure(VM& vm, int argc, const frame_kind* kind, value* callee) {
  int32_t caller_count = vm.arg_count;
  vm.arg_pointer = callee;
  vm.arg_count = argc;
  const uint8_t* code = runnable_bytecode(function_of(*callee)->code);
  if (!code) {
    // Nothing to run: the call still consumes its cells and answers undefined.
    vm.sp = callee + 1;
    vm.arg_count = caller_count;
    vm.registers[0] = undefined_value;
    return true;
  }
  if (code[0] == op_AFRAMER) return call_rest_closure(vm, argc, kind, callee, caller_count);
  int variables = complete_arguments(vm, argc, callee, code);
  enter_call_frame(vm, variables, vm.sp + variables, caller_count, kind, code);
  return false;
}

// The call set-up for the callee lying argc cells below the top. A native
// callee and a Function without compiled code complete at once (the callee
// and its cells dropped, the result in register 0) and answer true; a
// bytecode callee gets a frame of the given kind and answers false, with the
// VM's code and instruction pointer at its first instruction.
inline bool call_setup(VM& vm, int argc, const frame_kind* kind) {
  value* callee = vm.sp + argc;
  if (is_closure(*callee)) [[likely]]
    return call_closure(vm, argc, kind, callee);
  return call_other(vm, argc, kind, callee);
}

// ---- leaving frames ----------------------------------------------------------

// Makes the code current with the instruction pointer at the offset.
inline void set_code(VM& vm, value code, uint32_t offset) {
  vm.current_code = code;
  vm.code_start = bytecode_start(code);
  vm.ip = vm.code_start ? vm.code_start + offset : nullptr;
}

// Leaves a script call's frame: the caller's registers come back and the
// callee's cells go; the result stays in register 0.
inline void leave_call_frame(VM& vm) {
  auto* f = reinterpret_cast<call_frame*>(vm.fp);
  vm.fp = decode_frame_link(vm.stack_end, f->link);
  vm.global_scope_rec.ns = f->saved_root_namespace;
  vm.current_ns = f->saved_namespace;
  vm.environment = live_environment(f->saved_environment);
  set_code(vm, f->saved_code, f->saved_ip_offset);
  vm.arg_count = f->saved_arg_count;
  vm.sp = tuple_items(&f->env) + f->env.count + 1;
}

// Leaves a frame that is not a script call's.
bool leave_other_frame(VM& vm, const frame_kind* kind);

// Leaves the innermost frame (RETURN, UNFRAME); answers true when it was a
// native-entry frame, whose native caller gets control back.
inline bool leave_frame(VM& vm) {
  const frame_kind* kind = frame_kind_at(vm.fp);
  if (kind == &script_frame_kind) [[likely]] {
    leave_call_frame(vm);
    return false;
  }
  return leave_other_frame(vm, kind);
}

}  // namespace nlv
