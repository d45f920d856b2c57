// Opcodes run out of line: variables, members, items, object making,
// enumeration, ranges, the string operators and the result registers.
#include "engine/interp_ops.h"

#include <cstring>

#include "core/printf.h"
#include "engine/call.h"
#include "engine/error.h"
#include "engine/frame.h"
#include "engine/function.h"
#include "engine/instruction.h"
#include "engine/interp_services.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/opcodes.h"
#include "engine/resolve.h"
#include "engine/stack_trace.h"
#include "engine/stream.h"
#include "engine/stream_object.h"
#include "engine/string_cut.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "engine/vm.h"

namespace nlv::ops {

namespace {

value& acc(VM& vm) { return vm.registers[0]; }

const dispatch* record_or_raise(VM& vm, value v) {
  const dispatch* d = value_class_of(v);
  if (!d) vm.throw_wrong_type(v);
  return d;
}

// Cells pushed by the running code since its innermost frame.
size_t cells_above_frame(VM& vm) { return size_t(vm.fp - vm.sp); }

// Switch equality: identical; a float switched value equals a case of the
// same number; Strings of the same text.
bool switch_equal(value v, value c) {
  if (v == c) return true;
  if (is_float(v)) {
    if (is_float(c)) return float_of(v) == float_of(c);
    if (is_int(c)) return float_of(v) == double(int_of(c));
    return false;
  }
  return is_string(v) && is_string(c) && same_value_or_string(v, c);
}


void put_text(stream& out, const char* text) { out.put_str(text); }

void put_int(stream& out, const char* format, int32_t i) {
  char buf[32];
  tool::snprintf(buf, sizeof buf, format, i);
  out.put_str(buf);
}

void debug_namespaces(VM& vm) {
  if (vm.output) put_text(*vm.output, "\ndebug namespaces:\n");
  stream* err = vm.error;
  int i = 0;
  for (scope* s = vm.scopes; s; s = s->next, ++i) {
    if (!err) continue;
    put_int(*err, "Scope %d:\n", i);
    if (!is_object_like(s->ns)) continue;
    vm.check_stack(2);
    vm.push(s->ns);
    vm.push(nothing_value);
    for (;;) {
      value key = object_next(vm, &vm.sp[0], vm.sp[1], 1);
      // The global object has a member named `nothing`: only the position
      // tells the end.
      if (key == nothing_value && vm.sp[0] == undefined_value) break;
      for (int t = 0; t < i; ++t) err->put('\t');
      vm.push_checked(key);
      print_value(vm, key, *err);
      err->put_str(" = ");
      key = vm.pop();
      value record = find_property(vm, vm.sp[1], key);
      if (value_is_set(record)) print_value(vm, member_value(record), *err);
      err->put('\n');
    }
    vm.drop(2);
  }
}

}  // namespace

value literal(VM& vm, uint32_t index) {
  auto* code = object_at<tuple_object>(vm.current_code);
  if (index >= uint32_t(code->count)) vm.throw_bad_opcode(op_LIT);
  return tuple_items(code)[index];
}


void get_variable(VM& vm, uint32_t lit) {
  if (quick_get_variable(vm, lit, &acc(vm))) return;
  value name = literal(vm, lit);
  value out;
  if (!nlv::get_variable(vm, name, &out)) vm.throw_error(error_variable_not_found, name);
  acc(vm) = out;
}

void set_variable(VM& vm, uint32_t lit, bool create) {
  if (quick_set_variable(vm, lit, acc(vm))) return;
  value name = literal(vm, lit);
  if (!nlv::set_variable(vm, name, nothing_to_undefined(acc(vm)), create))
    vm.throw_error(error_variable_not_found, literal(vm, lit));
}

void define_constant(VM& vm, uint32_t lit) {
  define_in_namespace(vm, literal(vm, lit), nothing_to_undefined(acc(vm)));
}

void define_variable(VM& vm, uint32_t lit) {
  nlv::define_variable(vm, literal(vm, lit), nothing_to_undefined(acc(vm)));
}

void delete_variable(VM& vm, uint32_t lit) {
  nlv::delete_variable(vm, literal(vm, lit));
  acc(vm) = true_value;
}

void get_property(VM& vm) {
  if (quick_get_property(vm, vm.sp[0], acc(vm), &acc(vm))) {
    vm.drop(1);
    return;
  }
  const dispatch* d = record_or_raise(vm, vm.sp[0]);
  value out = undefined_value;
  if (!d->get_property(vm, &vm.sp[0], acc(vm), &out)) out = undefined_value;
  acc(vm) = out;
  vm.drop(1);
}

void set_property(VM& vm) {
  if (quick_set_property(vm, vm.sp[1], vm.sp[0], acc(vm))) {
    vm.drop(2);
    return;
  }
  set_property_by_hook(vm);
}

// The record's hook: the record of a heap object as its caller has read it,
// null for any other value.
[[gnu::noinline]] static void set_property_by_record(VM& vm, const dispatch* d) {
  if (!d) d = record_or_raise(vm, vm.sp[1]);
  if (!d->set_property(vm, vm.sp[1], vm.sp[0], nothing_to_undefined(acc(vm))))
    vm.throw_error(error_no_property, vm.sp[1], vm.sp[0]);
  vm.drop(2);
}

// set_array_property for every case but an Integer written to `length`
// while the kept records hold: out of line, so that the common way keeps
// no registers for its calls.
[[gnu::noinline]] static void set_array_property_slowly(VM& vm) {
  value obj = vm.sp[1], key = vm.sp[0];
  const length_records& c = vm.lengths;
  if (key != c.key || c.stamp != vm.global_stamp || *c.array_cell != c.array_property) {
    value count;
    // A VM that has read no length yet has not found the records, nor the key.
    if (!value_is_set(c.key)) is_builtin_length(vm, key, false);
    if (key != c.key || !quick_length(vm, obj, key, &count)) return set_property_by_record(vm, &array_dispatch);
    if (is_int(acc(vm))) {
      vm.drop(2);
      array_set_length(vm, obj, int_of(acc(vm)));
      return;
    }
  }
  if (!call_native_setter(vm, c.array_property, obj, nothing_to_undefined(acc(vm))))
    vm.throw_error(error_read_only, vm.sp[0]);
  vm.drop(2);
}

// A write to an Array (its first vector). `length` written to an Array
// whose class holds the built-in property: its setter, called as the
// class's member would call it, without the search through the hooks (a
// moved Array takes them). The kept records are tested here first, in the
// order quick_length tests them, so that the common case needs no count.
// An Integer takes the setter's own way, without the native call; the key
// and the Array leave the stack first, so that the setter is the last call
// (it keeps the Array itself when it may collect).
[[gnu::noinline]] static void set_array_property(VM& vm) {
  value obj = vm.sp[1], key = vm.sp[0];
  const length_records& c = vm.lengths;
  if (key == c.key && c.stamp == vm.global_stamp && *c.array_cell == c.array_property && is_int(acc(vm)))
      [[likely]] {
    vm.drop(2);
    array_set_length(vm, obj, int_of(acc(vm)));
    return;
  }
  set_array_property_slowly(vm);
}

// The writes set_property_by_hook leaves to the record (read as there).
// Arrays are told apart here, not there, so that the quick add of a member
// keeps its code as it is.
[[gnu::noinline]] static void set_property_through_record(VM& vm, const dispatch* d) {
  if (d == &array_dispatch) return set_array_property(vm);
  set_property_by_record(vm, d);
}

// The new member of an Object whose class chain has no proof yet.
[[gnu::noinline]] static void set_property_after_proof(VM& vm) {
  if (add_member_after_proof(vm, vm.sp[1], vm.sp[0], acc(vm))) {
    vm.drop(2);
    return;
  }
  set_property_by_record(vm, &object_dispatch);
}

// Most writes that miss the quick path make a new member of a plain Object,
// often in a constructor: that case is decided first, without calls, so
// that it pays for no register saves of the general way.
void set_property_by_hook(VM& vm) {
  value obj = vm.sp[1];
  const dispatch* d = is_heap_ref(obj) ? record_of(obj) : nullptr;
  if (d == &object_dispatch) [[likely]] {
    quick_add done = add_member_quickly(vm, obj, vm.sp[0], acc(vm));
    if (done == quick_add::added) [[likely]] {
      vm.drop(2);
      return;
    }
    if (done == quick_add::unproven) return set_property_after_proof(vm);
  }
  set_property_through_record(vm, d);
}

[[gnu::noinline]] bool add_new_member(VM& vm, value obj, value key, value v) {
  return is_heap_ref(obj) && record_of(obj) == &object_dispatch &&
         add_member_quickly(vm, obj, key, v) == quick_add::added;
}

[[gnu::noinline]] bool set_length_quickly(VM& vm, value obj, value key, value v) {
  if (!is_heap_ref(obj) || record_of(obj) != &array_dispatch) return false;
  const length_records& c = vm.lengths;
  if (key != c.key || c.stamp != vm.global_stamp || *c.array_cell != c.array_property || !is_int(v)) return false;
  return set_length_in_place(vm, object_at<vector_object>(obj), int_of(v));
}

vector_object* redirect_to_live_vector(value* cell) {
  vector_object* live = live_vector(*cell);
  *cell = heap_value(live);
  return live;
}

void get_item(VM& vm) {
  if (quick_get_item(vm.sp[0], acc(vm), &acc(vm))) {
    vm.drop(1);
    return;
  }
  const dispatch* d = record_or_raise(vm, vm.sp[0]);
  value out = d->get_item(vm, vm.sp[0], acc(vm));
  acc(vm) = out;
  vm.drop(1);
}

void set_item(VM& vm) {
  if (quick_set_item(vm.sp[1], vm.sp[0], acc(vm))) {
    vm.drop(2);
    return;
  }
  const dispatch* d = record_or_raise(vm, vm.sp[1]);
  d->set_item(vm, vm.sp[1], vm.sp[0], nothing_to_undefined(acc(vm)));
  vm.drop(2);
}

void set_own_member(VM& vm) {
  value obj = vm.sp[1];
  bool type_object = vm.record(vm_record::type) && is_heap_ref(obj) && record_of(obj) == vm.record(vm_record::type);
  if (!is_object_like(obj) && !type_object)
    vm.throw_wrong_type_expected(obj, "either <type> or <object>");
  object_set_own_member(vm, obj, vm.sp[0], nothing_to_undefined(acc(vm)));
  vm.drop(2);
}

void delete_member(VM& vm) {
  const dispatch* d = value_class_of(vm.sp[0]);
  bool removed = d && d->delete_member && d->delete_member(vm, vm.sp[0], acc(vm));
  acc(vm) = bool_value(removed);
  vm.drop(1);
}

void has_member(VM& vm) {
  bool found = nlv::has_member(vm, acc(vm), vm.sp[0]);
  acc(vm) = bool_value(found);
  vm.drop(1);
}

void instance_of(VM& vm) {
  bool is = nlv::instance_of(&vm, vm.sp[0], acc(vm));
  acc(vm) = bool_value(is);
  vm.drop(1);
}

void shift_left(VM& vm) {
  if (is_stream(vm, vm.sp[0])) {
    stream* s = stream_of(vm, vm.sp[0]);
    if (!s || !s->put_value(vm, acc(vm))) {
      tool::wstring name = s && s->name() ? tool::wstring(s->name()) : tool::wstring();
      vm.throw_error(error_io, name.utf8());
    }
    acc(vm) = vm.sp[0];
    vm.drop(1);
    return;
  }
  value out = vm.arithmetic(op_SHL, vm.sp[0], acc(vm));
  acc(vm) = out;
  vm.drop(1);
}

// A Class whose chain carries the proof that it reaches no native class
// (chain_plain) makes a plain Object, as its hook would, without the call:
// the zero value when the proof is missing or the space has no room without
// collecting (the hook then makes the Object).
inline value quick_new_object(VM& vm, value cls) {
  if (!(is_heap_ref(cls) && record_of(cls) == &class_dispatch && chain_plain(vm, cls))) return value{};
  value made = try_allocate_unfilled(vm, sizeof(object_object));
  if (!value_is_set(made)) [[unlikely]]
    return made;
  return fill_new_object(vm, made, cls);
}

// The new Object twice (the value of the expression and the constructor's
// receiver), the receiver's name and the class, pushed in one step; or the
// Object alone in the accumulator when no constructor runs.
inline void place_new_object(VM& vm, int ctor, value o, value cls) {
  if (!ctor) {
    acc(vm) = o;
    return;
  }
  value* sp = vm.sp - 4;
  sp[3] = o;
  sp[2] = o;
  sp[1] = symbol_value(sym_this);
  sp[0] = cls;
  vm.sp = sp;
}

// Any class through its record's hook, which may collect. Out of line, so
// that the quick way keeps no registers across a call.
[[gnu::noinline]] void new_object_by_hook(VM& vm, int ctor) {
  value cls = acc(vm);
  const dispatch* d = record_or_raise(vm, cls);
  value o = d->new_instance(vm, cls);
  place_new_object(vm, ctor, o, acc(vm));
}

void new_object(VM& vm, int ctor) {
  if (ctor) vm.check_stack(4);
  value cls = acc(vm);
  value o = quick_new_object(vm, cls);
  if (!value_is_set(o)) [[unlikely]]
    return new_object_by_hook(vm, ctor);
  place_new_object(vm, ctor, o, cls);
}

void new_vector(VM& vm) {
  if (!is_int(acc(vm))) vm.throw_wrong_type(acc(vm));
  int32_t n = int_of(acc(vm));
  if (n < 0 || size_t(n) > cells_above_frame(vm)) vm.throw_bad_opcode(op_NEWVECTOR);
  value array = make_array_from_stack(vm, n);
  acc(vm) = array;
}

value new_vector_quickly(VM& vm, const value* sp, value count) {
  if (!is_int(count) || uint32_t(int_of(count)) > size_t(vm.fp - sp)) return value{};
  return make_array_in_place(vm, sp, int_of(count));
}

void new_class(VM& vm, int is_class) {
  value made = new_class_or_namespace(vm, vm.sp[0], acc(vm), is_class != 0);
  acc(vm) = made;
  vm.drop(1);
}

void close(VM& vm, int kind) {
  close_environment(vm);
  value root = vm.global_scope_rec.ns;
  value ns = vm.current_namespace();
  if (kind == 0)
    acc(vm) = make_function(vm, acc(vm), vm.environment, root, ns);
  else if (kind == 1 || kind == 2)
    acc(vm) = make_property(vm, acc(vm), vm.environment, root, ns);
}

void enumerate(VM& vm, int mode) {
  value collection = vm.sp[1];
  const dispatch* d = value_class_of(collection);
  if (!d || !d->next) {
    if (is_undefined_or_null(collection)) {
      acc(vm) = nothing_value;
      return;
    }
    vm.throw_error(error_not_supported, collection, "enumeration");
  }
  value out = d->next(vm, &vm.sp[0], collection, mode);
  acc(vm) = out;
}

void output(VM& vm) {
  if (vm.output) vm.output->put_value(vm, acc(vm));
}

void get_range(VM& vm) {
  int32_t start = is_int(vm.sp[0]) ? int_of(vm.sp[0]) : 0;
  int32_t end = is_int(acc(vm)) ? int_of(acc(vm)) : -1;
  value seq = vm.sp[1];
  value out;
  if (is_string(seq))
    out = string_range(vm, seq, start, end);
  else if (is_array(seq) || is_moved_vector(seq))
    out = array_slice(vm, seq, start, end);
  else
    vm.throw_error(error_not_supported, seq, "range operation");
  acc(vm) = out;
  vm.drop(2);
}

void string_cut(VM& vm, int opcode) {
  value s = vm.sp[0];
  if (!is_string(s)) vm.throw_wrong_type_expected(s, "string");
  value out;
  switch (opcode) {
    case op_CAR: out = string_before_first(vm, s, acc(vm)); break;
    case op_CDR: out = string_after_first(vm, s, acc(vm)); break;
    case op_RCAR: out = string_before_last(vm, s, acc(vm)); break;
    default: out = string_after_last(vm, s, acc(vm)); break;
  }
  acc(vm) = out;
  vm.drop(1);
}

void this_function(VM& vm) {
  for (value* frame = vm.fp; frame < vm.stack_end; frame = enclosing_frame(vm, frame)) {
    if (is_call_frame(frame)) {
      acc(vm) = call_frame_callee(reinterpret_cast<call_frame*>(frame));
      return;
    }
  }
  acc(vm) = null_value;
}

void include(VM& vm, bool library) {
  value out = include_service()(vm, acc(vm), library);
  acc(vm) = out;
}

void like(VM& vm) {
  value out = like_service()(vm, vm.sp[0], acc(vm));
  acc(vm) = out;
  vm.drop(1);
}

void debug(VM& vm, int what) {
  if (what == 0) {
    debug_namespaces(vm);
  } else if (what == 1 && vm.output) {
    vm.output->put_str("\ndebug stacktrace:\n");
    write_stack_trace(vm, *vm.output);
  }
}

void assert_value(VM& vm) {
  if (!vm.to_bool(vm.sp[1])) {
    if (acc(vm) == nothing_value) vm.throw_error(error_assertion, vm.sp[0]);
    vm.throw_error(error_assertion_when, vm.sp[0], acc(vm));
  }
  vm.drop(2);
}

void push_result(VM& vm) {
  if (vm.register_count >= result_register_count) vm.throw_too_many_args(acc(vm));
  for (int i = vm.register_count; i > 0; --i) vm.registers[i] = vm.registers[i - 1];
  ++vm.register_count;
}

void pop_result(VM& vm) {
  if (vm.register_count <= 1) return;
  for (int i = 0; i < vm.register_count - 1; ++i) vm.registers[i] = vm.registers[i + 1];
  --vm.register_count;
}

void compare_results(VM& vm, int opcode, int n) {
  bool strong = opcode == op_EQ_STRONG_M || opcode == op_NE_STRONG_M;
  bool same = n == vm.register_count;
  if (!same) {
    vm.drop(size_t(n));
  } else {
    for (int k = n - 1; k >= 0; --k) {
      bool equal = strong ? vm.sp[0] == vm.registers[k] : vm.loose_equal(vm.sp[0], vm.registers[k]);
      vm.drop(1);
      if (!equal) {
        vm.drop(size_t(k));
        same = false;
        break;
      }
    }
  }
  bool answer = opcode == op_EQ_M || opcode == op_EQ_STRONG_M ? same : !same;
  vm.register_count = 1;
  acc(vm) = bool_value(answer);
}

void stack_results(VM& vm) {
  vm.check_stack(size_t(vm.register_count));
  for (int i = 0; i < vm.register_count; ++i) vm.push(vm.registers[i]);
  vm.register_count = 1;
}

uint32_t switch_target(VM& vm, const uint8_t* at) {
  for (uint32_t i = 0, n = switch_count(at); i < n; ++i)
    if (switch_equal(acc(vm), literal(vm, switch_case_literal(at, i)))) return switch_case_target(at, i);
  return switch_default(at);
}

}  // namespace nlv::ops
