// Closures and compiled code: making them, printing them, and the records
// of Function and Property.
#include "engine/function.h"

#include "core/char16.h"
#include "engine/call.h"
#include "engine/error.h"
#include "engine/fuse.h"
#include "engine/heap_alloc.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/record.h"
#include "engine/stream.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vm.h"

namespace nlv {

namespace {

// The object arrives unfilled, so nothing may allocate before these fields are set: a collection
// would read them through function_scan. A new closure starts with no members of its own and no
// class.
value fill_closure(VM& vm, value made, const dispatch* record, uint32_t entry, value code,
                   value environment, value root_ns, value ns) {
  auto* f = object_at<function_object>(made);
  f->record = record;
  f->flags = entry;
  f->member_count = 0;
  f->cls = undefined_value;
  f->members = chain_end_of(vm);
  f->code = code;
  f->captured = environment;
  f->root_namespace = root_ns;
  f->current_namespace = ns;
  return made;
}

// The four values wait on the stack while the space collects.
[[gnu::noinline]] value make_closure_collecting(VM& vm, const dispatch* record, uint32_t entry,
                                                value code, value environment, value root_ns,
                                                value ns) {
  vm.check_stack(4);
  vm.push(code);
  vm.push(environment);
  vm.push(root_ns);
  vm.push(ns);
  value made = allocate_unfilled(vm, sizeof(function_object));
  // Popped in the reverse order of the pushes, each local takes its value as the collection left
  // it. The record and the entry flags are not heap values and need no such care, and made needs
  // none because nothing allocates after it.
  ns = vm.pop();
  root_ns = vm.pop();
  environment = vm.pop();
  code = vm.pop();
  return fill_closure(vm, made, record, entry, code, environment, root_ns, ns);
}

// Most closures are made where the space has room: then nothing can move
// and the four values go straight into the object.
inline value make_closure(VM& vm, const dispatch* record, value code, value environment,
                          value root_ns, value ns) {
  // The flags depend on the code alone and are worked out before allocating, so both paths below
  // can use them.
  uint32_t entry = closure_entry_flags(code);
  value made = try_allocate_unfilled(vm, sizeof(function_object));
  if (value_is_set(made)) [[likely]]
    return fill_closure(vm, made, record, entry, code, environment, root_ns, ns);
  return make_closure_collecting(vm, record, entry, code, environment, root_ns, ns);
}

// The first setting of script_caller: until another function is assigned there, calling script
// code raises an internal error.
value no_call(VM& vm, value, value, value, int, const value*) { vm.throw_error(error_internal); }

size_t function_size(value) { return sizeof(function_object); }

// A collection may move what these fields refer to, so each is replaced by the value gc_move
// returns. A heap value added to function_object needs its own line here, or it would go stale;
// object_scan deals with the part shared with plain objects.
void function_scan(VM& vm, value f) {
  function_object* o = function_of(f);
  o->code = gc_move(vm, o->code);
  o->captured = gc_move(vm, o->captured);
  o->root_namespace = gc_move(vm, o->root_namespace);
  o->current_namespace = gc_move(vm, o->current_namespace);
  object_scan(vm, f);
}

// The closure has null for its code, so closure_entry_flags has to accept null, and the function
// prints in the default form for want of a name.
value function_new(VM& vm, value) {
  return make_function(vm, null_value, null_value, null_value, null_value);
}

// "[" + word + " " + name + "]"; the default form when the code has no name.
bool print_named(VM& vm, value v, stream& out, const char* word, value name, bool as_text) {
  if (name == undefined_value) return default_print(vm, v, out, 0);
  if (!out.put('[') || !out.put_str(word) || !out.put(' ')) return false;
  bool ok;
  // A symbol is written as its bare name. Any other name goes through put_value, unless as_text
  // asks for its text.
  if (as_text || is_symbol(name)) {
    tool::wstring text = text_of(name);
    ok = out.put_chars(text.begin(), text.end());
  } else {
    ok = out.put_value(vm, name);
  }
  return ok && out.put(']');
}

// The name belongs to the code and not to the closure, so all closures of one code print alike, as
// "[method f]" for a code named f.
bool function_print(VM& vm, value f, stream& out, uint8_t) {
  return print_named(vm, f, out, "method", function_name_of_code(function_of(f)->code), false);
}

bool property_print(VM& vm, value f, stream& out, uint8_t) {
  return print_named(vm, f, out, "property", function_name_of_code(function_of(f)->code), true);
}

// Functions answer the Function class's members first, then their own.
bool function_get_property(VM& vm, value* obj, value key, value* out) {
  // A member of the class hides one of the function's own with the same key.
  if (get_property_via_class(vm, *obj, vm.function_class, key, out)) return true;
  return object_get_property(vm, obj, key, out);
}

// The same order as for reading: the function gets a member of its own only when the class does
// not take the key, so a value stored here is found again by function_get_property.
bool function_set_property(VM& vm, value obj, value key, value v) {
  if (set_property_via_class(vm, obj, vm.function_class, key, v)) return true;
  return object_set_property(vm, obj, key, v);
}

// Enumerating a function calls it once per step with the mode; nothing ends.
value function_next(VM& vm, value*, value fn, int mode) {
  value arg = int_value(mode);
  return vm.call_with_argv(null_value, fn, 1, &arg);
}

// What Function and Property share. Indexing works as on a plain object; entries that differ are
// assigned afterwards by each record.
constexpr dispatch closure_record(const char* name, const dispatch* base) {
  dispatch d = record_with_defaults(name, base, function_size, function_scan);
  d.get_item = object_get_item;
  d.set_item = object_set_item;
  return d;
}

}  // namespace

// Handing out a reference lets the code that runs scripts install itself by plain assignment.
script_call_fn& script_caller() {
  static script_call_fn caller = no_call;
  return caller;
}

value make_function(VM& vm, value code, value environment, value root_ns, value ns) {
  return make_closure(vm, &function_dispatch, code, environment, root_ns, ns);
}

value make_property(VM& vm, value code, value environment, value root_ns, value ns) {
  return make_closure(vm, &property_dispatch, code, environment, root_ns, ns);
}

value make_compiled_code(VM& vm, int32_t slots, value bytecode, value line_table,
                         value parameter_names, const char16_t* source_name) {
  int32_t name_length = tool::str_length(source_name);
  value name = name_length ? symbol_value_of_wchars(source_name, name_length) : undefined_value;
  // The three values stay on the stack because fusing and make_tuple may allocate, and so move
  // them.
  vm.check_stack(3);
  vm.push(bytecode);
  vm.push(line_table);
  vm.push(parameter_names);
  // Code made in the process comes through here, so the bytecode gets its
  // fused instructions here, before it can run, checked against the
  // literals of the code that runs it.
  int32_t count = slots < code_first_literal ? code_first_literal : slots;
  // The bytecode was pushed first of three, so it lies at sp[2]. The cell itself is passed, and
  // whatever the call leaves in it is what gets stored below. The count is at least
  // code_first_literal, so the fixed slots exist even when slots is 0.
  fuse_code_bytes(vm, &vm.sp[2], uint32_t(count));
  value code = make_tuple(vm, &compiled_code_dispatch, count);
  // The pops must mirror the pushes: names, line table, bytecode. The function name and the
  // literals are not set here and keep what make_tuple put in them.
  tuple_set(code, code_parameter_names, vm.pop());
  tuple_set(code, code_line_table, vm.pop());
  tuple_set(code, code_bytecode, vm.pop());
  tuple_set(code, code_source_name, name);
  return code;
}

// Anything but compiled code, such as the null in a function made by function_new, gives
// undefined, which print_named takes as having no name.
value function_name_of_code(value code) {
  return is_compiled_code(code) ? tuple_get(code, code_function_name) : undefined_value;
}

bool compiled_code_print(VM& vm, value code, stream& out, uint8_t) {
  return print_named(vm, code, out, "bytecode", function_name_of_code(code), false);
}

constinit const dispatch function_dispatch = [] {
  // The record names itself as its base. Only the address is used, as its contents cannot be read
  // while it is still being initialized as a constant.
  dispatch d = closure_record("Function", &function_dispatch);
  d.new_instance = function_new;
  d.print = function_print;
  d.get_property = function_get_property;
  d.set_property = function_set_property;
  d.next = function_next;
  return d;
}();

// Unlike Function, this sets neither new_instance nor next, so both stay as record_with_defaults
// leaves them.
constinit const dispatch property_dispatch = [] {
  dispatch d = closure_record("Property", &property_dispatch);
  d.print = property_print;
  d.get_property = get_property_through_class<&vm_state::property_class>;
  d.set_property = set_property_through_class<&vm_state::property_class>;
  return d;
}();

}  // namespace nlv
