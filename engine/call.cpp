// The call set-up, method resolution and the frame kinds.
#include "engine/call.h"

#include "engine/bytes.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/heap_alloc.h"
#include "engine/native_guard.h"
#include "engine/object.h"
#include "engine/opcodes.h"
#include "engine/record.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv {

namespace {

void move_cell(VM& vm, value* cell) {
  if (value_is_set(*cell)) *cell = gc_move(vm, *cell);
}

// Moves the cells of a frame's environment while they still hold it (a
// closure may have moved it to the heap) and answers the cell after them.
value* scan_environment(VM& vm, tuple_object* env) {
  value* items = tuple_items(env);
  if (env->record == &stack_environment_dispatch)
    for (int32_t i = 0; i < env->count; ++i) move_cell(vm, items + i);
  return items + env->count;
}

value* scan_call_frame(VM& vm, value* cell) {
  auto* f = reinterpret_cast<call_frame*>(cell);
  // The caller's cache points at what is about to move.
  caller_cache_of(vm, cell).frame = nullptr;
  ++vm.frame_scans;
  move_cell(vm, &f->saved_environment);
  move_cell(vm, &f->saved_namespace);
  move_cell(vm, &f->saved_root_namespace);
  move_cell(vm, &f->saved_code);
  // The callee's cell, right after the environment, moves with the stack's
  // other cells.
  return scan_environment(vm, &f->env);
}

value* scan_block_frame(VM& vm, value* cell) {
  auto* f = reinterpret_cast<block_frame*>(cell);
  ++vm.frame_scans;
  move_cell(vm, &f->saved_environment);
  return scan_environment(vm, &f->env);
}

void leave_block_frame(VM& vm) { vm.sp = pop_block_frame(vm); }

// The caller's argument area while a native runs with its own: taken by
// enter_native_area, given back by leave_native_area once the native is
// done or has raised an error (a text it left pending then goes with it).
struct native_area {
  value* pointer;
  int32_t count;
};
[[gnu::always_inline]] inline native_area enter_native_area(VM& vm, int argc) {
  native_area caller{vm.arg_pointer, vm.arg_count};
  vm.arg_pointer = vm.sp + argc;
  vm.arg_count = argc;
  // Nearly always empty: the test spares the call that empties it.
  if (!vm.native_error.is_empty()) [[unlikely]] drop_native_error(vm);
  return caller;
}
// `with_pointer` false leaves the pointer and the count where the native's
// call set them: for the interpreter's calls, whose script code never reads
// them (only natives do, and each native call sets them; script code reads
// its own count from its frame; a native that called in puts its own back
// when the script code is done, a try its own when it catches).
inline void leave_native_area(VM& vm, native_area caller, bool with_pointer = true) {
  if (!with_pointer) return;
  vm.arg_pointer = caller.pointer;
  vm.arg_count = caller.count;
}
[[gnu::always_inline]] inline void leave_native_area_on_error(VM& vm, native_area caller, bool with_pointer = true) {
  drop_native_error(vm);
  leave_native_area(vm, caller, with_pointer);
}

// A native called from script code: the caller's area is held in registers
// rather than in an object the unwinding reads. `from_interpreter`: called
// straight from the interpreter's code, whose area's pointer and count are not put back
// (leave_native_area), which spares the registers held across the native.
template <bool from_interpreter = false>
[[gnu::always_inline]] inline void run_native_call(VM& vm, int argc) {
  native_area caller = enter_native_area(vm, argc);
  // The callee and `this` are read through the area just entered, so that
  // no value from before that entry is kept in a register. Every caller
  // has found it a native, which is a heap reference: its bits are the
  // entry's address, read without the mask.
  const native_method* m = heap_object_at<const native_method>(*vm.arg_pointer);
  value result;
  try {
    // Only a handler with data takes `this` from here: a plain one reads
    // its cells itself.
    result = guarded(vm, [&] {
      if (!m->user_data) return m->handler.plain(vm);
      return m->handler.with_data(vm, vm.arg_count > 0 ? vm.arg_pointer[-1] : undefined_value, m->user_data);
    });
  } catch (...) {
    leave_native_area_on_error(vm, caller, !from_interpreter);
    throw;
  }
  vm.registers[0] = result;
  vm.sp = vm.arg_pointer + 1;
  leave_native_area(vm, caller, !from_interpreter);
  if (!vm.native_error.is_empty()) [[unlikely]] raise_native_error_if_any(vm);
}

bool call_native(VM& vm, int argc) {
  run_native_call(vm, argc);
  return true;
}

// The levels of the interpreter started and the collections run so far:
// both only grow (the levels wrap only after 2^32 starts), so their sum is
// unchanged only when neither changed, and one value kept across a native
// tells both.
inline uint64_t run_marks(const VM& vm) { return vm.global_stamp + vm.interpreter_levels; }

// A native called by the interpreter's code (call_keeping_cache,
// send_keeping_cache): whether the running level's cache still holds after it.
[[gnu::always_inline]] inline bool run_native_keeping_cache(VM& vm, int argc) {
  uint64_t marks = run_marks(vm);
  run_native_call<true>(vm, argc);
  return marks == run_marks(vm);
}

// The callees of call_keeping_cache that are no native held by a heap
// reference, out of line so that the common way saves only the registers
// the native's call needs.
[[gnu::noinline]] bool call_other_keeping_cache(VM& vm, int argc) {
  if (is_native_function(vm.sp[argc])) return run_native_keeping_cache(vm, argc);
  call_setup(vm, argc, &script_frame_kind);
  return false;
}

}  // namespace

bool call_keeping_cache(VM& vm, int argc) {
  value callee = vm.sp[argc];
  if (!is_heap_ref(callee) || heap_record(callee) != &native_function_dispatch) [[unlikely]]
    return call_other_keeping_cache(vm, argc);
  return run_native_keeping_cache(vm, argc);
}

namespace {

// A Namespace is called through its member named "this".
void replace_namespace_callee(VM& vm, value* callee) {
  value member;
  if (!record_of(*callee)->get_property(vm, callee, symbol_value(sym_this), &member))
    vm.throw_error(error_wrong_type_expected, *callee, "this namespace is not callable");
  *callee = member;
}

}  // namespace

constinit const frame_kind script_frame_kind = {leave_call_frame, scan_call_frame};
constinit const frame_kind kept_cache_frame_kind = {leave_call_frame, scan_call_frame};
constinit const frame_kind native_entry_frame_kind = {leave_call_frame, scan_call_frame};
constinit const frame_kind block_frame_kind = {leave_block_frame, scan_block_frame};

// Gathers the surplus arguments of a rest function into an Array (may
// collect) and pushes it.
void push_rest_array(VM& vm, int surplus) {
  value array = make_array(vm, surplus);
  value* elements = array_elements(vm, array);
  for (int i = 0; i < surplus; ++i) elements[i] = vm.sp[surplus - 1 - i];
  vm.sp += surplus;
  vm.push_checked(array);
}

uint32_t decide_entry_flags(value code) {
  const uint8_t* bytes = runnable_bytecode(code);
  // Code not yet prepared gives no mark: preparing it may give its calls
  // cells past the arguments, so they read the code each time until then.
  if (!bytes || !bytecode_is_fused(bytes)) return 0;
  uint32_t flags = 0;
  if (bytes[0] == op_AFRAME) {
    int locals = call_locals_of(bytes);
    flags = locals ? closure_locals_entry | uint32_t(locals) << closure_locals_shift : closure_plain_entry;
    if (locals && !call_skips_first(bytes, locals)) flags |= closure_entry_at_first;
  }
  heap_object_at<tuple_object>(code)->reserved = int32_t(flags | code_entry_decided);
  return flags;
}

namespace {

// The set-up of a closure whose code starts with AFRAMER.
bool call_rest_closure(VM& vm, int argc, const frame_kind* kind, value* callee) {
  const uint8_t* code = bytecode_start(function_of(*callee)->code);
  if (vm.maybe_collect(2048)) code = bytecode_start(function_of(*callee)->code);
  int32_t count;
  int variables = complete_arguments(vm, argc, callee, code, count);
  // Building the rest array may have moved the code.
  callee = vm.sp + variables;
  code = bytecode_start(function_of(*callee)->code);
  enter_call_frame(vm, variables, callee, count, kind, code, call_locals_of(code));
  return false;
}

}  // namespace

bool call_unmarked_closure(VM& vm, int argc, const frame_kind* kind, value* callee) {
  function_object* fn = function_of(*callee);
  const uint8_t* code = runnable_bytecode(fn->code);
  // A closure made before its code was prepared takes the marks once it is.
  if (!(fn->flags & (closure_plain_entry | closure_locals_entry)) && code && bytecode_is_fused(code))
    fn->flags |= closure_entry_flags(fn->code);
  if (!code) {
    // Nothing to run: the call still consumes its cells and answers undefined.
    vm.sp = callee + 1;
    vm.registers[0] = undefined_value;
    return true;
  }
  if (code[0] == op_AFRAMER) return call_rest_closure(vm, argc, kind, callee);
  int32_t count;
  int variables = complete_arguments(vm, argc, callee, code, count);
  enter_call_frame(vm, variables, vm.sp + variables, count, kind, code, call_locals_of(code));
  return false;
}

int32_t arg_count_past_blocks(VM& vm) {
  for (value* frame = vm.fp; frame < vm.stack_end; frame = enclosing_frame(vm, frame))
    if (is_call_frame(frame)) return reinterpret_cast<const call_frame*>(frame)->arg_count;
  return vm.arg_count;
}

// Every callee that is not a Function or a Property.
bool call_other(VM& vm, int argc, const frame_kind* kind, value* callee) {
  if (is_native_function(*callee)) return call_native(vm, argc);
  int32_t caller_count = vm.arg_count;
  vm.arg_pointer = callee;
  vm.arg_count = argc;
  if (is_namespace(*callee)) replace_namespace_callee(vm, callee);
  if (!is_function(*callee) && !is_property(*callee))
    vm.throw_error(error_wrong_type_expected, *callee, "function");
  vm.arg_count = caller_count;
  return call_closure(vm, argc, kind, callee);
}

namespace {

// The `!next` of a method call: the class above the object that holds the
// method found by name, so that `super` inside it starts past it. Taking the
// lookup object's own class instead would find an inherited or overriding
// method a second time. Members found otherwise (catch-all handlers, native
// properties) and callables passed directly keep the lookup object's class.
// A native instance of a script class derived from a native class holds
// members and its class like an object; the chain then goes on through the
// `Type` object of the native class.
value next_class(value lookup, value name, bool found_by_name) {
  // A value that is neither a link nor a native object (a String, a number,
  // an Array) holds no member of its own and has no chain above it.
  if (!is_chain_link(lookup) && !is_native_object(lookup)) return undefined_value;
  value next = link_after(found_by_name ? member_holder(lookup, name) : lookup);
  return value_is_set(next) ? next : undefined_value;
}

// Whether the lookup gave up at max_link_depth rather than at the chain's
// end, so that a method missing only because of the limit says so.
bool chain_past_link_limit(value link) {
  for (int depth = 0; depth < max_link_depth; ++depth) {
    if (!is_object_kind_ref(link)) return false;
    link = object_class(link);
  }
  return is_object_kind_ref(link);
}

// The class whose members a String's or an Array's members are, told by
// their get_property hook: the classes of the values whose methods scripts
// call most. Zero for any other hook.
inline value class_read_through(const VM& vm, get_property_hook hook) {
  if (hook == &get_property_through_class<&vm_state::string_class>) return vm.string_class;
  if (hook == &get_property_through_class<&vm_state::array_class>) return vm.array_class;
  return value{};
}

// The native method of that name of the class whose members the values of
// `kind` read, found the long way and noted for the next send; the zero
// value when the class holds something else or `kind` reads no such class.
[[gnu::noinline]] value find_class_native(VM& vm, const dispatch* kind, value name) {
  // An outgrown Array forwards its reads to the Array it moved to.
  value cls = kind == &moved_vector_dispatch ? vm.array_class : class_read_through(vm, kind->get_property);
  // The classes are objects or native objects (the Array class is a type
  // object), whose own members get_property_via_class reads.
  if (!is_heap_ref(cls) || !(is_object_like_record(heap_record(cls)) || is_native_object(cls)))
    return value{};
  value record = find_symbol_member(cls, name);
  if (!value_is_set(record)) return value{};
  value method = member_value(record);
  if (!is_native_function(method)) return value{};
  vm.class_natives.slot(name) = {name, kind, vm.global_stamp, &member_fields(record)[member_value_field], method};
  return method;
}

// Whether a send may be one to a native method of such a class: a name
// sent to a heap object.
[[gnu::always_inline]] inline bool may_send_to_class_native(const value* cells) {
  return is_symbol(cells[-1]) && is_heap_ref(cells[-2]);
}

// The entry noted for such a send when it still holds, else null.
[[gnu::always_inline]] inline const class_native_entry* held_class_native(VM& vm, const value* cells) {
  value name = cells[-1];
  const class_native_entry& e = vm.class_natives.slot(name);
  if (e.name != name || e.kind != heap_record(cells[-2]) || e.stamp != vm.global_stamp || *e.cell != e.method)
    [[unlikely]]
    return nullptr;
  return &e;
}

// A native method of such a class, called by name: found as the lookup
// object's get_property hook finds it; the zero value for every other send.
[[gnu::always_inline]] inline value class_native_sent(VM& vm, const value* cells) {
  if (!may_send_to_class_native(cells)) return value{};
  if (const class_native_entry* e = held_class_native(vm, cells)) return e->method;
  return find_class_native(vm, heap_record(cells[-2]), cells[-1]);
}

// The cells of a send of that native laid out for its call, as call_other
// runs a native, with no next class (next_class gives none to these values).
[[gnu::always_inline]] inline void lay_out_class_native(value* cells, value method) {
  cells[-1] = cells[0];
  cells[0] = method;
  cells[-2] = undefined_value;
}

[[gnu::always_inline]] inline bool send_to_class_native(VM& vm, int argc, value* cells) {
  value method = class_native_sent(vm, cells);
  if (!value_is_set(method)) return false;
  lay_out_class_native(cells, method);
  run_native_call(vm, argc);
  return true;
}

}  // namespace

value method_next_class(value lookup) { return next_class(lookup, undefined_value, false); }

namespace {

// send_setup past the native methods of Strings and Arrays, out of line so
// that their quick way saves none of the registers this one needs.
[[gnu::noinline]] bool send_by_rules(VM& vm, int argc, const frame_kind* kind) {
  value* cells = vm.sp + argc;
  value method = cells[-1];
  cells[-1] = cells[0];
  cells[0] = method;
  value* lookup = cells - 2;
  bool callable = is_function(method) || is_property(method) || is_native_function(method);
  bool found_by_name = false;
  if (!callable) {
    const dispatch* d = value_class_of(*lookup);
    value found;
    if (d && d->get_property(vm, lookup, method, &found)) {
      cells = vm.sp + argc;
      cells[0] = found;
      callable = found_by_name = true;
    }
  }
  cells = vm.sp + argc;
  if (callable) {
    cells[-2] = next_class(cells[-2], method, found_by_name);
    if (is_closure(cells[0])) return call_closure(vm, argc, kind, cells);
    return call_other(vm, argc, kind, cells);
  }
  const dispatch* d = value_class_of(cells[-1]);
  if (d && d->call_method) {
    native_area caller = enter_native_area(vm, argc);
    bool done;
    try {
      done = d->call_method(vm, vm.sp[argc], argc, &vm.registers[0]);
    } catch (...) {
      leave_native_area_on_error(vm, caller);
      throw;
    }
    if (done) {
      vm.sp = vm.arg_pointer + 1;
      leave_native_area(vm, caller);
      return true;
    }
    leave_native_area_on_error(vm, caller);
  }
  cells = vm.sp + argc;
  static_assert(max_link_depth == 4096, "the message below names the limit");
  if (chain_past_link_limit(cells[-2]))
    vm.throw_error(error_text, "class chain longer than 4096 links, the lookup stopped there");
  vm.throw_error(error_no_method, value_type_name(cells[-1]), cells[-1], cells[0]);
}

}  // namespace

namespace {

// Out of line: the error's arguments would otherwise take a stack frame in
// every send.
[[noreturn, gnu::noinline, gnu::cold]] void raise_no_method_of_nothing(VM& vm, const value* cells) {
  vm.throw_error(error_no_method, "", cells[0], cells[-1]);
}

}  // namespace

bool send_setup(VM& vm, int argc, const frame_kind* kind) {
  value* cells = vm.sp + argc;  // receiver, method, lookup object
  if (is_undefined_or_null(cells[0])) [[unlikely]] raise_no_method_of_nothing(vm, cells);
  if (send_to_class_native(vm, argc, cells)) return true;
  return send_by_rules(vm, argc, kind);
}

namespace {

// The sends of send_keeping_cache that are no class native's, out of line
// so that the common way saves only the registers the native's call needs.
// A script method's frame (send_by_rules answers false) needs a new cache.
[[gnu::noinline]] bool send_other_keeping_cache(VM& vm, int argc) {
  uint64_t marks = run_marks(vm);
  return send_by_rules(vm, argc, &script_frame_kind) && marks == run_marks(vm);
}

// Every send of send_keeping_cache that no noted entry answers, out of line
// for the same reason: the receiver tested first, as send_setup tests it,
// then a class native not noted yet (or no longer), then the full rules.
[[gnu::noinline]] bool send_unnoted_keeping_cache(VM& vm, int argc) {
  value* cells = vm.sp + argc;
  if (is_undefined_or_null(cells[0])) [[unlikely]] raise_no_method_of_nothing(vm, cells);
  if (!may_send_to_class_native(cells)) return send_other_keeping_cache(vm, argc);
  value method = find_class_native(vm, heap_record(cells[-2]), cells[-1]);
  if (!value_is_set(method)) return send_other_keeping_cache(vm, argc);
  lay_out_class_native(cells, method);
  return run_native_keeping_cache(vm, argc);
}

}  // namespace

// An entry is noted only for a symbol sent to a heap object, and an empty
// one names no type record: a match with the lookup's record alone tells a
// send that may take it, with no test of the name's kind. The receiver is
// then tested only when it is not the lookup itself (a heap object), as it
// nearly always is.
bool send_keeping_cache(VM& vm, int argc) {
  value* cells = vm.sp + argc;
  value lookup = cells[-2];
  if (is_heap_ref(lookup)) [[likely]] {
    value name = cells[-1];
    const class_native_entry& e = vm.class_natives.slot(name);
    if (e.name == name && e.kind == heap_record(lookup) && e.stamp == vm.global_stamp && *e.cell == e.method)
        [[likely]] {
      if (cells[0] != lookup && is_undefined_or_null(cells[0])) [[unlikely]]
        raise_no_method_of_nothing(vm, cells);
      lay_out_class_native(cells, e.method);
      return run_native_keeping_cache(vm, argc);
    }
  }
  return send_unnoted_keeping_cache(vm, argc);
}

bool leave_other_frame(VM& vm, const frame_kind* kind) {
  if (kind == &block_frame_kind) {
    leave_block_frame(vm);
    return false;
  }
  // A native-entry frame is left by its entry, once the native has control.
  if (kind == &native_entry_frame_kind) return true;
  kind->leave(vm);
  return false;
}

void enter_block_frame(VM& vm, int n) {
  vm.check_stack(size_t(n) + block_frame_cells);
  vm.sp = push_block_frame(vm, vm.sp, n);
}

namespace {

// The heap copy of a stack environment's items. Environments are a few
// cells: where the space has room (nothing can move) they are copied a cell
// at a time, without the general copy's calls.
value copy_environment(VM& vm, int32_t n, const value* items) {
  if (n <= 8) {
    value made = try_allocate_unfilled(vm, tuple_footprint(n));
    if (value_is_set(made)) [[likely]] {
      auto* t = object_at<tuple_object>(made);
      t->record = &environment_dispatch;
      t->count = n;
      t->reserved = 0;
      value* to = tuple_items(t);
      for (int32_t i = 0; i < n; ++i) to[i] = items[i];
      return made;
    }
  }
  return make_tuple_copy(vm, &environment_dispatch, n, items);
}

// Copies a StackEnvironment to the heap and turns it into a
// MovedEnvironment forwarding to the copy; answers the copy, whose element
// 0 is still the stack environment's.
value move_to_heap(VM& vm, value env) {
  tuple_object* stacked = object_at<tuple_object>(env);
  value* items = tuple_items(stacked);
  value copy = copy_environment(vm, stacked->count, items);
  stacked->record = &moved_environment_dispatch;
  items[0] = copy;
  return copy;
}

// Moves the enclosing stack environments of `first` (already moved) in turn,
// linking each copy into the one before; the first and the latest copy stay
// on the stack while the others are made.
[[gnu::noinline]] value move_enclosing(VM& vm, value first) {
  vm.push(first);
  vm.push(first);
  value next = tuple_get(first, 0);
  while (is_stack_environment(next)) {
    value copy = move_to_heap(vm, next);
    tuple_items(object_at<tuple_object>(vm.sp[0]))[0] = copy;
    vm.sp[0] = copy;
    next = tuple_get(copy, 0);
  }
  value result = vm.sp[1];
  vm.drop(2);
  return result;
}

}  // namespace

value close_environment(VM& vm) {
  // Room for the two cells that keep the copies while several are made.
  vm.check_stack(2);
  value env = vm.environment;
  if (is_stack_environment(env)) {
    env = move_to_heap(vm, env);
    if (is_stack_environment(tuple_get(env, 0))) env = move_enclosing(vm, env);
  }
  vm.environment = env;
  return env;
}

}  // namespace nlv
