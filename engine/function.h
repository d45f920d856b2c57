// Script closures (Function and Property), compiled code tuples, and the
// static native entries (methods and properties) that natives register and
// scripts call.
#pragma once

#include <cstdint>

#include "engine/objects.h"

namespace nlv {

// ---- closures ---------------------------------------------------------------

inline function_object* function_of(value f) { return object_at<function_object>(f); }

// A bit of a closure's flags word, set when the closure is made (or at its
// first call once its code is prepared): its code is a prepared (fused)
// CompiledCode whose Bytes start with an AFRAME header. A closure's code,
// that code's Bytes and the header's opcode never change once made, so the
// mark holds for the closure's life. The word's low bits are the object's
// own (engine/object.h, object_member_table): the entry marks keep clear of
// them.
constexpr uint32_t closure_plain_entry = 1u << 31;
// In its place, when its calls' frames hold cells past the arguments
// (engine/call.h, call_locals_of): this bit, with their count in the
// second byte.
constexpr uint32_t closure_locals_entry = 1u << 30;
// Such code starts past its first instruction, a BLOCK_CLEAR whose work the
// entry does (engine/call.h, call_start), unless this bit is set too.
constexpr uint32_t closure_entry_at_first = 1u << 28;
constexpr int closure_locals_shift = 8;
constexpr uint32_t closure_locals_mask = 0xffu << closure_locals_shift;
inline int closure_locals_of(uint32_t flags) { return int((flags & closure_locals_mask) >> closure_locals_shift); }
// With those marks, in a CompiledCode's header word (its tuple's spare
// field): the marks every closure over the code starts with are decided
// (engine/call.h, closure_entry_flags). Closures carry it along, unread.
constexpr uint32_t code_entry_decided = 1u << 29;

// A new Function or Property over the code with the captured environment,
// root namespace and namespace; no class, no members. May collect; the four
// values are kept.
value make_function(VM& vm, value code, value environment, value root_ns, value ns);
value make_property(VM& vm, value code, value environment, value root_ns, value ns);

// Slots of a CompiledCode tuple.
enum compiled_code_slot : int32_t {
  code_bytecode = 0,
  code_line_table = 1,
  code_source_name = 2,
  code_parameter_names = 3,
  code_function_name = 4,
  code_first_literal = 5,
};

// A CompiledCode of n slots (at least 5), all undefined except the bytecode, the
// line table, the parameter names and the source name's symbol (undefined
// for an empty name). May collect; the three values are kept.
value make_compiled_code(VM& vm, int32_t slots, value bytecode, value line_table,
                         value parameter_names, const char16_t* source_name);

// The code's function name (slot 4), or undefined when the value is not a
// CompiledCode.
value function_name_of_code(value code);

// The print hook of CompiledCode: "[bytecode name]", or the default form
// when the code has no name.
bool compiled_code_print(VM& vm, value code, stream& out, uint8_t flag);

// ---- calling script functions -----------------------------------------------

// Calls fn with `self` as this and argc arguments, as a method found on
// `lookup` (its `!next` is the class after that object); answers the
// result. The interpreter installs the real caller; until then calls raise
// error_internal. Arguments are read before anything allocates.
using script_call_fn = value (*)(VM& vm, value self, value fn, value lookup, int argc, const value* argv);
script_call_fn& script_caller();

inline value call_script(VM& vm, value self, value fn, value lookup, int argc, const value* argv) {
  return script_caller()(vm, self, fn, lookup, argc, argv);
}

// ---- native entries -----------------------------------------------------------

// A native method: without user data its handler reads receiver and
// arguments from the VM's argument area; with user data it receives the
// receiver and the user data.
using native_handler = value (*)(VM& vm);
using native_handler_with_data = value (*)(VM& vm, value self, void* user_data);

struct native_method {
  const dispatch* record;  // native_function_dispatch, stamped at registration
  const char* name;
  union {
    native_handler plain;
    native_handler_with_data with_data;
  } handler;
  void* user_data;
};

using native_getter = value (*)(VM& vm, value obj);
using native_getter_with_data = value (*)(VM& vm, value obj, void* user_data);
using native_setter = void (*)(VM& vm, value obj, value v);
using native_setter_with_data = void (*)(VM& vm, value obj, value v, void* user_data);

struct native_property {
  const dispatch* record;  // native_property_dispatch, stamped at registration
  const char* name;
  union {
    native_getter plain;
    native_getter_with_data with_data;
  } getter;  // null: write-only
  union {
    native_setter plain;
    native_setter_with_data with_data;
  } setter;  // null: read-only
  void* user_data;
};

// An entry's value is its address; the collector never moves it.
inline value native_entry_value(const void* entry) { return heap_value(entry); }
inline const native_method* native_method_of(value v) { return ptr_of<const native_method>(v); }
inline const native_property* native_property_of(value v) {
  return ptr_of<const native_property>(v);
}

// Runs the handler alone (with the receiver and user data when the entry
// has user data). Every native handler, getter and setter is entered this
// way: an allocation failure inside one (std::bad_alloc from a standard or
// core container, or a counted block that cannot be had) leaves as the
// out-of-memory error, raised like any other native error so that the
// caller's clean-up puts the stack and the try state back.
value run_native_handler(VM& vm, const native_method* m, value self);
// Calls the handler; then raises error_native_text with the text the
// native recorded.
value call_native_method(VM& vm, value method, value self);
// False when the entry has no getter (setter); the caller raises its error.
bool call_native_getter(VM& vm, value prop, value obj, value* out);
bool call_native_setter(VM& vm, value prop, value obj, value v);

// The failure text a native records during its call (the first one wins),
// raised as error_native_text "%S" when the native returns.
void record_native_error(VM& vm, const char16_t* text);
// Takes a recorded text out of the VM (leaving none) and raises it.
void raise_native_error_if_any(VM& vm);
// Empties a recorded text (out of line: it is nearly always empty, and the
// callers' common way then keeps no register for it).
void drop_native_error(VM& vm);

}  // namespace nlv
