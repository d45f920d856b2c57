// Closures, compiled code and native entries: making, printing and calling.
#include "engine/string_obj.h"
#include "engine/tuple.h"
#include "tests/engine/object_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

// Handlers are plain functions that can capture nothing, so they report what they received through
// these variables. The Functions constructor resets them before each test.
value seen_self;
void* seen_data;
int plain_calls;

// The handlers return 1, 2 and 3, so a result tells which of them ran.
value plain_handler(VM&) {
  ++plain_calls;
  return int_value(1);
}
value data_handler(VM&, value self, void* data) {
  seen_self = self;
  seen_data = data;
  return int_value(2);
}
// Recording the text does not leave the handler: it returns normally, and the error is raised by
// call_native_method afterwards.
value failing_handler(VM& vm) {
  record_native_error(vm, u"no such file");
  return undefined_value;
}
value getter_with_data(VM&, value obj, void* data) {
  seen_self = obj;
  seen_data = data;
  return int_value(3);
}

// Only the address matters: the tests compare the data pointer a handler received with &cookie and
// do not read the value.
int cookie;
// The last field is the entry's user data. With nullptr the handler is called with the VM alone;
// with data, as in the next entry, it also gets the receiver and that pointer, so the initialized
// handler form must match.
native_method plain_method{&native_function_dispatch, "plain", {plain_handler}, nullptr};
native_method data_method{
    &native_function_dispatch, "withData", {.with_data = data_handler}, &cookie};
native_method failing_method{&native_function_dispatch, "failing", {failing_handler}, nullptr};
// The getter is given in its with-data form, and the null after it leaves the property without a
// setter.
native_property data_property{
    &native_property_dispatch, "size", {.with_data = getter_with_data}, {nullptr}, &cookie};

class Functions : public object_test {
 protected:
  Functions() {
    seen_self = value{};
    seen_data = nullptr;
    plain_calls = 0;
  }
  // Compiled code named by `name` (undefined: no name).
  value code_named(value name) {
    // The name may be a heap string, so it is held while the code tuple is allocated and stored
    // from the held reference afterwards.
    ref held = hold(name);
    value code = make_compiled_code(*vm, 6, undefined_value, undefined_value, undefined_value,
                                    u"main.qv");
    tuple_set(code, code_function_name, held);
    return code;
  }
};

TEST_F(Functions, ClosuresKeepTheirFourValuesAcrossTheAllocation) {
  ref code = hold(code_named(sym("f")));
  ref env = hold(make_plain_tuple(*vm, 2));
  ref ns = new_object();
  ref f = hold(make_function(*vm, code, env, vm->global_scope().ns, ns));
  EXPECT_TRUE(is_function(f));
  // This raw pointer serves only until the collection below. After it the closure is looked up
  // again through f, and the expected values are read from their refs, so the checks hold even if
  // objects have moved.
  function_object* o = function_of(f);
  EXPECT_EQ(o->code, code.get());
  EXPECT_EQ(o->captured, env.get());
  EXPECT_EQ(o->root_namespace, vm->global_scope().ns);
  EXPECT_EQ(o->current_namespace, ns.get());
  EXPECT_EQ(o->cls, undefined_value);
  // A closure without members of its own holds the VM's chain end marker here, not null or
  // undefined.
  EXPECT_EQ(o->members, chain_end_of(*vm));
  vm->collect_garbage();
  EXPECT_EQ(function_of(f)->code, code.get());
  EXPECT_EQ(function_of(f)->captured, env.get());
  ref p = hold(make_property(*vm, code, env, undefined_value, undefined_value));
  EXPECT_TRUE(is_property(p));
  EXPECT_FALSE(is_function(p));
}

TEST_F(Functions, NewFunctionsHaveNullFields) {
  // An instance made through the dispatch has null in these four fields, unlike make_function,
  // which stores what it is given, undefined included.
  ref f = hold(function_dispatch.new_instance(*vm, undefined_value));
  function_object* o = function_of(f);
  EXPECT_EQ(o->code, null_value);
  EXPECT_EQ(o->captured, null_value);
  EXPECT_EQ(o->root_namespace, null_value);
  EXPECT_EQ(o->current_namespace, null_value);
}

TEST_F(Functions, FunctionsCarryOwnMembersThroughItemAccess) {
  ref f = hold(make_function(*vm, undefined_value, undefined_value, undefined_value,
                             undefined_value));
  record_of(f)->set_item(*vm, f, sym("tag"), int_value(4));
  EXPECT_EQ(record_of(f)->get_item(*vm, f, sym("tag")), int_value(4));
  // Reading a member that was never set answers undefined and raises nothing.
  EXPECT_EQ(record_of(f)->get_item(*vm, f, sym("other")), undefined_value);
}

TEST_F(Functions, CompiledCodeSlots) {
  ref bytes = hold(make_plain_tuple(*vm, 1));
  ref params = hold(make_plain_tuple(*vm, 2));
  // Of the seven slots, the arguments fill the first four and the source name is stored as a
  // symbol. Slots 4 to 6 must start as undefined, not as leftover memory.
  ref code = hold(make_compiled_code(*vm, 7, bytes, int_value(0), params, u"lib/app.qv"));
  EXPECT_TRUE(is_compiled_code(code));
  EXPECT_EQ(tuple_count(code), 7);
  EXPECT_EQ(tuple_get(code, code_bytecode), bytes.get());
  EXPECT_EQ(tuple_get(code, code_line_table), int_value(0));
  EXPECT_EQ(tuple_get(code, code_parameter_names), params.get());
  EXPECT_EQ(tuple_get(code, code_source_name), sym("lib/app.qv"));
  for (int i : {4, 5, 6}) EXPECT_EQ(tuple_get(code, i), undefined_value);
  // An empty source name is stored as undefined rather than as an empty symbol.
  ref unnamed = hold(make_compiled_code(*vm, 5, bytes, undefined_value, params, u""));
  EXPECT_EQ(tuple_get(unnamed, code_source_name), undefined_value);
  EXPECT_EQ(function_name_of_code(unnamed), undefined_value);
}

TEST_F(Functions, PrintForms) {
  ref named = hold(code_named(sym("Shape.area")));
  ref lambda = hold(make_string_from_tool(*vm, u"lambda"));
  // A function name may be a string as well as a symbol, and it prints without quotes either way.
  ref text_named = hold(code_named(lambda));
  ref unnamed = hold(code_named(undefined_value));
  // Makes a closure or a property over the same code, so that the forms below differ only by kind
  // and by name. Without a name, both fall back to the general object form.
  auto closure = [&](const dispatch* d, value code) {
    return hold(d == &function_dispatch
                    ? make_function(*vm, code, undefined_value, undefined_value, undefined_value)
                    : make_property(*vm, code, undefined_value, undefined_value, undefined_value));
  };
  EXPECT_EQ(printed(closure(&function_dispatch, named)), "[method Shape.area]");
  EXPECT_EQ(printed(closure(&function_dispatch, text_named)), "[method lambda]");
  EXPECT_EQ(printed(closure(&function_dispatch, unnamed)), "[object Function]");
  EXPECT_EQ(printed(closure(&property_dispatch, named)), "[property Shape.area]");
  EXPECT_EQ(printed(closure(&property_dispatch, unnamed)), "[object Property]");
  EXPECT_EQ(printed(named), "[bytecode Shape.area]");
  EXPECT_EQ(printed(unnamed), "[object CompiledCode]");
  EXPECT_EQ(printed(native_entry_value(&plain_method)), "[native-method plain]");
  EXPECT_EQ(printed(native_entry_value(&data_property)), "[native-property size]");
}

TEST_F(Functions, NativeHandlersTakeReceiverAndUserDataOnlyWhenTheEntryHasData) {
  ref obj = new_object();
  EXPECT_EQ(call_native_method(*vm, native_entry_value(&plain_method), obj), int_value(1));
  EXPECT_EQ(plain_calls, 1);
  EXPECT_EQ(call_native_method(*vm, native_entry_value(&data_method), obj), int_value(2));
  EXPECT_EQ(seen_self, obj.get());
  EXPECT_EQ(seen_data, &cookie);
  value out;
  // The getter's return value says whether there was a getter to call, and the property's value
  // comes back through out. The setter call below answers false because the entry has none.
  EXPECT_TRUE(call_native_getter(*vm, native_entry_value(&data_property), obj, &out));
  EXPECT_EQ(out, int_value(3));
  EXPECT_EQ(seen_data, &cookie);
  EXPECT_FALSE(call_native_setter(*vm, native_entry_value(&data_property), obj, out));
}

TEST_F(Functions, ARecordedNativeTextFailsThatCallOnly) {
  std::string message;
  EXPECT_EQ(raised([&] { call_native_method(*vm, native_entry_value(&failing_method), value{}); },
                   &message),
            error_native_text);
  EXPECT_EQ(message, "no such file");
  // The recorded text must be cleared once raised: if it stayed, this call to a handler that
  // records nothing would fail too.
  EXPECT_EQ(call_native_method(*vm, native_entry_value(&plain_method), value{}), int_value(1));
}

TEST_F(Functions, NativeEntriesStayPutThroughCollections) {
  ref obj = new_object();
  add(obj, sym("m"), native_entry_value(&plain_method));
  vm->collect_garbage();
  // The entry is a static object outside the collected heap, so its value, made anew from the same
  // address, must still equal the one stored in the member before the collection.
  EXPECT_EQ(stored(obj, sym("m")), native_entry_value(&plain_method));
  EXPECT_TRUE(is_native_function(stored(obj, sym("m"))));
}

}  // namespace
}  // namespace qvtest
