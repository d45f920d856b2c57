// Function and Property: the Function constructor that compiles
// a body from strings, call and apply, and the read-only reflection
// properties; Property's `name`. The records' hooks (members through these
// classes, enumeration by calling) are the engine's (engine/function.cpp).
#include <cstring>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_class.h"
#include "engine/native_entry.h"
#include "engine/registration.h"
#include "engine/object.h"
#include "engine/opcodes.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

bool is_callable(value v) { return is_function(v) || is_native_function(v); }

// The receiver of call: Object kind, a Function or a native object.
bool is_receiver_kind(value v) {
  const dispatch* d = value_class_of(v);
  return d && (d->base == &object_dispatch || is_function(v) || is_native_object(v));
}

value function_constructor(VM& vm) {
  native_args a(vm);
  int n = a.argc();
  a.require(1);
  for (int i = 0; i < n; ++i) a.string(i);
  std::vector<tool::wstring> names;
  for (int i = 0; i + 1 < n; ++i) names.emplace_back(string_chars(a[i]), string_length(a[i]));
  tool::wstring body(string_chars(a[n - 1]), string_length(a[n - 1]));
  value fn = compile_text(vm, body, names);
  if (!value_is_set(fn) || !is_function(fn)) return null_value;
  vm.push_checked(fn);
  value text = make_string_from_tool(vm, body);
  tuple_set(function_of(vm.stack_top())->code, code_function_name, text);
  fn = vm.pop();
  if (a.result_cell() == a.self()) a.result_cell() = fn;
  return fn;
}

// The arguments apply passes on before and from its list, gathered in order
// (a native's own cells run the other way): on the native stack for short lists, so that
// such a call allocates nothing of its own. Nothing collects while they are
// gathered and pushed for the callee.
class passed_args {
 public:
  explicit passed_args(int n) : size_(n) {
    if (n > inline_count) {
      more_.resize(size_t(n));
      data_ = more_.data();
    }
  }
  passed_args(const passed_args&) = delete;
  passed_args& operator=(const passed_args&) = delete;
  value& operator[](int i) { return data_[i]; }
  int size() const { return size_; }
  const value* data() const { return data_; }

 private:
  static constexpr int inline_count = 8;
  value inline_[inline_count];
  std::vector<value> more_;
  int size_;
  value* data_ = inline_;
};

value function_call(VM& vm) {
  native_args a(vm);
  if (!is_callable(a.self())) vm.throw_wrong_type(a.self());
  int n = a.argc();
  a.require(1);
  if (!is_receiver_kind(a[0])) vm.throw_wrong_type(a[0]);
  // The arguments after the receiver are passed on from the call's own cells.
  return call_this_with_cells(vm, a[0], a.self(), n - 1, &a.cell(1));
}

value function_apply(VM& vm) {
  native_args a(vm);
  if (!is_callable(a.self())) vm.throw_wrong_type(a.self());
  int n = a.argc();
  a.require(1);
  value receiver = a[0];
  if (receiver == undefined_value || receiver == null_value) receiver = vm.global_object();
  if (n <= 1) return vm.call_this_with_args(receiver, a.self(), 0, nullptr);
  value list = a[n - 1];
  if (!is_array(list)) vm.throw_wrong_type(list);
  vector_object* v = live_vector(list);
  // The list alone is passed on from its own cells.
  if (n == 2) return vm.call_this_with_args(receiver, a.self(), v->size, vector_cells(v));
  passed_args args(n - 2 + v->size);
  for (int i = 1; i < n - 1; ++i) args[i - 1] = a[i];
  for (int32_t i = 0; i < v->size; ++i) args[n - 2 + i] = vector_cells(v)[i];
  return vm.call_this_with_args(receiver, a.self(), args.size(), args.data());
}

// The frame header of a script function: opcode, required cells (with the
// two implicit ones), optional parameters; null for anything else.
const uint8_t* header_of(value f) {
  if (!is_function(f)) return nullptr;
  value code = function_of(f)->code;
  if (!is_compiled_code(code)) return nullptr;
  value bytes = tuple_get(code, code_bytecode);
  if (!is_bytes(bytes) || object_at<bytes_object>(bytes)->length < 3) return nullptr;
  return bytes_payload(object_at<bytes_object>(bytes));
}

value get_full_name(VM&, value f) {
  if (!is_function(f) || !is_compiled_code(function_of(f)->code)) return undefined_value;
  return tuple_get(function_of(f)->code, code_function_name);
}

value get_name(VM& vm, value f) {
  value full = get_full_name(vm, f);
  if (full == undefined_value) return undefined_value;
  if (!is_symbol(full)) return symbol_value_of("");
  const char* name = symbol_name_chars(full);
  const char* dot = std::strrchr(name, '.');
  return symbol_value_of(dot ? dot + 1 : "");
}

value get_length(VM&, value f) {
  const uint8_t* h = header_of(f);
  return h ? int_value(int32_t(h[1]) + h[2] - 2) : undefined_value;
}

value get_optionals(VM&, value f) {
  const uint8_t* h = header_of(f);
  return h ? int_value(h[2]) : undefined_value;
}

value get_variable(VM&, value f) {
  const uint8_t* h = header_of(f);
  return h ? bool_value(h[0] == op_AFRAMER) : undefined_value;
}

value get_arguments(VM&, value f) {
  if (!is_function(f) || !is_compiled_code(function_of(f)->code)) return undefined_value;
  return tuple_get(function_of(f)->code, code_parameter_names);
}

native_method function_methods[] = {
    kit::method("this", function_constructor),
    kit::method("apply", function_apply),
    kit::method("call", function_call),
    {nullptr, nullptr, {}, nullptr},
};

native_property function_properties[] = {
    kit::property("name", get_name),
    kit::property("fullName", get_full_name),
    kit::property("length", get_length),
    kit::property("optionals", get_optionals),
    kit::property("variable", get_variable),
    kit::property("arguments", get_arguments),
    {nullptr, nullptr, {}, {}, nullptr},
};

native_property property_properties[] = {
    kit::property("name", get_name),
    {nullptr, nullptr, {}, {}, nullptr},
};

native_method no_methods[] = {{nullptr, nullptr, {}, nullptr}};

}  // namespace

void install_function_and_property(VM& vm) {
  vm.function_class = define_type_object(vm.root_scope(), "Function", &function_dispatch);
  add_native_methods(vm, &vm.function_class, function_methods);
  add_native_properties(vm, &vm.function_class, function_properties);
  vm.property_class = define_type_object(vm.root_scope(), "Property", &property_dispatch);
  add_native_methods(vm, &vm.property_class, no_methods);
  add_native_properties(vm, &vm.property_class, property_properties);
}

}  // namespace nlv
