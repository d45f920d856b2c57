// The native API table, slot by slot, called through the table itself.
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/alloc_fail.h"
#include "engine/bytes.h"
#include "engine/heap.h"
#include "engine/native_api_slots.h"
#include "engine/native_class.h"
#include "engine/nolvek.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "engine/string_obj.h"
#include "engine/vector.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/native_probe.h"

namespace qvtest {
using namespace nlv;
namespace {

// Calls the native API through its table of function pointers, as a plug-in would, and checks the
// answers against the engine's own functions and the VM's state. Values cross the API as plain
// bits: raw() turns an engine value into them and value{...} turns them back. Classes are defined
// from static tables of C callbacks, and since those callbacks carry no state they log into one
// shared list, which a test clears before it compares it. Collections may move or free heap
// values, so tests that collect keep theirs on the VM stack, in a variable or in a pinned holder
// and read them again afterwards.
const nolvek_native_api* api() { return nolvek::get_native_api(); }
constexpr nolvek_value raw(value v) { return v.bits; }

class NativeApiTest : public engine_test {
 protected:
  // The result of the lookup is dropped on purpose: a name that is not found leaves `out` zero,
  // which value_is_set reports as unset. Tests use this to check that a class did not reach the
  // global namespace.
  value global(const char* name) {
    value out{};
    scope_chain_lookup(&vm->global_scope(), sym(name), &out);
    return out;
  }
  nolvek_vm* h() { return vm.get(); }
  // How often the holder is linked into the VM's ring of pinned values.
  int ring_count(const nolvek_pvalue* holder) {
    // The ring is circular with the VM's own pinned_ring as its head, so the walk starts behind
    // the head and ends on coming back to it. It counts matches instead of stopping at the first,
    // so a holder linked twice would show as 2.
    int n = 0;
    for (nolvek_pvalue* p = vm->pinned_ring.next; p != &vm->pinned_ring; p = p->next) n += p == holder;
    return n;
  }
};

TEST_F(NativeApiTest, TheTableHasEverySlotAtOneAddress) {
  EXPECT_EQ(api(), nolvek::get_native_api());
  // The table holds nothing but function pointers, so it can be walked as an array of
  // NOLVEK_API_SLOTS pointers. A slot left unfilled shows up here by its number.
  const void* const* slots = reinterpret_cast<const void* const*>(api());
  for (int i = 0; i < NOLVEK_API_SLOTS; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
  // Two slots are compared with the functions they must hold, which catches a table whose entries
  // are all filled but shifted.
  EXPECT_EQ(reinterpret_cast<const void*>(api()->get_vm_user_data),
            reinterpret_cast<const void*>(&nolvek::get_vm_user_data));
  EXPECT_EQ(reinterpret_cast<const void*>(api()->create_vm), reinterpret_cast<const void*>(&nolvek::create_vm));
}

TEST_F(NativeApiTest, VmsAreMadeReleasedAndCarryAHostPointer) {
  // The first argument is the stack size as a power of two: 15 gives 1 << 15 = 0x8000 stack slots,
  // the distance checked below.
  nolvek_vm* other = api()->create_vm(15, 256 * 1024, 64 * 1024);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->stack_end - other->stack_base, 0x8000);
  int host = 0;
  EXPECT_TRUE(api()->set_vm_user_data(other, &host));
  EXPECT_EQ(api()->get_vm_user_data(other), &host);
  // Without a VM the setter answers false and the getter a null pointer, so a host may pass a null
  // handle to either.
  EXPECT_FALSE(api()->set_vm_user_data(nullptr, &host));
  EXPECT_EQ(api()->get_vm_user_data(nullptr), nullptr);
  EXPECT_EQ(api()->get_current_vm(), VM::current());
  EXPECT_NE(api()->get_current_vm(), other);  // the thread's first VM stays current
  EXPECT_EQ(api()->get_global_ns(other), raw(other->global_object()));
  api()->destroy_vm(other);
}

TEST_F(NativeApiTest, TheCurrentNamespaceFollowsAGuard) {
  EXPECT_EQ(api()->get_current_ns(h()), raw(vm->global_object()));
  value ns = make_object(*vm, undefined_value);
  vm->push(ns);
  {
    // Only the current namespace changes with the guard; the global one must stay as it was while
    // the guard is alive.
    namespace_guard guard(*vm, ns);
    EXPECT_EQ(api()->get_current_ns(h()), raw(ns));
    EXPECT_EQ(api()->get_global_ns(h()), raw(vm->global_object()));
  }
  vm->drop(1);
}

// One row per value, one column per type test (slots 8 to 25 without 17
// and 23, which take a second argument or a VM).
TEST_F(NativeApiTest, TypeTestsAnswerForTheirKindOnly) {
  // Each answer string has 16 characters, in the order of the calls in `got` below, so a new type
  // test needs its column in both places and in every row. Undefined, nothing, null, true and
  // false have two ones, because they are symbols as well; the zero value answers to no test.
  struct row {
    const char* name;
    value v;
    const char* answers;  // int float symbol string array object native function nativefn
                          // undefined nothing null true false error bytes
  };
  dispatch* record = make_native_class(*vm, nullptr, "Probe", nullptr, nullptr, nullptr, 8);
  static const native_method entry{&native_function_dispatch, "m", {nullptr}, nullptr};
  // These ten rows hold values that a collection does not move. Their number is the index at which
  // the reading back after the collection starts, so a row added here shifts that start.
  std::vector<row> rows = {
      {"zero", value{}, "0000000000000000"},
      {"int", int_value(1), "1000000000000000"},
      {"float", float_value(1.5), "0100000000000000"},
      {"symbol", sym("x"), "0010000000000000"},
      {"undefined", undefined_value, "0010000001000000"},
      {"nothing", nothing_value, "0010000000100000"},
      {"null", null_value, "0010000000010000"},
      {"true", true_value, "0010000000001000"},
      {"false", false_value, "0010000000000100"},
      {"nativefn", native_entry_value(&entry), "0000000010000000"},
  };
  // Heap values go on the VM stack as well as into a row: the stack keeps them alive and is
  // updated when they move, while the copy in the row goes stale. With 16 rows, "string" at index
  // 10 is read back from sp[5] and "bytes" at index 15 from sp[0].
  auto add = [&](const char* name, value v, const char* answers) {
    vm->push(v);
    rows.push_back({name, v, answers});
  };
  add("string", make_string(*vm, u"s", 1), "0001000000000000");
  add("array", make_array(*vm, 1), "0000100000000000");
  add("object", make_object(*vm, undefined_value), "0000010000000000");
  add("native", vm->make_native_object(record), "0000001000000000");
  // A class value counts as a native object too, so is_native_object alone does not tell an
  // instance from its class; is_class below does.
  add("type", record->class_value, "0000001000000000");
  add("bytes", make_bytes(*vm, "ab", 2), "0000000000000001");
  vm->collect_garbage();
  // The values rode on the stack: read them back after the collection.
  for (size_t i = 10; i < rows.size(); ++i) rows[i].v = vm->sp[rows.size() - 1 - i];
  for (const row& r : rows) {
    nolvek_value v = raw(r.v);
    bool got[] = {api()->is_int(v),       api()->is_float(v),     api()->is_symbol(v),
                  api()->is_string(v),    api()->is_array(v),     api()->is_object(v),
                  api()->is_native_object(v), api()->is_function(v), api()->is_native_function(v),
                  api()->is_undefined(v), api()->is_nothing(v),   api()->is_null(v),
                  api()->is_true(v),      api()->is_false(v),     api()->is_error(v),
                  api()->is_bytes(v)};
    std::string text;
    for (bool b : got) text += b ? '1' : '0';
    EXPECT_EQ(text, r.answers) << r.name;
  }
  EXPECT_TRUE(api()->is_class(h(), raw(record->class_value)));
  // sp[2] is the "native" row, with the type and the bytes pushed after it: an instance of a class
  // is not itself a class.
  EXPECT_FALSE(api()->is_class(h(), raw(vm->sp[2])));
  // Six values were pushed, one for each call of `add`.
  vm->drop(6);
}

TEST_F(NativeApiTest, InstanceOfMatchesNativeClassesByRecord) {
  dispatch* base = make_native_class(*vm, nullptr, "Base", nullptr, nullptr, nullptr, 8);
  dispatch* derived = make_native_class(*vm, base, "Derived", nullptr, nullptr, nullptr, 8);
  value obj = vm->make_native_object(derived);
  EXPECT_TRUE(api()->is_instance_of(raw(obj), raw(base->class_value)));
  // A class that is a native class but not in the object's chain of bases must answer false, as
  // must the zero value and plain numbers below.
  EXPECT_FALSE(api()->is_instance_of(raw(obj), raw(global("CMethod"))));
  EXPECT_FALSE(api()->is_instance_of(0, raw(base->class_value)));
  EXPECT_FALSE(api()->is_instance_of(raw(int_value(1)), raw(int_value(2))));
}

TEST_F(NativeApiTest, ReadersTakeTheirKindOnly) {
  int i = 0;
  double d = 0;
  bool b = false;
  const char* name = nullptr;
  EXPECT_TRUE(api()->get_int_value(raw(int_value(-4)), &i));
  EXPECT_EQ(i, -4);
  // Numbers convert one way only: a float is refused as an int, while an int is accepted as a
  // float below (2 becomes 2.0).
  EXPECT_FALSE(api()->get_int_value(raw(float_value(2.5)), &i));
  // A null result pointer makes the reader answer false even though the value is of the right
  // kind.
  EXPECT_FALSE(api()->get_int_value(raw(int_value(1)), nullptr));
  EXPECT_TRUE(api()->get_float_value(raw(int_value(2)), &d));
  EXPECT_EQ(d, 2.0);
  EXPECT_FALSE(api()->get_float_value(raw(true_value), &d));
  EXPECT_TRUE(api()->get_bool_value(raw(false_value), &b));
  EXPECT_FALSE(b);
  // There is no truth conversion: the int 0 is not the boolean false.
  EXPECT_FALSE(api()->get_bool_value(raw(int_value(0)), &b));
  EXPECT_TRUE(api()->get_symbol_value(raw(sym("name")), &name));
  EXPECT_STREQ(name, "name");
  EXPECT_FALSE(api()->get_symbol_value(raw(int_value(1)), &name));
  value s = make_string(*vm, u"text", 4);
  const char16_t* chars = nullptr;
  uint32_t length = 0;
  EXPECT_TRUE(api()->get_string_value(raw(s), &chars, &length));
  EXPECT_EQ(tool::wstring(chars, int(length)), tool::wstring(u"text"));
  // A symbol and a string with the same text are different kinds, and the string reader takes only
  // the latter.
  EXPECT_FALSE(api()->get_string_value(raw(sym("text")), &chars, &length));
  value bytes = make_bytes(*vm, "xyz", 3);
  const unsigned char* data = nullptr;
  EXPECT_TRUE(api()->get_bytes(raw(bytes), &data, &length));
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(data[2], 'z');
  EXPECT_FALSE(api()->get_bytes(raw(sym("bytes")), &data, &length));
}

TEST_F(NativeApiTest, MakersBuildValues) {
  EXPECT_EQ(api()->nothing_value(), raw(nothing_value));
  EXPECT_EQ(api()->undefined_value(), raw(undefined_value));
  EXPECT_EQ(api()->null_value(), raw(null_value));
  EXPECT_EQ(api()->bool_value(true), raw(true_value));
  EXPECT_EQ(api()->int_value(-7), raw(int_value(-7)));
  EXPECT_EQ(api()->float_value(2.0), raw(float_value(2.0)));
  EXPECT_EQ(api()->symbol_value("abc"), raw(sym("abc")));
  // Seven characters with a NUL in the middle, so the length argument decides what is read: 0
  // means up to the NUL and gives 3 characters, 7 takes the NUL and what follows it.
  const char16_t text[] = u"abc\0def";
  EXPECT_EQ(printed(value{api()->string_value(h(), text, 0)}), "\"abc\"");      // up to the NUL
  EXPECT_EQ(string_length(value{api()->string_value(h(), text, 7)}), 7);    // as given
  // With no text to read the given length of 5 is ignored and the string is empty.
  EXPECT_EQ(string_length(value{api()->string_value(h(), nullptr, 5)}), 0);
  // Bytes differ from strings here: a null source still makes a block of the asked length, and its
  // last byte is checked to be zero.
  value b{api()->bytes_value(h(), nullptr, 4)};
  ASSERT_TRUE(is_bytes(b));
  EXPECT_EQ(bytes_length(b), 4);
  EXPECT_EQ(bytes_get(b, 3), 0);
  EXPECT_EQ(printed(value{api()->to_string(h(), raw(sym("sym")))}), "\"sym\"");
  EXPECT_EQ(printed(value{api()->to_string(h(), raw(int_value(12)))}), "\"12\"");
  value s = make_string(*vm, u"same", 4);
  // A string is handed back as the same value, not as a copy, which comparing the bits shows.
  EXPECT_EQ(api()->to_string(h(), raw(s)), raw(s));
}

// ---- classes defined through the table ----------------------------------------

std::vector<std::string>& calls() {
  // The list outlives the single test, and finalizers of earlier tests may have added to it, so a
  // test that compares it must clear it first.
  static std::vector<std::string> list;
  return list;
}
nolvek_value api_method(nolvek_vm* vm) {
  calls().push_back("method");
  return api()->int_value(int(api()->get_arg_count(vm)));
}
// The getter's answer is fixed, so reading `p` gives 5 whatever the setter was given; the setter's
// effect is seen in the call list alone.
nolvek_value api_getter(nolvek_vm*, nolvek_value) { return api()->int_value(5); }
void api_setter(nolvek_vm*, nolvek_value, nolvek_value v) {
  calls().push_back("set " + std::to_string(nlv::int_of(value{v})));
}
// Handing back the key lets the test see that the key reached the hook unchanged.
nolvek_value api_get_item(nolvek_vm*, nolvek_value, nolvek_value key) { return key; }
void api_set_item(nolvek_vm*, nolvek_value, nolvek_value, nolvek_value) { calls().push_back("item"); }
// Instance data is still readable while the finalizer runs. The tests store small numbers as the
// data pointer, so the log shows which instance was finalised, as in "final 7".
void api_finalizer(nolvek_vm*, nolvek_value obj) {
  calls().push_back("final " + std::to_string(reinterpret_cast<uintptr_t>(api()->get_instance_data(obj))));
}
// The data pointer arrives as an argument here, so the hook need not read it from the object.
void api_moved(void* data, nolvek_value) {
  calls().push_back("moved " + std::to_string(reinterpret_cast<uintptr_t>(data)));
}
// The position is the only state between steps. It holds nothing on the first call, although the
// caller of get_next starts from 0; the hook then stores 1 and yields 42. On the next call the
// position is no longer nothing, and answering nothing ends the enumeration.
nolvek_value api_iterator(nolvek_vm*, nolvek_value* position, nolvek_value, int) {
  if (*position != raw(nothing_value)) return raw(nothing_value);
  *position = raw(int_value(1));
  return raw(int_value(42));
}

// The tables have no stored length and end at their closing entry. They are not const because
// defining a class writes into the method entries.
nolvek_method_def api_methods[] = {nolvek::method("m", api_method), nolvek::end_methods()};
nolvek_prop_def api_props[] = {nolvek::property("p", api_getter, api_setter), nolvek::end_properties()};
nolvek_const_def api_constants[] = {
    nolvek::constant("I", 3),
    {"F", {.f = 1.5}, nolvek_const_float, 0},
    {"S", {.s = u"text"}, nolvek_const_string, 0},
    {"", {.i = 9}, nolvek_const_int, 0},  // an empty name ends the table too
    nolvek::end_constants(),
};

// The fields are filled by position, so their order must match nolvek_class_def. Every class made
// here shares the same member tables and hooks; a test that needs others replaces them in the
// returned definition. A base of 0 means none.
nolvek_class_def api_class(const char* name, nolvek_value base = 0) {
  return nolvek_class_def{name,         api_methods,  api_props,   api_constants, api_get_item,
                          api_set_item, api_finalizer, api_iterator, api_moved,    nullptr,
                          base};
}

TEST_F(NativeApiTest, AClassDefinitionInstallsMembersHooksAndConstants) {
  calls().clear();
  nolvek_class_def def = api_class("Widget");
  // A namespace of 0 stands for the global one, where the next lines find the class.
  value cls{api()->define_class(h(), &def, 0)};
  ASSERT_TRUE(is_type_object(*vm, cls));
  EXPECT_EQ(global("Widget"), cls);
  EXPECT_EQ(api_methods[0].type, &native_function_dispatch);  // stamped
  EXPECT_EQ(value{api()->get_prop(h(), raw(cls), raw(sym("I")))}, int_value(3));
  EXPECT_EQ(value{api()->get_prop(h(), raw(cls), raw(sym("F")))}, float_value(1.5));
  EXPECT_EQ(printed(value{api()->get_prop(h(), raw(cls), raw(sym("S")))}), "\"text\"");
  EXPECT_EQ(api()->get_length(h(), raw(cls)), 5u);  // m, p, I, F, S

  value obj{api()->create_object(h(), raw(cls))};
  vm->push(obj);
  // The data is never dereferenced, so a plain number can serve as the pointer and be recognised
  // in the log.
  api()->set_instance_data(raw(obj), reinterpret_cast<void*>(7));
  EXPECT_EQ(api()->get_instance_data(raw(obj)), reinterpret_cast<void*>(7));
  EXPECT_EQ(value{api()->get_prop(h(), raw(obj), raw(sym("p")))}, int_value(5));
  EXPECT_TRUE(api()->set_prop(h(), raw(obj), raw(sym("p")), raw(int_value(8))));
  // The two item hooks are called through the instance's dispatch record, the way the VM enters
  // them, and take engine values instead of raw bits.
  const dispatch* d = record_of(obj);
  EXPECT_EQ(d->get_item(*vm, obj, int_value(4)), int_value(4));
  d->set_item(*vm, obj, int_value(4), int_value(1));
  nolvek_value coll = raw(obj), pos = 0, elem = 0;
  EXPECT_TRUE(api()->get_next(h(), &coll, &pos, &elem));
  EXPECT_EQ(elem, raw(int_value(42)));
  // The second step carries on from the position the first one stored, and the iterator has
  // nothing more to give.
  EXPECT_FALSE(api()->get_next(h(), &coll, &pos, &elem));
  vm->collect_garbage();  // moves the live instance
  vm->drop(1);
  vm->collect_garbage();  // and finalises it
  // Each entry comes from one step above: the property write, the item write, the first collection
  // with the object still on the stack, and the second after it was dropped. The getter, the item
  // read and the iterator log nothing.
  EXPECT_EQ(calls(), (std::vector<std::string>{"set 8", "item", "moved 7", "final 7"}));
  // The name is already taken in the global namespace, so a second definition raises an error and
  // does not replace the class.
  EXPECT_EQ(raised([&] { api()->define_class(h(), &def, 0); }), 30);
}

// Hooks are native code entered from the VM as methods are: memory that
// runs out inside one is the script's out-of-memory error.
nolvek_value failing_get_item(nolvek_vm*, nolvek_value, nolvek_value) { throw std::bad_alloc(); }
void failing_set_item(nolvek_vm*, nolvek_value, nolvek_value, nolvek_value) { throw std::bad_alloc(); }
nolvek_value failing_iterator(nolvek_vm*, nolvek_value*, nolvek_value, int) { throw std::bad_alloc(); }

TEST_F(NativeApiTest, MemoryRunningOutInAHookIsTheOutOfMemoryError) {
  nolvek_class_def def = api_class("Failing");
  // Only these three hooks are replaced, each by one that throws the C++ exception; the test
  // expects to catch the script's error code instead.
  def.get_item = failing_get_item;
  def.set_item = failing_set_item;
  def.iterator = failing_iterator;
  vm->push(value{api()->define_class(h(), &def, 0)});
  // The class is on top of the stack when the object is made from it; afterwards the object is on
  // top and the class lies below it.
  vm->push(value{api()->create_object(h(), raw(vm->stack_top()))});
  // Raising makes error objects, which may move the object: it is read
  // from the stack for each call.
  const dispatch* d = record_of(vm->stack_top());
  EXPECT_EQ(raised([&] { d->get_item(*vm, vm->stack_top(), int_value(4)); }), error_no_memory);
  EXPECT_EQ(raised([&] { d->set_item(*vm, vm->stack_top(), int_value(4), int_value(1)); }), error_no_memory);
  nolvek_value coll = raw(vm->stack_top()), pos = 0, elem = 0;
  // The iterator is reached through the API's enumeration, not through the record, so this path
  // must turn the exception into the script error as well.
  EXPECT_EQ(raised([&] { api()->get_next(h(), &coll, &pos, &elem); }), error_no_memory);
  vm->drop(2);
}

// A plug-in's entry returns nothing, so a class that memory does not let it
// define is the out-of-memory error, never a library that loads without
// it: with the 1st, 2nd, ... counted allocation failing until a definition
// meets none.
TEST_F(NativeApiTest, AClassDefinitionOutOfMemoryRaisesTheError) {
  nolvek_class_def def = api_class("Scarce");
  // The loop has no upper bound of its own: it ends when a definition gets through without meeting
  // the armed failure, or when the assertion on the code fails.
  for (long long n = 1;; ++n) {
    tool::arm_allocation_failure_at(n);
    nolvek_value cls = 0;
    // -1 stays in place when neither handler runs, so a definition that swallowed the failure
    // fails the comparison with error_no_memory.
    int code = -1;
    // The shortage may arrive in two forms, as a raised script error with its code or as the
    // engine's own memory exception; both count as the out-of-memory error.
    try {
      cls = api()->define_class(h(), &def, 0);
    } catch (const error_event& e) {
      code = e.code;
    } catch (const not_enough_memory_error&) {
      code = error_no_memory;
    }
    // Whether the failure was met is read first and the failure is then disarmed, so that the
    // checks below can allocate freely.
    bool reached = tool::allocation_failed();
    tool::disarm_allocation_failure();
    if (!reached) {
      EXPECT_EQ(global("Scarce"), value{cls}) << "allocation " << n;
      break;
    }
    ASSERT_EQ(code, error_no_memory) << "allocation " << n;
    // A failed attempt must leave the name unset. The next round defines "Scarce" again, which
    // would otherwise raise the error for a name already taken.
    EXPECT_FALSE(value_is_set(global("Scarce"))) << "allocation " << n;
  }
}

TEST_F(NativeApiTest, AClassGoesIntoTheGivenNamespaceWithItsBase) {
  nolvek_class_def base_def = api_class("Base");
  value base{api()->define_class(h(), &base_def, 0)};
  vm->push(base);
  value ns = make_object(*vm, undefined_value);
  vm->push(ns);
  // The base is read from the stack at this point, not from the local `base`, since making the
  // namespace may have moved it. With the namespace on top, the base is at sp[1].
  nolvek_class_def def = api_class("Sub", raw(vm->sp[1]));
  value cls{api()->define_class(h(), &def, raw(vm->stack_top()))};
  EXPECT_EQ(value{api()->get_prop(h(), raw(vm->stack_top()), raw(sym("Sub")))}, cls);
  EXPECT_FALSE(value_is_set(global("Sub")));
  // The base given in the definition links the two native records, and the instance test below
  // follows that link.
  EXPECT_EQ(type_object_record(*vm, cls)->native_base, type_object_record(*vm, vm->sp[1]));
  value obj{api()->create_object(h(), raw(cls))};
  EXPECT_TRUE(api()->is_instance_of(raw(obj), raw(vm->sp[1])));
  vm->drop(2);
}

TEST_F(NativeApiTest, CreateObjectByClassKind) {
  // Class 0 asks for a plain object, which gets the VM's object class. A value that is no class at
  // all gives null instead of an error.
  value plain{api()->create_object(h(), 0)};
  EXPECT_TRUE(is_object(plain));
  EXPECT_EQ(object_class(plain), vm->object_class);
  EXPECT_EQ(api()->create_object(h(), raw(int_value(5))), raw(null_value));
  value type = global("Type");
  EXPECT_EQ(api()->create_object(h(), raw(global("CObject"))) != 0, true);
  (void)type;
  // A script class derived from a native class makes a native instance of
  // it, with no data yet; a script class without one makes nothing.
  vm->check_stack(2);
  vm->push(make_class(*vm, global("CObject"), symbol_value_of("Derived")));
  value derived{api()->create_object(h(), raw(vm->stack_top()))};
  EXPECT_TRUE(api()->is_native_object(raw(derived)));
  // The instance belongs to the script class, not to the native class it gets its native form
  // from, yet it counts as an instance of both.
  EXPECT_EQ(object_class(derived), vm->stack_top());
  EXPECT_EQ(api()->get_instance_data(raw(derived)), nullptr);
  EXPECT_TRUE(api()->is_instance_of(raw(derived), raw(vm->stack_top())));
  EXPECT_TRUE(api()->is_instance_of(raw(derived), raw(global("CObject"))));
  // With an undefined base there is no native class to take a dispatch record from, so the answer
  // is null.
  vm->push(make_class(*vm, undefined_value, symbol_value_of("Plain")));
  EXPECT_EQ(api()->create_object(h(), raw(vm->stack_top())), raw(null_value));
  vm->drop(2);
}

TEST_F(NativeApiTest, InstanceDataIsKeptOnlyByNativeInstances) {
  value type = global("CMethod");
  // The pointer is remembered because a class value uses it for its own record: the write below
  // must leave it as it was.
  const void* before = api()->get_instance_data(raw(type));
  api()->set_instance_data(raw(type), reinterpret_cast<void*>(1));  // a Type keeps its record
  EXPECT_EQ(api()->get_instance_data(raw(type)), before);
  value obj = make_object(*vm, undefined_value);
  // A plain script object has no place for native data: the write is ignored and the read gives a
  // null pointer, as for an int.
  api()->set_instance_data(raw(obj), reinterpret_cast<void*>(1));
  EXPECT_EQ(api()->get_instance_data(raw(obj)), nullptr);
  EXPECT_EQ(api()->get_instance_data(raw(int_value(1))), nullptr);
}

bool collect_pairs(nolvek_vm* vm, nolvek_value key, nolvek_value v, void* tag) {
  auto* out = static_cast<std::string*>(tag);
  *out += printed(*vm, value{key}) + "=" + printed(*vm, value{v}) + ";";
  (void)api()->string_value(vm, u"garbage", 0);  // callbacks may allocate
  // Each pair such as "c=1;" adds four characters. After the first the text has 4 and the visit
  // goes on; after the second it has 8, so the callback answers false and the third member is not
  // visited.
  return out->size() < 8;
}

TEST_F(NativeApiTest, PropertiesAreVisitedInStorageOrderUntilFalse) {
  value obj = make_object(*vm, undefined_value);
  vm->push(obj);
  for (const char* k : {"a", "b", "c"}) api()->set_prop(h(), raw(vm->stack_top()), raw(sym(k)), raw(int_value(1)));
  std::string seen;
  // Stopping early is not a failure: the call still answers true. False is for a value that has no
  // properties to visit, as the int below.
  EXPECT_TRUE(api()->for_each_prop(h(), raw(vm->stack_top()), collect_pairs, &seen));
  // The members were added as a, b, c, and the storage order gives the latest first.
  EXPECT_EQ(seen, "c=1;b=1;");
  EXPECT_FALSE(api()->for_each_prop(h(), raw(int_value(3)), collect_pairs, &seen));
  EXPECT_EQ(api()->get_length(h(), raw(vm->stack_top())), 3u);
  vm->drop(1);
}

TEST_F(NativeApiTest, ArraysByIndexWithinTheirLength) {
  value arr{api()->create_array(h(), 2)};
  EXPECT_EQ(api()->get_elem(h(), raw(arr), 0), raw(undefined_value));
  EXPECT_TRUE(api()->set_elem(h(), raw(arr), 1, raw(int_value(9))));
  // Index 2 is just past the end of an array of 2: the write is refused and the array does not
  // grow.
  EXPECT_FALSE(api()->set_elem(h(), raw(arr), 2, raw(int_value(9))));
  // Nothing marks an index out of range or a value that is no array, which keeps it apart from an
  // unset element, read as undefined above.
  EXPECT_EQ(api()->get_elem(h(), raw(arr), 2), raw(nothing_value));
  EXPECT_EQ(api()->get_elem(h(), raw(int_value(1)), 0), raw(nothing_value));
  // The returned array is the one to use from here on; the old value is replaced by it. Elements
  // already stored are kept, as index 1 shows below.
  arr = value{api()->set_array_size(h(), raw(arr), 5)};
  EXPECT_EQ(api()->get_array_size(h(), raw(arr)), 5u);
  EXPECT_EQ(api()->get_elem(h(), raw(arr), 1), raw(int_value(9)));
  EXPECT_EQ(api()->set_array_size(h(), raw(int_value(1)), 5), raw(nothing_value));
  EXPECT_EQ(api()->get_array_size(h(), raw(int_value(1))), 0u);
  EXPECT_EQ(api()->get_length(h(), raw(arr)), 5u);
  // A string has no length for this slot and answers 0, while bytes answer their size; 0 therefore
  // does not prove that a value is empty.
  EXPECT_EQ(api()->get_length(h(), raw(make_string(*vm, u"abc", 3))), 0u);
  EXPECT_EQ(api()->get_length(h(), raw(make_bytes(*vm, "ab", 2))), 2u);
}

TEST_F(NativeApiTest, EnumerationStepsThroughKeysAndValues) {
  value obj = make_object(*vm, undefined_value);
  vm->push(obj);
  api()->set_prop(h(), raw(vm->stack_top()), raw(sym("k")), raw(int_value(4)));
  // A position of 0 starts an enumeration, and each step moves it on through the pointer. It has
  // to be set back to 0 before every new walk, also over the same object.
  nolvek_value coll = raw(vm->stack_top()), pos = 0, key = 0, val = 0, elem = 0;
  EXPECT_TRUE(api()->get_next(h(), &coll, &pos, &elem));
  EXPECT_EQ(elem, raw(sym("k")));
  EXPECT_FALSE(api()->get_next(h(), &coll, &pos, &elem));
  pos = 0;
  EXPECT_TRUE(api()->get_next_key_value(h(), &coll, &pos, &key, &val));
  EXPECT_EQ(key, raw(sym("k")));
  EXPECT_EQ(val, raw(int_value(4)));
  // Undefined enumerates as if it were empty, whereas the float below raises an error.
  nolvek_value none = raw(undefined_value);
  pos = 0;
  EXPECT_FALSE(api()->get_next(h(), &none, &pos, &elem));
  nolvek_value number = raw(float_value(1.5));
  pos = 0;
  std::string message;
  EXPECT_EQ(raised([&] { api()->get_next(h(), &number, &pos, &elem); }, &message), 28);
  EXPECT_NE(message.find("enumeration"), std::string::npos);
  vm->drop(1);
}

TEST_F(NativeApiTest, ANativeCallReadsItsArgumentsAndReportsItsFirstError) {
  std::string message;
  value r;
  int code = raised([&] {
    r = call_as_native(*vm, int_value(10), {int_value(20), int_value(30)}, [&](VM& v) {
      // One object and two arguments make four slots: the object is read at index 0 and the last
      // argument, 30, at index 3. Index 4 is past the end and gives nothing.
      EXPECT_EQ(api()->get_arg_count(&v), 4u);
      EXPECT_EQ(api()->get_arg_n(&v, 0), raw(int_value(10)));
      EXPECT_EQ(api()->get_arg_n(&v, 3), raw(int_value(30)));
      EXPECT_EQ(api()->get_arg_n(&v, 4), raw(nothing_value));
      // The first message is the one that must come out, whatever the function reports or returns
      // after it.
      api()->throw_error(&v, u"first");
      api()->throw_error(&v, u"second");
      return int_value(1);
    });
  }, &message);
  EXPECT_EQ(code, 32);
  EXPECT_EQ(message, "first");
}

TEST_F(NativeApiTest, ExtraResultsStoredLastFirstAreAllKept) {
  call_as_native(*vm, null_value, {}, [&](VM& v) {
    // The index must fit the range of extra results: 256 and -1 are both refused and leave the
    // results alone.
    EXPECT_FALSE(api()->set_nth_retval(&v, 256, raw(int_value(1))));
    EXPECT_FALSE(api()->set_nth_retval(&v, -1, raw(int_value(1))));
    // The higher index is stored first on purpose: storing index 1 afterwards must not cut the
    // count back and lose index 2. With the returned value that makes three results, each extra
    // one in the register of its index.
    EXPECT_TRUE(api()->set_nth_retval(&v, 2, raw(int_value(1))));
    EXPECT_TRUE(api()->set_nth_retval(&v, 1, raw(int_value(2))));
    return int_value(3);
  });
  EXPECT_EQ(vm->register_count, 3);
  EXPECT_EQ(vm->registers[1], int_value(2));
  EXPECT_EQ(vm->registers[2], int_value(1));
}

TEST_F(NativeApiTest, DottedPathsResolveOrAnswerFalse) {
  value obj = make_object(*vm, undefined_value);
  vm->push(obj);
  api()->set_prop(h(), raw(vm->stack_top()), raw(sym("inner")), raw(int_value(6)));
  // The variable now holds the object, so it can be dropped from the stack before the path is
  // looked up.
  define_variable(*vm, sym("outer"), vm->stack_top());
  vm->drop(1);
  nolvek_value out = 0;
  EXPECT_TRUE(api()->get_value_by_path(h(), &out, "outer.inner"));
  EXPECT_EQ(out, raw(int_value(6)));
  // A missing last step is answered with false and raises no error, and so is a missing place for
  // the result.
  EXPECT_FALSE(api()->get_value_by_path(h(), &out, "outer.missing"));
  EXPECT_FALSE(api()->get_value_by_path(h(), nullptr, "outer"));
}

TEST_F(NativeApiTest, PinnedValuesSurviveAndFollowCollections) {
  nolvek_pvalue holder{};
  api()->pin(h(), &holder);
  api()->pin(h(), &holder);  // a second pin stays linked once
  EXPECT_EQ(ring_count(&holder), 1);
  // The string is stored after pinning: the holder itself is linked, so a collection finds
  // whatever it holds at that time and updates it when the string moves.
  holder.value = raw(make_string(*vm, u"kept", 4));
  vm->collect_garbage();
  EXPECT_EQ(printed(value{holder.value}), "\"kept\"");
  api()->unpin(&holder);
  // Unpinning also clears the holder. Since the holder is a local, it must be out of the VM's ring
  // before the test returns.
  EXPECT_EQ(holder.vm, nullptr);
  EXPECT_EQ(holder.value, 0u);
  EXPECT_EQ(ring_count(&holder), 0);
}

TEST_F(NativeApiTest, EntriesBecomeValuesWithTheirRecords) {
  nolvek_method_def m = nolvek::method("m", api_method);
  nolvek_prop_def p = nolvek::property("p", api_getter);
  value mv{api()->native_function_value(h(), &m)};
  value pv{api()->native_property_value(h(), &p)};
  EXPECT_TRUE(is_native_function(mv));
  EXPECT_TRUE(is_native_property(pv));
  // By the time the value exists, the entry carries the dispatch record that marks it as a native
  // function.
  EXPECT_EQ(m.type, &native_function_dispatch);
}

void mark(nolvek_vm*, void* prm) { *static_cast<int*>(prm) += 1; }

TEST_F(NativeApiTest, CallbacksRunOnlyOnTheVmsThread) {
  int runs = 0;
  ASSERT_EQ(VM::current(), vm.get());
  EXPECT_TRUE(api()->run_in_vm_thread(h(), mark, &runs));
  EXPECT_EQ(runs, 1);
  // It starts as true so that the false checked below can only have come from the call on the
  // other thread.
  std::atomic<bool> ran{true};
  std::thread other([&] { ran = api()->run_in_vm_thread(h(), mark, &runs); });
  // Joining first makes it well defined to read `runs`, which the callback would have changed
  // without any lock.
  other.join();
  EXPECT_FALSE(ran);
  EXPECT_EQ(runs, 1);
}

TEST_F(NativeApiTest, CollectionsOnRequestFinaliseDeadInstances) {
  calls().clear();
  nolvek_class_def def = api_class("Doomed");
  value cls{api()->define_class(h(), &def, 0)};
  // The instance is not pushed on the stack, so the requested collection finds it dead and
  // finalises it without a move being logged.
  value obj{api()->create_object(h(), raw(cls))};
  api()->set_instance_data(raw(obj), reinterpret_cast<void*>(3));
  api()->invoke_gc(h());
  EXPECT_EQ(calls(), std::vector<std::string>{"final 3"});
}

TEST_F(NativeApiTest, TheDigestListIsKeptAsGiven) {
  tool::dictionary<tool::string, tool::string> digests;
  auto* list = reinterpret_cast<const nolvek_digest_list*>(&digests);
  EXPECT_EQ(api()->set_file_digests(h(), list), h());
  // The pointer itself is kept, not a copy, so the VM does not become the owner of the dictionary.
  EXPECT_EQ(vm->file_digests, &digests);
}

// A native stream that records what it is given.
class capture : public nolvek::stream {
 public:
  const char16_t* name() override { return u"capture"; }
  bool write(int ch) override {
    text += char(ch);
    return true;
  }
  // -1 marks the end of the input, as the streams' own get does below.
  int read() override { return pos < input.size() ? input[pos++] : -1; }
  // Closing only counts, so a test can see that the VM closed a replaced stream exactly once.
  void close() override { ++closes; }
  std::string text, input = "ab";
  size_t pos = 0;
  int closes = 0;
};

TEST_F(NativeApiTest, StandardStreamsBecomeTheNativeStreams) {
  capture out, err, in;
  // The fixture's error stream is taken out first so that the calls below do not replace it while
  // the VM still points to it; it is put back at the end.
  vm->error = nullptr;
  api()->set_std_streams(h(), in.record(), out.record(), nullptr);
  vm->output->put_str("hi");
  EXPECT_EQ(out.text, "hi");
  EXPECT_EQ(vm->input->get(), 'a');
  EXPECT_FALSE(vm->error->put('x'));  // no native stream: refuses writes
  EXPECT_EQ(vm->error->get(), -1);
  EXPECT_EQ(narrow(tool::wstring(vm->output->name())), "capture");
  // Each call sets the three streams anew: the null input and output replace the earlier ones, and
  // both are closed by it.
  api()->set_std_streams(h(), nullptr, nullptr, err.record());
  EXPECT_EQ(out.closes, 1);
  EXPECT_EQ(in.closes, 1);
  vm->error->put_str("e");
  EXPECT_EQ(err.text, "e");
  // The captures are locals, so the VM has to let go of the last of them, `err`, before the test
  // returns.
  api()->set_std_streams(h(), nullptr, nullptr, nullptr);
  vm->release_standard_streams();
  vm->error = &errors;
}

// Without the loading services, the runners report instead of throwing.
TEST_F(NativeApiTest, RunnersReportErrorsAndAnswerFalse) {
  capture source;
  nolvek_value result = 0;
  // The runner answers false and still fills in the result, with an error value that describes the
  // failure.
  EXPECT_FALSE(api()->eval_stream(h(), 0, source.record(), false, &result));
  EXPECT_TRUE(is_error(value{result}));
  EXPECT_FALSE(api()->eval_string(h(), raw(vm->global_object()), u"1", 1, &result));
  EXPECT_FALSE(api()->load_compiled(h(), u"missing.qvc"));
  // An int cannot be called, and this too is reported by the answer alone, with no exception
  // reaching the host.
  EXPECT_FALSE(api()->call(h(), 0, raw(int_value(1)), nullptr, 0, &result));
  // The reason is written to the VM's error stream, which the fixture captures.
  EXPECT_NE(narrow(errors.text()).find("not available"), std::string::npos);
}

}  // namespace
}  // namespace qvtest
