// Calls: the set-up that checks and completes a call's arguments and enters
// the callee's frame, method resolution, leaving frames, block frames and
// the move of stack environments to the heap that closures need.
//
// Argument layout, pushed in this order: the callee, `this`, `!next` (the
// class where a method lookup continues), then the script arguments. The
// argument count of a call is the number of cells after the callee.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/qv_assert.h"

#include "engine/block_hoist.h"
#include "engine/frame.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/member_access.h"
#include "engine/opcodes.h"
#include "engine/value.h"

namespace nlv {


// Method resolution (SEND): the receiver lies argc cells below the top, then
// the method (a name or a callable), the lookup object and the arguments.
// Answers as call_setup.
bool send_setup(VM& vm, int argc, const frame_kind* kind);
// The `!next` that send_setup gives a method passed as a callable with the
// lookup object: the class after that object.
value method_next_class(value lookup);


// A Function, told by its record: Function's family has no other record
// (a member of the family with one would only take the longer ways).
inline bool is_function_callee(value v) { return is_heap_ref(v) && heap_record(v) == &function_dispatch; }

// What resolve_plain_method found.
enum class plain_method : uint8_t {
  none,      // nothing changed: send_setup decides
  callable,  // a member that is no accessor, as the callee
  function,  // a Function (is_function_callee), as the callee
};

// The name and receiver of a send that resolve_plain_method may take: a
// plain member key (object.h; others take the full rules, which its search
// would get wrong for `prototype` only), and a receiver that is the lookup
// object itself (the common case) or no undefined or null.
inline bool plain_send_operands(value receiver, value name, value lookup) {
  return is_plain_member_key(name) && (receiver == lookup || !is_undefined_or_null(receiver));
}

// The common method resolution, decided inline: the method is a name that
// the lookup object, an Object-kind object with the ordinary member rules,
// or an Object-kind link of its class chain holds as a plain member. Leaves
// the cells as send_setup's resolution does (the member as the callee, the
// receiver as `this`, the class above the holder as `!next`), ready for
// call_setup, and tells whether the callee is a Function, which a call
// then enters without testing it again; none, with nothing changed, in
// every other case.
inline plain_method resolve_plain_method(VM& vm, value* cells) {
  value receiver = cells[0], name = cells[-1], lookup = cells[-2];
  // The lookup's kind is told first: sends to Strings and Arrays, whose
  // natives send_keeping_cache finds, then leave at once.
  if (!is_heap_ref(lookup)) return plain_method::none;
  const dispatch* d = heap_record(lookup);
  value link = lookup;
  if (d == &object_dispatch) {
    if (!plain_send_operands(receiver, name, lookup)) return plain_method::none;
    // Method names are seldom own members: when the key tells that the
    // receiver cannot hold it (object.h, member_key_may_be_own), the search
    // starts at its class.
    if (!member_key_may_be_own(name)) {
      if (!class_link_is_object_kind(heap_object_at<object_object>(lookup))) return plain_method::none;
      link = object_class(lookup);
    }
  } else if (d->base != &object_dispatch || d->get_property != &object_get_property ||
             !plain_send_operands(receiver, name, lookup)) {
    return plain_method::none;
  }
  for (int depth = 0; depth < 8; ++depth) {
    const object_object* o = heap_object_at<object_object>(link);
    value record = find_symbol_member(vm, o, name);
    if (value_is_set(record)) {
      value method = member_value(record);
      // A Function, the common method, is no accessor: its record alone
      // tells.
      bool function = is_function_callee(method);
      if (!function && is_accessor_member(method)) return plain_method::none;
      value next = o->cls;
      // The cells under the callee's through a copy of the address that the
      // compiler cannot tell is the same: neighbouring stores would
      // otherwise be paired through a vector register, which takes more
      // steps than the stores.
      cells[0] = method;
      cells = in_register(cells);
      cells[-1] = receiver;
      cells[-2] = value_is_set(next) ? next : undefined_value;
      return function ? plain_method::function : plain_method::callable;
    }
    if (!class_link_is_object_kind(o)) return plain_method::none;
    link = o->cls;
  }
  return plain_method::none;
}

// FRAME: n undefined variables in a new block frame.
void enter_block_frame(VM& vm, int n);

// Moves the current environment chain to the heap (every StackEnvironment
// becomes a MovedEnvironment forwarding to its copy) and makes the copy
// current; answers it.
value close_environment(VM& vm);

// A MovedEnvironment is replaced by its heap copy.
inline value live_environment(value env) {
  while (is_heap_ref(env) && heap_record(env) == &moved_environment_dispatch)
    env = tuple_items(object_at<tuple_object>(env))[0];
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
// The set-up of a closure without the closure_plain_entry mark.
bool call_unmarked_closure(VM& vm, int argc, const frame_kind* kind, value* callee);
// The call set-up of every callee that is not a Function or a Property.
bool call_other(VM& vm, int argc, const frame_kind* kind, value* callee);
// call_setup for the interpreter's calls that enter_function_call leaves (a
// script frame for a bytecode callee): answers whether the running level's
// cache (VM::run) still holds, which is so only when the callee was a native
// that started no level of the interpreter (it ran no script code) and
// during which no collection ran.
bool call_keeping_cache(VM& vm, int argc);
// send_setup for the interpreter's sends that resolve_plain_method leaves,
// with script_frame_kind: answers as call_keeping_cache.
bool send_keeping_cache(VM& vm, int argc);

// Writes the header of a frame's StackEnvironment of `count` elements and
// answers the environment.
inline value start_frame_environment(tuple_object* header, int32_t count) {
  header->record = &stack_environment_dispatch;
  // The count and the zero `reserved` word beside it in one store.
  static_assert(offsetof(tuple_object, reserved) == offsetof(tuple_object, count) + sizeof(int32_t));
  uint64_t count_and_reserved = uint32_t(count);
  std::memcpy(&header->count, &count_and_reserved, sizeof count_and_reserved);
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
  value bytes = tuple_items(heap_object_at<tuple_object>(code))[0];
  if (!is_bytes(bytes)) return nullptr;
  auto* b = heap_object_at<bytes_object>(bytes);
  return b->length >= 3 ? bytes_payload(b) : nullptr;
}

// The bytecode of code that was running: a CompiledCode with its Bytes.
inline const uint8_t* running_bytecode(value code) {
  QV_ASSERT(bytecode_start(code));
  return bytes_payload(heap_object_at<bytes_object>(tuple_items(heap_object_at<tuple_object>(code))[0]));
}

// Completes the arguments of a bytecode call after its header; answers the
// variable count, with the count its frame keeps in `count` (surplus
// arguments dropped make it the total).
inline int complete_arguments(VM& vm, int argc, value* callee, const uint8_t* header, int32_t& count) {
  bool rest = header[0] == op_AFRAMER;
  int required = header[1];
  int total = required + header[2];
  count = argc;
  if (argc < required) vm.throw_wrong_arg_count(*callee);
  if (!rest && argc >= total) {
    vm.sp += argc - total;
    count = total;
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

// The two namespaces a call switches, the root one and the current one,
// which a frame keeps side by side (saved_root_namespace, saved_namespace)
// as a Function does (root_namespace, current_namespace). On x86-64 a pair
// goes through a vector register, whose one 16-byte load or store takes the
// place of two on the pair's side (the VM holds its two apart: the root one
// is its global scope record's). Written as instructions: the compiler
// otherwise splits the pair back into two moves.
struct namespace_pair {
  value root, current;
};
#if defined(__x86_64__) && defined(__GNUC__)
using namespace_register = double __attribute__((vector_size(16)));
inline void save_namespaces(const VM& vm, value* pair) {
  namespace_register via;
  asm("movq %2, %0\n\tmovhps %3, %0\n\tmovups %0, %1"
      : "=&x"(via), "=m"(*reinterpret_cast<namespace_pair*>(pair))
      : "m"(vm.global_scope_rec.ns), "m"(vm.current_ns));
}
inline void run_in_namespaces(VM& vm, const value* pair) {
  namespace_register via;
  asm("movups %3, %0\n\tmovq %0, %1\n\tmovhps %0, %2"
      : "=&x"(via), "=m"(vm.global_scope_rec.ns), "=m"(vm.current_ns)
      : "m"(*reinterpret_cast<const namespace_pair*>(pair)));
}
#else
inline void save_namespaces(const VM& vm, value* pair) {
  pair[0] = vm.global_scope_rec.ns;
  pair[1] = vm.current_ns;
}
inline void run_in_namespaces(VM& vm, const value* pair) {
  vm.global_scope_rec.ns = pair[0];
  vm.current_ns = pair[1];
}
#endif
static_assert(offsetof(call_frame, saved_namespace) == offsetof(call_frame, saved_root_namespace) + sizeof(value));
static_assert(sizeof(function_object) == sizeof(object_object) + 4 * sizeof(value),
              "root_namespace and current_namespace are neighbours, in that order");

// Writes the record of a call frame below the two environment cells it
// pushes at `sp`, makes it the innermost frame with its environment current
// and switches to the callee's namespaces and code (the instruction pointer
// is left to the caller).
inline void push_call_frame(VM& vm, value* sp, const frame_kind* kind, value callee,
                            uint32_t ip_offset, int32_t arg_count, int variables) {
  auto* fn = heap_object_at<function_object>(callee);
  sp[-1] = undefined_value;
  sp[-2] = fn->captured;
  auto* f = reinterpret_cast<call_frame*>(sp - 2) - 1;
  f->kind = kind;
  f->link = encode_frame_link(vm.stack_end, vm.fp);
  f->saved_environment = vm.environment;
  save_namespaces(vm, &f->saved_root_namespace);
  f->saved_code = vm.current_code;
  f->saved_ip_offset = ip_offset;
  f->arg_count = arg_count;
  vm.environment = start_frame_environment(&f->env, variables + 2);
  vm.fp = reinterpret_cast<value*>(f);
  run_in_namespaces(vm, &fn->root_namespace);
  vm.current_code = fn->code;
  vm.register_count = 1;
}

// The cells a call's frame holds past its arguments for the variables of
// blocks hoisted into it (engine/block_hoist.h), counted in the prepared
// code's header. The entry makes them undefined, which is all that a
// BLOCK_CLEAR of such a block does when it is the code's first instruction:
// the call then starts past it.
inline int call_locals_of(const uint8_t* code) { return bytecode_call_cells(code); }
inline bool call_skips_first(const uint8_t* code, int locals) { return locals && code[3] == fop_BLOCK_CLEAR; }
inline const uint8_t* call_start(const uint8_t* code, int locals) {
  return code + (call_skips_first(code, locals) ? 7 : 3);
}
// The entry marks of a new closure over `code` (engine/function.h), the
// same for every closure over it, so that even a closure's first call enters
// inline. Decided once per code, from its prepared (fused) bytecode, and
// kept in the CompiledCode's header word with code_entry_decided.
uint32_t decide_entry_flags(value code);
inline uint32_t closure_entry_flags(value code) {
  if (!is_compiled_code(code)) return 0;
  uint32_t flags = uint32_t(heap_object_at<tuple_object>(code)->reserved);
  return flags & code_entry_decided ? flags : decide_entry_flags(code);
}

// Makes the n cells below `sp` undefined for a frame that is written right
// below them (room checked for both); answers the cell after them. Written
// four cells a step: up to three cells past the n are written too, which
// the frame's cells cover next.
inline value* fill_undefined_above_frame(value* sp, int n) {
  static_assert(call_frame_cells >= 3 && block_frame_cells >= 3);
  value* end = sp - n;
  for (; sp > end; sp -= 4) {
    sp[-1] = undefined_value;
    sp[-2] = undefined_value;
    sp[-3] = undefined_value;
    sp[-4] = undefined_value;
  }
  return end;
}

// Enters the frame of the closure in *callee, whose code starts at `code`
// and has the call_locals_of count `locals`.
inline void enter_call_frame(VM& vm, int variables, value* callee, int32_t arg_count,
                             const frame_kind* kind, const uint8_t* code, int locals) {
  vm.check_stack(call_frame_cells + size_t(locals));
  vm.sp = fill_undefined_above_frame(vm.sp, locals);
  uint32_t ip_offset = vm.ip && vm.code_start ? uint32_t(vm.ip - vm.code_start) : 0;
  push_call_frame(vm, vm.sp, kind, *callee, ip_offset, arg_count, variables + locals);
  vm.sp = vm.fp;
  vm.code_start = code;
  vm.ip = call_start(code, locals);
}

// Whether the stack has room for `cells` more cells below `sp`. Compared as
// addresses with the cells taken off `sp`, which folds into one address
// computation where the difference of two pointers takes two steps; no
// stack lies that close to address zero.
inline bool stack_room(const VM& vm, const value* sp, size_t cells) {
  return uintptr_t(sp) - cells * sizeof(value) >= uintptr_t(vm.stack_base);
}

// The frame of the common call below, for code whose call_locals_of count
// is `locals` (zero when has_locals is false, which leaves the common entry
// without the steps for them).
template <bool has_locals>
[[gnu::always_inline]] inline const uint8_t* enter_plain_frame(VM& vm, value*& sp, int argc, value callee,
                                                               const uint8_t* return_ip, const uint8_t* code,
                                                               int locals, uint32_t& variables,
                                                               bool start_at_first = false) {
  value* callee_cell = sp + argc;
  int total = code[1] + code[2];
  // Where the frame goes: below the arguments, which are the stack's top
  // when their count is the callee's.
  value* base = sp;
  int32_t count = total;
  if (argc == total) [[likely]] {
    if (!stack_room(vm, sp, call_frame_cells + size_t(locals))) return nullptr;
  } else {
    int missing = total > argc ? total - argc : 0;
    if (argc < code[1] || size_t(sp - vm.stack_base) < call_frame_cells + size_t(missing + locals))
      return nullptr;
    // Surplus arguments are dropped and the count becomes the total;
    // missing ones are undefined and the count stays what was pushed.
    if (missing) count = argc;
    base = callee_cell - total;
    for (value* cell = sp - 1; cell >= base; --cell) *cell = undefined_value;
  }
  // VM::arg_pointer is left as it is: only natives read it, and each
  // native call sets it.
  // The return point's offset is taken once nothing can fail, which keeps
  // it out of the values held across the checks.
  variables = uint32_t(total + locals);
  push_call_frame(vm, has_locals ? fill_undefined_above_frame(base, locals) : base, &script_frame_kind, callee,
                  uint32_t(return_ip - vm.code_start), count, total + locals);
  sp = vm.fp;
  vm.code_start = code;
  return has_locals ? code + (start_at_first ? 3 : 7) : code + 3;
}

// A call's argument count, its operand at `ip` (then stepped past), as a
// register the compiler cannot see through: where CALL's own way and SEND's
// join, it would otherwise copy the byte aside and widen it again.
inline uintptr_t call_count_operand(const uint8_t*& ip) { return in_register(uintptr_t(*ip++)); }

// The common call, decided inline for the interpreter, whose stack pointer
// `sp` is ahead of the VM's: a Function (the callee lying argc cells above
// `sp`) whose code starts with
// AFRAME, given at least its required arguments, with room for its frame.
// Enters the callee's frame, to return to `return_ip` in the running code,
// and answers its first instruction, with `sp` at the frame and the count
// of the frame's variables in `variables` (vm.sp and vm.ip are left to the
// caller). Null, with nothing changed, for every other call: call_setup
// takes those.
//
// A Function only (is_function_callee, which the caller has found): the
// Properties that the member rules call are rarely called by a script, and
// take call_setup.
[[gnu::always_inline]] inline const uint8_t* enter_function_call(VM& vm, value*& sp, int argc, value callee,
                                                                 const uint8_t* return_ip, uint32_t& variables) {
  QV_ASSERT(sp[argc] == callee && is_function_callee(callee));
  auto* fn = heap_object_at<function_object>(callee);
  uint32_t flags = fn->flags;
  if (flags & closure_plain_entry) [[likely]]
    return enter_plain_frame<false>(vm, sp, argc, callee, return_ip, running_bytecode(fn->code), 0, variables);
  if (!(flags & closure_locals_entry)) return nullptr;
  return enter_plain_frame<true>(vm, sp, argc, callee, return_ip, running_bytecode(fn->code), closure_locals_of(flags),
                                 variables, flags & closure_entry_at_first);
}

// The call set-up of a Function or Property callee.
[[gnu::always_inline]] inline bool call_closure(VM& vm, int argc, const frame_kind* kind, value* callee) {
  vm.arg_pointer = callee;
  function_object* fn = function_of(*callee);
  if (!(fn->flags & closure_plain_entry)) [[unlikely]]
    return call_unmarked_closure(vm, argc, kind, callee);
  const uint8_t* code = running_bytecode(fn->code);
  int32_t count;
  int variables = complete_arguments(vm, argc, callee, code, count);
  enter_call_frame(vm, variables, vm.sp + variables, count, kind, code, 0);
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

// The argument count of the running call (ARGSGE), which its frame keeps:
// that of the innermost call frame, past the block frames inside it; outside
// every call, VM::arg_count.
int32_t arg_count_past_blocks(VM& vm);
inline int32_t running_arg_count(VM& vm) {
  const value* frame = vm.fp;
  if (is_call_frame(frame)) [[likely]]
    return reinterpret_cast<const call_frame*>(frame)->arg_count;
  return arg_count_past_blocks(vm);
}

// ---- leaving frames ----------------------------------------------------------

// Makes the code current with the instruction pointer at the offset.
inline void set_code(VM& vm, value code, uint32_t offset) {
  vm.current_code = code;
  vm.code_start = bytecode_start(code);
  vm.ip = vm.code_start ? vm.code_start + offset : nullptr;
}

// Puts back the caller's registers saved in a call frame, but for its code.
inline void restore_caller(VM& vm, call_frame* f) {
  vm.fp = decode_frame_link(vm.stack_end, f->link);
  run_in_namespaces(vm, &f->saved_root_namespace);
  vm.environment = live_environment(f->saved_environment);
}

// The cell after a frame's environment: where the stack pointer goes when
// the frame is left (a call's frame then also drops the callee's cell).
inline value* after_frame_environment(tuple_object* env) { return tuple_items(env) + env->count; }

inline bool is_environment(value v) {
  return is_heap_ref(v) && record_of(v)->base == &environment_dispatch;
}

// The variables of environment `env` into the interpreter's cache level
// `level` (none when it is not an environment): what a call's entry, from
// the interpreter or from a native, hands the code it runs.
inline void cache_level(VM::run_cache& c, uint32_t level, value env) {
  if (is_environment(env)) {
    auto* t = heap_object_at<tuple_object>(env);
    c.vars[level] = tuple_items(t) + t->count;
    c.counts[level] = t->count >= 2 ? uint32_t(t->count - 2) : 0u;
  } else {
    c.vars[level] = nullptr;
    c.counts[level] = 0;
  }
}

// Leaves a script call's frame: the caller's registers come back and the
// callee's cells go; the result stays in register 0.
inline void leave_call_frame(VM& vm) {
  auto* f = reinterpret_cast<call_frame*>(vm.fp);
  restore_caller(vm, f);
  set_code(vm, f->saved_code, f->saved_ip_offset);
  vm.sp = after_frame_environment(&f->env) + 1;
}

// Whether a caller's environment, not on the stack, is a heap Environment
// with the cells of a frame's: the copy of one that a closure captured (one
// made otherwise may have fewer). The header's record is read again here:
// kept from the stack test it would take a register on the common way.
inline bool is_heap_environment_with_cells(tuple_object* env) {
  env = in_register(env);
  return env->record == &environment_dispatch && env->count >= 2;
}

// The first and last steps of the inline returns below: the caller's frame
// and namespaces come back, with its code in `code` and the start of its
// bytecode answered (only the interpreter's calls make the frames these
// returns leave, so the caller ran code); then that code, with `sp` past
// the callee's cell, answering the caller's next instruction.
[[gnu::always_inline]] inline const uint8_t* restore_caller_frame(VM& vm, call_frame* f, value& code) {
  code = f->saved_code;
  const uint8_t* start = running_bytecode(code);
  vm.fp = decode_frame_link(vm.stack_end, f->link);
  run_in_namespaces(vm, &f->saved_root_namespace);
  return start;
}
[[gnu::always_inline]] inline const uint8_t* resume_caller_code(VM& vm, call_frame* f, value code,
                                                               const uint8_t* start, value*& sp) {
  vm.current_code = code;
  vm.code_start = start;
  sp = after_frame_environment(&f->env) + 1;
  return start + f->saved_ip_offset;
}

// The common RETURN, decided inline for the interpreter: the innermost frame
// is a script call's whose caller runs bytecode and whose entry kept no
// cache of the caller (the frame's kind tells). Leaves it and answers the
// caller's next instruction, with `sp` past the callee's cell (vm.sp and
// vm.ip are left to the caller), `caller_env` at the header of the caller's
// environment when that is a StackEnvironment or an Environment (else
// null). Null, with nothing changed, for every other frame.
[[gnu::always_inline]] inline const uint8_t* leave_plain_call(VM& vm, value*& sp, tuple_object*& caller_env) {
  value* fp = vm.fp;
  if (frame_kind_at(fp) != &script_frame_kind) return nullptr;
  auto* f = reinterpret_cast<call_frame*>(fp);
  value code;
  const uint8_t* start = restore_caller_frame(vm, f, code);
  value env = f->saved_environment;
  // The caller ran code, which runs only in a frame (of a call or a block)
  // that made its environment current: what the entry saved is an
  // environment, on the stack or moved to the heap, never an immediate.
  QV_ASSERT(is_heap_ref(env));
  // Read as the header it is: no tag to strip, and no test of the kind of
  // value it is before its record is read.
  auto* env_header = heap_object_at<tuple_object>(env);
  if (env_header->record == &stack_environment_dispatch || is_heap_environment_with_cells(env_header))
      [[likely]] {
    vm.environment = env;
    caller_env = env_header;
  } else {
    // A heap reference already: a moved one is followed from its copy on.
    if (tuple_object* moved = in_register(env_header); moved->record == &moved_environment_dispatch)
      env = live_environment(tuple_items(moved)[0]);
    vm.environment = env;
    // Moved to the heap: its copy, which has the same cells.
    caller_env = is_heap_ref(env) && heap_record(env) == &environment_dispatch &&
                         heap_object_at<tuple_object>(env)->count >= 2
                     ? heap_object_at<tuple_object>(env)
                     : nullptr;
  }
  return resume_caller_code(vm, f, code, start, sp);
}

// RETURN from a frame of kept_cache_frame_kind, decided inline as
// leave_plain_call decides the common one: the caller's cache comes back
// whole, so the environment is all there is to take. Null, with nothing
// changed, for every other frame.
[[gnu::always_inline]] inline const uint8_t* leave_kept_call(VM& vm, value*& sp) {
  value* fp = vm.fp;
  if (frame_kind_at(fp) != &kept_cache_frame_kind) return nullptr;
  auto* f = reinterpret_cast<call_frame*>(fp);
  value code;
  const uint8_t* start = restore_caller_frame(vm, f, code);
  vm.environment = live_environment(f->saved_environment);
  return resume_caller_code(vm, f, code, start, sp);
}

// The block frame of FRAME, with room for it checked: n undefined variables
// pushed at `sp`, then the record; answers the new stack pointer (the frame).
inline value* push_block_frame(VM& vm, value* sp, int n) {
  value environment = vm.environment;
  // The variables and the spare element, then element 0.
  sp = fill_undefined_above_frame(sp, n + 1) - 1;
  sp[0] = environment;
  auto* f = reinterpret_cast<block_frame*>(sp) - 1;
  f->kind = &block_frame_kind;
  f->link = encode_frame_link(vm.stack_end, vm.fp);
  f->saved_environment = environment;
  vm.environment = start_frame_environment(&f->env, n + 2);
  vm.fp = reinterpret_cast<value*>(f);
  return vm.fp;
}

// Leaves the innermost frame, a block frame; answers the new stack pointer.
inline value* pop_block_frame(VM& vm) {
  auto* f = reinterpret_cast<block_frame*>(vm.fp);
  vm.fp = decode_frame_link(vm.stack_end, f->link);
  vm.environment = live_environment(f->saved_environment);
  return after_frame_environment(&f->env);
}

// Leaves a frame that is not a script call's; a native-entry frame stays
// for its entry to leave, and the answer is true.
bool leave_other_frame(VM& vm, const frame_kind* kind);

// Leaves the innermost frame (RETURN, UNFRAME); answers true, leaving it in
// place, when it is a native-entry frame, whose native caller gets control
// back.
inline bool leave_frame(VM& vm) {
  const frame_kind* kind = frame_kind_at(vm.fp);
  if (kind == &script_frame_kind || kind == &kept_cache_frame_kind) [[likely]] {
    leave_call_frame(vm);
    return false;
  }
  return leave_other_frame(vm, kind);
}

}  // namespace nlv
