// Member reads, writes and definitions: prototype, constants, Properties,
// native properties, the class chain, catch-alls, index access, instance-of
// and membership.
#include <string>

#include "engine/string_obj.h"
#include "tests/engine/object_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

// Native accessors that record the receiver they were called with.
value last_receiver;
value last_written;
// This is what get_native answers. The fixture sets it to 42 before each test, so a read that
// gives 42 came through the getter.
value stored_native;

// Keeps the receiver so a test can tell whether the accessor was handed the object being read or
// the class in which the property was found.
value get_native(VM&, value obj) {
  last_receiver = obj;
  return stored_native;
}
void set_native(VM&, value obj, value v) {
  last_receiver = obj;
  last_written = v;
}
// Reports two failures and still returns a value. The read in
// ANativeFailureTextBecomesErrorThirtyTwoOnce must raise the first text, and the returned 1 must
// not reach the reader.
value get_failing(VM& vm, value) {
  record_native_error(vm, u"device gone");
  record_native_error(vm, u"second report");
  return int_value(1);
}

// Members refer to these four entries by address through native_entry_value, so they live at file
// level and outlast each test's objects. A null getter makes an entry write-only, and a null
// setter makes it read-only.
native_property read_write{&native_property_dispatch, "rw", {get_native}, {set_native}, nullptr};
native_property read_only{&native_property_dispatch, "ro", {get_native}, {nullptr}, nullptr};
native_property write_only{&native_property_dispatch, "wo", {nullptr}, {set_native}, nullptr};
native_property failing{&native_property_dispatch, "bad", {get_failing}, {nullptr}, nullptr};

// Adds to the object fixture a reset of the recorded accessor calls and a read helper that follows
// the full member rules.
class MemberAccess : public object_test {
 protected:
  // The recorders are globals and outlive a single test, so they are cleared here. Otherwise a
  // receiver left by an earlier test could satisfy a later check.
  MemberAccess() {
    last_receiver = last_written = value{};
    stored_native = int_value(42);
  }
  // Reads through get_property and answers an empty value when nothing is found. Pass `found`
  // where the test is about absence itself, since the returned value alone says less than the
  // flag.
  value get(value obj, value key, bool* found = nullptr) {
    value out = undefined_value;
    bool ok = get_property(*vm, obj, key, &out);
    if (found) *found = ok;
    return ok ? out : value{};
  }
};

// Writing a constant and defining it again are refused with different errors, and both leave the
// first value, 1, in place.
TEST_F(MemberAccess, ConstantsRefuseWritesAndDefinitionsRefuseDuplicates) {
  ref obj = new_object();
  EXPECT_TRUE(object_define_member(*vm, obj, sym("k"), int_value(1)));
  std::string message;
  EXPECT_EQ(raised([&] { object_set_property(*vm, obj, sym("k"), int_value(2)); }, &message), error_read_only);
  EXPECT_EQ(message, "Attempt to set a read-only property k");
  EXPECT_EQ(raised([&] { object_define_member(*vm, obj, sym("k"), int_value(3)); }, &message), error_already_defined);
  EXPECT_EQ(message, "const, var or method k already defined");
  EXPECT_EQ(get(obj, sym("k")), int_value(1));
  // The raw own-member store of SETPM overwrites constants.
  object_set_own_member(*vm, obj, sym("k"), int_value(9));
  EXPECT_EQ(get(obj, sym("k")), int_value(9));
}

// `prototype` is answered from the object's class field, by named and by index reads alike.
// Writing it changes that field and stores no member.
TEST_F(MemberAccess, PrototypeReadsAndSetsTheClass) {
  ref cls = new_class(undefined_value, "C");
  ref obj = new_object(cls);
  EXPECT_EQ(get(obj, sym("prototype")), cls.get());
  EXPECT_EQ(object_get_item(*vm, obj, sym("prototype")), cls.get());
  std::string message;
  // Only an object or undefined is shown to be accepted as a class. The Integer 5 raises an error,
  // and the class must still be the old one afterwards.
  EXPECT_EQ(raised([&] { object_set_property(*vm, obj, sym("prototype"), int_value(5)); }, &message),
            error_wrong_type_expected);
  // The text between this prefix and the expected type describes the offending value, so the two
  // ends are checked separately and the middle is left open.
  EXPECT_EQ(message.substr(0, 13), "Wrong type - ");
  EXPECT_NE(message.find(", expected instance of instance of Object class"), std::string::npos);
  EXPECT_EQ(object_class(obj), cls.get());
  object_set_property(*vm, obj, sym("prototype"), undefined_value);
  EXPECT_EQ(object_class(obj), undefined_value);
  object_set_own_member(*vm, obj, sym("prototype"), cls);
  EXPECT_EQ(object_class(obj), cls.get());
  // Two accepted writes of `prototype`, one through object_set_property and one through
  // object_set_own_member, have left no stored member behind.
  EXPECT_EQ(object_member_count(obj), 0);
}

// The quick member paths search an object's chain by the key's bits alone
// unless the object holds a member that such a search cannot decide. Each
// case stores such a member in an object whose class holds the searched key
// bit for bit (as 1 and as the String `text`), and checks that the read
// still follows the full rules.
TEST_F(MemberAccess, QuickPathsLeaveOddMembersToTheFullRules) {
  // Names the keys instead of holding them, because the table below is built before the Strings
  // exist. The `key` lambda makes the values for each case.
  enum key_kind { integer, one_point_zero, text, same_text, prototype };
  struct odd_case {
    const char* name;
    key_kind stored, searched;
    bool reads_class;  // what `prototype` reads
  };
  const odd_case cases[] = {
      {"a Float key, searched as an equal Integer", one_point_zero, integer, false},
      {"a String key, searched as another String of its text", same_text, text, false},
      {"a stored member named prototype", prototype, prototype, true},
  };
  // In a chain and in a table (nine other members first).
  for (int others : {0, 9})
  for (const odd_case& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(others);
    // `text` gives back this very String, while `same_text` makes a new one with equal characters.
    // The two keys are therefore equal by content but are separate objects.
    ref k = hold(make_string_from_utf8(*vm, "k", 1));
    ref cls = new_class(undefined_value, "C");
    // The class answers both searched keys with "inherited". A search by bits alone would miss the
    // object's own 1.0 when looking for 1, go on to the class and return this wrong answer.
    add(cls, int_value(1), sym("inherited"));
    add(cls, k, sym("inherited"));
    ref obj = new_object(cls);
    for (int i = 0; i < others; ++i) add(obj, sym(("m" + std::to_string(i)).c_str()), int_value(i));
    auto key = [&](key_kind kind) -> value {
      switch (kind) {
        case integer: return int_value(1);
        case one_point_zero: return float_value(1.0);
        case text: return k;
        case same_text: return make_string_from_utf8(*vm, "k", 1);
        case prototype: return sym("prototype");
      }
      return value{};
    };
    // (Each key is made before the object is read: making one may collect.)
    ref stored_key = hold(key(c.stored));
    add(obj, stored_key, sym("own"));
    ref searched_key = hold(key(c.searched));
    // For the first two cases the object's own member must win. For `prototype` the class field
    // wins, even though a member of that name is stored in the object.
    EXPECT_EQ(get(obj, searched_key), c.reads_class ? cls.get() : sym("own"));
  }

  // A constant, in the object and in its copy: no quick write overwrites it.
  ref obj = new_object();
  EXPECT_TRUE(object_define_member(*vm, obj, sym("k"), int_value(1)));
  ref copy = hold(clone_object(*vm, obj));
  for (ref o : {obj, copy}) {
    // False means that the quick path declined the write. The full path then raises the read-only
    // error, and the value is still 1 after both attempts, in the original and in the clone.
    EXPECT_FALSE(write_plain_member(*vm, o, sym("k"), int_value(2)));
    EXPECT_EQ(raised([&] { object_set_property(*vm, o, sym("k"), int_value(2)); }), error_read_only);
    EXPECT_EQ(get(o, sym("k")), int_value(1));
  }
}

// Writing an inherited plain member gives the object its own copy: the object then holds 10 while
// the class keeps 1. An inherited constant blocks the write instead.
TEST_F(MemberAccess, WritesOfInheritedMembers) {
  ref base = new_class(undefined_value, "Base");
  add(base, sym("plain"), int_value(1));
  add(base, sym("fixed"), int_value(2), member_constant);
  ref obj = new_object(base);
  object_set_property(*vm, obj, sym("plain"), int_value(10));
  EXPECT_EQ(stored(obj, sym("plain")), int_value(10));
  EXPECT_EQ(stored(base, sym("plain")), int_value(1));
  EXPECT_EQ(raised([&] { object_set_property(*vm, obj, sym("fixed"), int_value(20)); }), error_read_only);
  // The refused write must not leave an own member behind. find_property looks at the object's own
  // members here, since the class does hold `fixed`.
  EXPECT_FALSE(value_is_set(find_property(*vm, obj, sym("fixed"))));
  EXPECT_EQ(get(obj, sym("fixed")), int_value(2));
}

// The property sits two links up, obj to Mid to Base, yet both accessors must receive obj. The
// write goes to the setter, so the object still has no members at the end.
TEST_F(MemberAccess, InheritedNativePropertiesSeeTheObjectAsReceiver) {
  ref base = new_class(undefined_value, "Base");
  add(base, sym("rw"), native_entry_value(&read_write));
  ref mid = new_class(base, "Mid");
  ref obj = new_object(mid);
  EXPECT_EQ(get(obj, sym("rw")), int_value(42));
  EXPECT_EQ(last_receiver, obj.get());
  object_set_property(*vm, obj, sym("rw"), int_value(7));
  EXPECT_EQ(last_receiver, obj.get());
  EXPECT_EQ(last_written, int_value(7));
  EXPECT_EQ(object_member_count(obj), 0);
}

TEST_F(MemberAccess, NativePropertiesWithoutAccessorsRaise) {
  ref obj = new_object();
  add(obj, sym("ro"), native_entry_value(&read_only));
  add(obj, sym("wo"), native_entry_value(&write_only));
  std::string message;
  EXPECT_EQ(raised([&] { get(obj, sym("wo")); }, &message), error_write_only);
  EXPECT_EQ(message, "Attempt to get a write-only property wo");
  EXPECT_EQ(raised([&] { object_set_property(*vm, obj, sym("ro"), int_value(1)); }, &message), error_read_only);
  EXPECT_EQ(message, "Attempt to set a read-only property ro");
}

TEST_F(MemberAccess, ANativeFailureTextBecomesErrorThirtyTwoOnce) {
  ref obj = new_object();
  add(obj, sym("bad"), native_entry_value(&failing));
  add(obj, sym("rw"), native_entry_value(&read_write));
  std::string message;
  EXPECT_EQ(raised([&] { get(obj, sym("bad")); }, &message), error_native_text);
  EXPECT_EQ(message, "device gone");
  // The pending text is cleared once it has been raised. If it stayed, the healthy read of `rw` on
  // the next line would fail with the old message.
  EXPECT_TRUE(vm->native_error.is_empty());
  EXPECT_EQ(get(obj, sym("rw")), int_value(42));
}

TEST_F(MemberAccess, PropertiesAreCalledWithTheReceiver) {
  ref prop = new_property();
  ref base = new_class(undefined_value, "Base");
  add(base, sym("p"), prop, member_constant);
  ref obj = new_object(base);
  // The fixture's on_call answers the script calls and `calls` records them, so the test can
  // examine the receiver, the function and the arguments without any compiled code.
  on_call = [](const script_call&) { return int_value(5); };
  EXPECT_EQ(get(obj, sym("p")), int_value(5));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].self, obj.get());
  EXPECT_EQ(calls[0].fn, prop.get());
  // A read passes nothing_value as its single argument, and a write passes the new value. That
  // argument is how a Property tells the two apart.
  EXPECT_EQ(calls[0].args, std::vector<value>{nothing_value});
  // A constant Property still takes writes.
  object_set_property(*vm, obj, sym("p"), int_value(8));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].self, obj.get());
  EXPECT_EQ(calls[1].args, std::vector<value>{int_value(8)});
  EXPECT_EQ(object_member_count(obj), 0);
}

TEST_F(MemberAccess, CatchAllAnswersUnknownMembers) {
  ref cls = new_class(undefined_value, "Dyn");
  ref catch_all = new_property();
  // An undefined key on a class fills its catch-all slot rather than adding a member, which is why
  // the member count stays 0.
  class_set_property(*vm, cls, undefined_value, catch_all);
  EXPECT_EQ(class_of(cls)->catch_all, catch_all.get());
  EXPECT_EQ(object_member_count(cls), 0);
  // The object's class is itself an instance of `cls`, so the catch-all has to be found two links
  // up the chain, not just in the direct class.
  ref obj = new_object(hold(make_object(*vm, cls)));

  // Returning nothing_value declines the key. Here `known` is taken for reads and writes, and
  // other keys are declined: a declined read counts as not found.
  on_call = [this](const script_call& c) {
    return c.args[0] == sym("known") ? int_value(3) : nothing_value;
  };
  EXPECT_EQ(get(obj, sym("known")), int_value(3));
  EXPECT_EQ(calls.back().self, obj.get());
  // The catch-all gets the key first and then the same argument a Property gets: nothing_value for
  // a read, the new value for a write.
  EXPECT_EQ(calls.back().args, (std::vector<value>{sym("known"), nothing_value}));
  bool found = true;
  get(obj, sym("other"), &found);
  EXPECT_FALSE(found);

  // A write the catch-all takes adds nothing; one it declines becomes an own member.
  object_set_property(*vm, obj, sym("known"), int_value(4));
  EXPECT_EQ(calls.back().args, (std::vector<value>{sym("known"), int_value(4)}));
  EXPECT_EQ(object_member_count(obj), 0);
  object_set_property(*vm, obj, sym("other"), int_value(5));
  EXPECT_EQ(stored(obj, sym("other")), int_value(5));
}

// An index read returns what the object itself stores: it does not look in the class and does not
// call a getter, so `rw` gives the raw native entry. An index write does call the setter.
TEST_F(MemberAccess, IndexReadsSeeOwnStoredValuesOnly) {
  ref cls = new_class(undefined_value, "C");
  add(cls, sym("inherited"), int_value(1));
  ref obj = new_object(cls);
  add(obj, sym("rw"), native_entry_value(&read_write));
  EXPECT_EQ(object_get_item(*vm, obj, sym("inherited")), undefined_value);
  EXPECT_EQ(get(obj, sym("inherited")), int_value(1));
  EXPECT_EQ(object_get_item(*vm, obj, sym("rw")), native_entry_value(&read_write));
  EXPECT_EQ(get(obj, sym("rw")), int_value(42));
  object_set_item(*vm, obj, sym("rw"), int_value(6));
  EXPECT_EQ(last_written, int_value(6));
}

TEST_F(MemberAccess, ClassDefinitionsTakeAnUnnamedPropertyAsCatchAll) {
  ref cls = new_class(undefined_value, "C");
  ref prop = new_property();
  // The undefined name means catch-all only in a class definition. The same definition on a plain
  // object, at the end of this test, stores an ordinary member under the undefined key.
  EXPECT_TRUE(class_define_member(*vm, cls, undefined_value, prop));
  EXPECT_EQ(class_of(cls)->catch_all, prop.get());
  EXPECT_TRUE(class_define_member(*vm, cls, sym("m"), int_value(1)));
  EXPECT_TRUE(member_is_constant(find_property(*vm, cls, sym("m"))));
  ref obj = new_object();
  EXPECT_TRUE(object_define_member(*vm, obj, undefined_value, prop));
  EXPECT_EQ(stored(obj, undefined_value), prop.get());
}

// The receiver is a String and its class is passed separately. Only that class's own members are
// searched, and a write succeeds only where an accessor takes it, since the String has nowhere to
// store a member.
TEST_F(MemberAccess, ValuesThatAreNotObjectsUseTheirClassOwnMembers) {
  ref string_class = new_class(undefined_value, "String");
  ref base = new_class(undefined_value, "Base");
  add(base, sym("far"), int_value(1));
  // Links the classes so that `far` could be reached by a walk up the chain. The failed read of it
  // below shows that no such walk takes place.
  object_of(string_class)->cls = base;
  add(string_class, sym("method"), int_value(77));
  add(string_class, sym("rw"), native_entry_value(&read_write));
  ref text = hold(make_string_from_tool(*vm, u"abc"));
  value out;
  EXPECT_TRUE(get_property_via_class(*vm, text, string_class, sym("method"), &out));
  EXPECT_EQ(out, int_value(77));
  EXPECT_TRUE(get_property_via_class(*vm, text, string_class, sym("rw"), &out));
  EXPECT_EQ(last_receiver, text.get());
  EXPECT_FALSE(get_property_via_class(*vm, text, string_class, sym("far"), &out));
  EXPECT_FALSE(set_property_via_class(*vm, text, string_class, sym("method"), int_value(1)));
  EXPECT_FALSE(set_property_via_class(*vm, text, string_class, sym("none"), int_value(1)));
  EXPECT_TRUE(set_property_via_class(*vm, text, string_class, sym("rw"), int_value(2)));
  EXPECT_EQ(last_written, int_value(2));
}

TEST_F(MemberAccess, InstanceOfWalksTheClassChain) {
  ref a = new_class(undefined_value, "A");
  ref b = new_class(a, "B");
  ref other = new_class(undefined_value, "Other");
  ref obj = new_object(b);
  EXPECT_TRUE(instance_of(vm.get(), obj, b));
  EXPECT_TRUE(instance_of(vm.get(), obj, a));
  EXPECT_FALSE(instance_of(vm.get(), obj, other));
  EXPECT_FALSE(instance_of(vm.get(), int_value(1), a));
  // With a null VM a wrong right-hand side gives false. With a VM the same call raises an error,
  // as checked next.
  EXPECT_FALSE(instance_of(nullptr, obj, int_value(5)));
  std::string message;
  EXPECT_EQ(raised([&] { instance_of(vm.get(), obj, int_value(5)); }, &message), error_wrong_type);
  EXPECT_EQ(message.substr(0, 13), "Wrong type - ");
}

// A type object wraps a pointer to a native dispatch record. Instance-of compares that record with
// the value's own record and then follows native_base, here from MyDate to Date.
TEST_F(MemberAccess, InstanceOfATypeObjectFollowsNativeBases) {
  dispatch* date = vm->make_runtime_record("Date");
  dispatch* my_date = vm->make_runtime_record("MyDate");
  my_date->native_base = date;
  dispatch* type = vm->make_runtime_record("Type");
  // The size makes room for the one wrapped pointer, and it is set before the objects of this type
  // are made. The record is also entered in the VM's `type` slot.
  type->data_size = sizeof(void*);
  vm->record(vm_record::type) = type;
  ref date_type = hold(vm->make_native_object_with(type, date));
  ref integer_type =
      hold(vm->make_native_object_with(type, const_cast<dispatch*>(&integer_dispatch)));
  ref instance = hold(vm->make_native_object(my_date));
  EXPECT_TRUE(instance_of(vm.get(), instance, date_type));
  EXPECT_TRUE(instance_of(nullptr, instance, date_type));
  EXPECT_FALSE(instance_of(vm.get(), instance, integer_type));
  EXPECT_TRUE(instance_of(vm.get(), int_value(1), integer_type));
  ref plain = new_object();
  EXPECT_FALSE(instance_of(vm.get(), plain, date_type));
}

// Setting A's class to B, whose class is A, closes a loop. Reads, instance-of and writes must each
// end: the first two answer no, and the write adds an own member.
TEST_F(MemberAccess, ALoopingClassChainEndsTheLookup) {
  ref a = new_class(undefined_value, "A");
  ref b = new_class(a, "B");
  object_set_property(*vm, a, sym("prototype"), b);
  ref obj = new_object(a);
  bool found = true;
  get(obj, sym("missing"), &found);
  EXPECT_FALSE(found);
  ref unrelated = new_class(undefined_value, "X");
  EXPECT_FALSE(instance_of(vm.get(), obj, unrelated));
  object_set_property(*vm, obj, sym("missing"), int_value(1));
  EXPECT_EQ(stored(obj, sym("missing")), int_value(1));
}

// Keys are turned into symbols before the search, so the String "name" finds the symbol `name` and
// the Integer 12 finds `12`. `prototype` counts as a member although nobody stored it.
TEST_F(MemberAccess, MembershipInternsKeysThatAreNotSymbols) {
  ref obj = new_object();
  add(obj, sym("name"), int_value(1));
  add(obj, sym("12"), int_value(2));
  EXPECT_TRUE(has_member(*vm, obj, sym("name")));
  ref name = hold(make_string_from_tool(*vm, u"name"));
  EXPECT_TRUE(has_member(*vm, obj, name));
  EXPECT_TRUE(has_member(*vm, obj, int_value(12)));
  EXPECT_FALSE(has_member(*vm, obj, int_value(13)));
  EXPECT_TRUE(has_member(*vm, obj, sym("prototype")));
}

// An object's flags tell that its class field holds an Object-kind link
// only while it does: wherever the field is filled or written, the bit
// follows the value, survives a collection, and the walks that trust it
// read through it (a class member) or stop where it is clear.
TEST_F(MemberAccess, ClassLinkBitFollowsTheClassField) {
  ref base = new_class(undefined_value, "Base");
  add(base, sym("shared"), int_value(7));
  ref plain = new_object(base);
  // Reads the flag bit itself, so that the loop below can compare it with what the class field
  // really holds.
  auto linked = [](value obj) { return (object_of(obj)->flags & object_class_linked) != 0; };
  struct made {
    const char* what;
    value obj;
    bool bit;
  };
  // (Each value is read from its holder as the case is made: making one may collect.)
  ref derived = new_class(base, "Derived");
  ref ns = hold(make_namespace(*vm, base, sym("Ns")));
  ref rootless = new_class(undefined_value, "Rootless");
  ref instance = new_object(derived);
  ref bare = new_object();
  ref copy = hold(clone_object(*vm, instance));
  // The class field may hold a plain object as well as a class. The bit must be set here too, and
  // `shared` is then found through plain and Base.
  ref over_plain = new_object(plain);
  const made cases[] = {
      {"class on a class", derived, true},      {"namespace on a class", ns, true},
      {"class on nothing", rootless, false},    {"object of a class", instance, true},
      {"object without class", bare, false},    {"clone", copy, true},
      {"object on a plain object", over_plain, true},
  };
  for (const made& c : cases) {
    EXPECT_EQ(linked(c.obj), c.bit) << c.what;
    EXPECT_EQ(is_object_kind_ref(object_class(c.obj)), c.bit) << c.what;
  }
  EXPECT_EQ(get(instance, sym("shared")), int_value(7));
  EXPECT_EQ(get(over_plain, sym("shared")), int_value(7));

  // The prototype write clears and sets it; a collection keeps it.
  object_set_property(*vm, derived, sym("prototype"), undefined_value);
  EXPECT_FALSE(linked(derived));
  bool found = true;
  get(instance, sym("shared"), &found);
  EXPECT_FALSE(found);
  object_set_property(*vm, bare, sym("prototype"), derived);
  // The chain is now bare, Derived, plain, Base. The final read of 7 needs each of those links,
  // and its bit, to be intact after the collection.
  object_set_property(*vm, derived, sym("prototype"), plain);
  vm->collect_garbage();
  EXPECT_TRUE(linked(bare));
  EXPECT_TRUE(linked(derived));
  EXPECT_EQ(get(bare, sym("shared")), int_value(7));
}

}  // namespace
}  // namespace qvtest
