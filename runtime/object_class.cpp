// Object and Class: the two root classes, defined through the
// script-class definer with the same method table and their own property
// tables.
#include <vector>

#include "engine/binding_kit.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/native_class.h"
#include "engine/registration.h"
#include "engine/object.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"
#include "runtime/runtime.h"

namespace nlv {

namespace {

using rt::native_args;

// Object, Class, Namespace, Math or a native object.
bool is_object_kind(value v) {
  const dispatch* d = value_class_of(v);
  return d && (d->base == &object_dispatch || is_native_object(v));
}

// "V=" with the Object class: an Object-kind value, else error 6.
value object_self(VM& vm, const native_args& a) {
  value self = a.self();
  if (!is_object_kind(self)) vm.throw_wrong_type_expected(self, "Object");
  return self;
}

value object_constructor(VM& vm) {
  native_args a(vm);
  a.require(0, 0);
  if (!is_object_kind(a.self())) vm.throw_wrong_type(a.self());
  return a.self();
}

// Unlike clone, exists or remove, this takes any receiver: the print hook writes into a buffer and
// the buffer's text becomes the String.
value object_to_string(VM& vm) {
  native_args a(vm);
  string_stream out(64);
  call_print_hook(vm, a.self(), out, 0);
  return out.to_string_value(vm);
}

value object_value_of(VM& vm) { return native_args(vm).self(); }

value object_clone(VM& vm) {
  native_args a(vm);
  object_self(vm, a);
  return clone_object(vm, a.self());
}

// Looks the name up on the receiver and, when deep, on its class, that class's class and so on. A
// second argument turns deep on unless it is exactly false, so null or 0 turns it on too.
value object_exists(VM& vm) {
  native_args a(vm);
  object_self(vm, a);
  a.require(1);
  bool deep = a.argc() >= 2 && a[1] != false_value;
  value link = a.self();
  // max_link_depth bounds the walk, so a chain of classes that loops back on itself still ends,
  // with false.
  for (int depth = 0; depth < max_link_depth && is_object_kind(link); ++depth) {
    if (value_is_set(find_property(vm, link, a[0]))) return true_value;
    if (!deep) break;
    link = object_class(link);
  }
  return false_value;
}

value object_remove(VM& vm) {
  native_args a(vm);
  object_self(vm, a);
  a.require(1);
  object_delete_property(vm, a.self(), a[0]);
  return undefined_value;
}

// With one argument the function runs without arguments; with more, the last must be an Array
// whose elements follow the ones before it: call(f, 1, 2, [3, 4]) has n = 4 and passes 1, 2, 3, 4,
// while call(f, 1) is refused because 1 is no Array. The receiver is handed on as the callee's
// receiver and may itself be a function.
value object_call(VM& vm) {
  native_args a(vm);
  value self = a.self();
  if (!is_object_kind(self) && !is_function(self)) vm.throw_wrong_type(self);
  int n = a.argc();
  a.require(1);
  if (n == 1) {
    if (!is_function(a[0])) vm.throw_wrong_type(a[0]);
    return vm.call_this_with_args(self, a[0], 0, nullptr);
  }
  value list = a[n - 1];
  if (!is_array(list)) vm.throw_wrong_type(list);
  // The call takes its arguments as one block, so both groups are gathered here; the loop starts
  // past the function at a[0] and stops short of the list at a[n - 1].
  std::vector<value> args;
  for (int i = 1; i < n - 1; ++i) args.push_back(a[i]);
  vector_object* v = live_vector(list);
  for (int32_t i = 0; i < v->size; ++i) args.push_back(vector_cells(v)[i]);
  return vm.call_this_with_args(self, a[0], int(args.size()), args.data());
}

value object_show(VM& vm) {
  native_args a(vm);
  object_self(vm, a);
  stream* out = vm.output;
  if (!out) return a.self();
  value cls = object_class(a.self());
  tool::wstring name = class_name_of(a.self());
  out->put_str("Class ");
  out->put_chars(name.begin(), name.end());
  out->put_str(": ");
  if (is_array(cls))
    print_value(vm, cls, *out);
  else
    call_print_hook(vm, cls, *out, 0);
  out->put('\n');
  if (object_member_count(a.self()) > 0) {
    out->put_str("\tProperties:\n");
    // This stack cell is the cursor handed to object_next. It starts as nothing_value, the same
    // value object_next answers at the end, and must stay on the stack until the loop is over.
    vm.push_checked(nothing_value);
    value* position = vm.sp;
    for (;;) {
      value v = object_next(vm, position, a.self(), 2);
      if (v == nothing_value) break;
      // object_next leaves the key in registers[1], so it is fetched before any output code runs
      // and may reuse that register.
      value key = vm.registers[1];
      // The value waits on the stack while its key is written and is read back from there; the
      // drop at the end of the turn makes the cursor cell the top again.
      vm.push_checked(v);
      out->put_str("\t\t");
      out->put_value(vm, key);
      out->put_str(": ");
      out->put_value(vm, vm.stack_top());
      out->put('\n');
      vm.drop(1);
    }
    vm.drop(1);
  }
  return a.self();
}

value object_property_at(VM& vm) {
  native_args a(vm);
  a.require(1);
  value out = undefined_value;
  if (!get_property(vm, a.self(), a[0], &out)) return undefined_value;
  return out;
}

value get_length(VM& vm, value obj) {
  if (!is_object_kind(obj)) vm.throw_wrong_type(obj);
  return int_value(object_member_count(obj));
}

// The name of the value's class when it is a Class; else the class value.
value get_class_name(VM& vm, value obj) {
  if (!is_object_kind(obj)) vm.throw_wrong_type(obj);
  value cls = object_class(obj);
  if (is_class(cls)) return class_of(cls)->name;
  return cls;
}

// A Class answers its own name here, while get_class_name would answer that of the class it
// belongs to.
value get_class_own_name(VM& vm, value obj) {
  if (is_class(obj)) return class_of(obj)->name;
  return get_class_name(vm, obj);
}

// Names an anonymous class once; every other write is ignored.
void set_class_own_name(VM&, value obj, value v) {
  if (!is_class(obj) || !is_string(v) || class_of(obj)->name != undefined_value) return;
  class_of(obj)->name = symbol_value_of_string(v);
}

// The row with a null name marks the end of the table.
native_method object_methods[] = {
    kit::method("this", object_constructor),
    kit::method("toString", object_to_string),
    kit::method("valueOf", object_value_of),
    kit::method("clone", object_clone),
    kit::method("exists", object_exists),
    kit::method("remove", object_remove),
    kit::method("call", object_call),
    kit::method("show", object_show),
    kit::method("eval", eval_native),
    kit::method("propertyAt", object_property_at),
    {nullptr, nullptr, {}, nullptr},
};

native_property object_properties[] = {
    kit::property("length", get_length),
    kit::property("className", get_class_name),
    {nullptr, nullptr, {}, {}, nullptr},
};

native_property class_properties[] = {
    kit::property("length", get_length),
    kit::property("className", get_class_own_name, set_class_own_name),
    {nullptr, nullptr, {}, {}, nullptr},
};

}  // namespace

void install_object_and_class(VM& vm) {
  vm.object_class = define_script_class(vm.root_scope(), "Object", object_methods, object_properties);
  vm.class_class = define_script_class(vm.root_scope(), "Class", object_methods, class_properties);
}

}  // namespace nlv
