// Native classes: Type objects, class records and their member rules,
// finalisation, move notification, and the registration helpers.
#include <vector>

#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/native_args.h"
#include "engine/native_class.h"
#include "engine/object.h"
#include "engine/registration.h"
#include "engine/resolve.h"
#include "engine/roots.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {
using namespace nlv;
namespace {

// Follows native classes from registration to the death of their instances. SetUp registers Shape
// from the three tables below and Circle over it with no members of its own, so whatever a Circle
// instance finds must come through its base. Reads and writes then show whether a getter, a
// setter, a constant or an own member answered. Later tests put script classes over Circle and
// repeat the member, class and finalisation checks. The finalised() and moves() lists outlive a
// test, so each test that uses them clears them first.
value radius_get(VM&, value obj) {
  return int_value(int32_t(reinterpret_cast<uintptr_t>(native_data_word(obj))));
}
value area_get(VM&, value) { return int_value(314); }
// Does nothing with the value, so a write that reaches it leaves no trace on the object; tests
// rely on that to tell a setter call from a new own member.
void area_set(VM&, value, value) {}
value twice(VM& vm) { return int_value(2 * int_of(native_args(vm)[0])); }

// The three entries cover read-only, read-write and write-only: writing radius raises 16 and
// reading writeOnly raises 17. An empty entry ends the table.
native_property shape_props[] = {
    {nullptr, "radius", {.plain = radius_get}, {nullptr}, nullptr},
    {nullptr, "area", {.plain = area_get}, {.plain = area_set}, nullptr},
    {nullptr, "writeOnly", {nullptr}, {.plain = area_set}, nullptr},
    {},
};
// native_method_of() gives back the address of an entry here, so the table must outlive the
// functions made from it.
native_method shape_methods[] = {
    {nullptr, "twice", {.plain = twice}, nullptr},
    {},
};
constant_entry shape_constants[] = {
    {"SIDES", nullptr, int_value(0)},
    {},
};

class NativeClassTest : public engine_test {
 protected:
  void SetUp() override {
    shape = define_native_class(vm->global_scope(), nullptr, "Shape", shape_methods, shape_props,
                                shape_constants);
    circle = define_native_class(vm->global_scope(), shape, "Circle", nullptr, nullptr, nullptr);
  }
  value global(const char* name) {
    value out;
    EXPECT_TRUE(get_variable(*vm, sym(name), &out)) << name;
    return out;
  }
  // A member that is not found comes back as an unset value, which value_is_set() tells apart from
  // a member that holds undefined.
  value get(value obj, const char* key) {
    value out = undefined_value;
    if (!get_property(*vm, obj, sym(key), &out)) return value{};
    return out;
  }
  void set(value obj, const char* key, value v) {
    record_of(obj)->set_property(*vm, obj, sym(key), v);
  }
  // The word is a plain number kept in a pointer and is not followed by the callbacks here:
  // radius_get casts it back, so instance(circle, 5) has radius 5.
  value instance(dispatch* d, uintptr_t word) {
    return vm->make_native_object_with(d, reinterpret_cast<void*>(word));
  }
  dispatch* shape;
  dispatch* circle;
};

TEST_F(NativeClassTest, TypeObjectsPrintAndStandForTheirRecords) {
  EXPECT_EQ(printed(global("CMethod")), "[type NativeFunction]");
  EXPECT_EQ(printed(global("CObject")), "[type CObject]");
  EXPECT_EQ(printed(global("Type")), "[type Type]");
  EXPECT_EQ(printed(global("Shape")), "[type Shape]");
  value type = global("Type");
  // Type is its own class, so the chain of classes ends in a loop here and code that walks it must
  // stop at Type.
  EXPECT_EQ(object_class(type), type);
  EXPECT_EQ(type_object_record(*vm, global("Circle")), circle);
  EXPECT_EQ(type_object_record(*vm, int_value(1)), nullptr);
  // The name alone decides: Shape is already bound, so it is refused even with a different record.
  EXPECT_EQ(raised([&] { define_type_object(vm->root_scope(), "Shape", circle); }), 30);
}

TEST_F(NativeClassTest, InstancesReadMembersThroughTheirRecords) {
  value c = instance(circle, 5);
  vm->push(c);
  EXPECT_EQ(get(c, "radius"), int_value(5));             // native property of the base
  EXPECT_EQ(get(c, "SIDES"), int_value(0));              // constant of the base
  EXPECT_EQ(get(c, "prototype"), global("Circle"));
  EXPECT_FALSE(value_is_set(get(c, "missing")));
  std::string message;
  // A property without a getter raises, whereas a name that does not exist is merely not found, as
  // with "missing" above.
  EXPECT_EQ(raised([&] { get(vm->stack_top(), "writeOnly"); }, &message), 17);
  EXPECT_EQ(raised([&] { set(vm->stack_top(), "radius", int_value(1)); }), 16);
  EXPECT_EQ(raised([&] { set(vm->stack_top(), "prototype", int_value(1)); }), 16);
  vm->drop(1);
}

TEST_F(NativeClassTest, WritesGoToSettersOrBecomeOwnMembers) {
  value c = instance(circle, 5);
  vm->push(c);
  set(vm->stack_top(), "area", int_value(1));    // the setter takes it
  EXPECT_EQ(object_member_count(vm->stack_top()), 0);
  set(vm->stack_top(), "SIDES", int_value(3));    // a plain value of the base: own member
  EXPECT_EQ(get(vm->stack_top(), "SIDES"), int_value(3));
  // The write made an own member on the instance, which hides the constant; the class still holds
  // 0 for other instances.
  EXPECT_EQ(get(global("Shape"), "SIDES"), int_value(0));
  set(vm->stack_top(), "color", int_value(9));
  EXPECT_EQ(record_of(vm->stack_top())->get_item(*vm, vm->stack_top(), sym("color")), int_value(9));
  // Item access sees the own member color but not the native property radius, which reads as
  // undefined instead of running its getter.
  EXPECT_EQ(record_of(vm->stack_top())->get_item(*vm, vm->stack_top(), sym("radius")), undefined_value);
  EXPECT_EQ(raised([&] {
    record_of(vm->stack_top())->set_item(*vm, vm->stack_top(), sym("prototype"), int_value(1));
  }), 16);
  vm->drop(1);
}

TEST_F(NativeClassTest, NewOnTheClassMakesAnInstanceWithNoData) {
  value cls = global("Circle");
  value obj = record_of(cls)->new_instance(*vm, cls);
  EXPECT_EQ(record_of(obj), circle);
  // No constructor has filled the data word yet, so native code that reads it from such an
  // instance must expect null.
  EXPECT_EQ(native_data_word(obj), nullptr);
  EXPECT_TRUE(instance_of(vm.get(), obj, global("Shape")));
  EXPECT_FALSE(instance_of(vm.get(), obj, global("CMethod")));
}

TEST_F(NativeClassTest, DefiningANameTwiceRaises30) {
  EXPECT_EQ(raised([&] { define_native_class(vm->global_scope(), nullptr, "Shape", nullptr, nullptr, nullptr); }),
            30);
  value cls = global("Shape");
  vm->push(cls);
  // SetUp already put SIDES on Shape, so adding the same table again meets a duplicate at its
  // first entry.
  EXPECT_EQ(raised([&] { add_constants(*vm, &vm->stack_top(), shape_constants); }), 30);
  vm->drop(1);
}

std::vector<uintptr_t>& finalised() {
  static std::vector<uintptr_t> list;
  return list;
}
void note_finalised(VM&, value obj) {
  finalised().push_back(reinterpret_cast<uintptr_t>(native_data_word(obj)));
}

TEST_F(NativeClassTest, DeadInstancesAreFinalisedOnceAfterACollection) {
  finalised().clear();
  shape->finalizer = note_finalised;
  // Not pushed, so nothing keeps it alive and the first collection finalises it. The instance with
  // word 12 is on the stack and is finalised only after the drop.
  instance(shape, 11);
  instance(circle, 0);  // no data: never finalised
  vm->push(instance(shape, 12));
  vm->collect_garbage();
  EXPECT_EQ(finalised(), std::vector<uintptr_t>{11});
  vm->drop(1);
  vm->collect_garbage();
  EXPECT_EQ(finalised(), (std::vector<uintptr_t>{11, 12}));
  // With both instances gone, another collection must add nothing: the list stays at two entries.
  vm->collect_garbage();
  EXPECT_EQ(finalised().size(), 2u);
}

struct move_log {
  void* word;
  value moved;
};
std::vector<move_log>& moves() {
  static std::vector<move_log> list;
  return list;
}
void note_move(void* word, value moved) { moves().push_back({word, moved}); }

TEST_F(NativeClassTest, AMoveNotificationHearsEachMoveWithTheSameWord) {
  moves().clear();
  shape->gc_move = note_move;
  shape->copy = native_object_gc_move;
  vm->push(instance(shape, 21));
  vm->collect_garbage();
  vm->collect_garbage();
  // One live object and two collections give two notices, so a live instance moves at each
  // collection.
  ASSERT_EQ(moves().size(), 2u);
  EXPECT_EQ(moves()[0].word, reinterpret_cast<void*>(21));
  EXPECT_EQ(moves()[1].word, reinterpret_cast<void*>(21));
  // Only the last notice can be compared with the stack: the value in the first was the object's
  // place before the second collection moved it.
  EXPECT_EQ(moves()[1].moved, vm->stack_top());
  vm->drop(1);
}

TEST_F(NativeClassTest, MethodsInstalledOnTheClassAreFoundByInstances) {
  value c = instance(circle, 1);
  value m = get(c, "twice");
  EXPECT_TRUE(is_native_function(m));
  // The instance is a Circle, yet the function leads to the very entry of Shape's table, not to a
  // copy.
  EXPECT_EQ(native_method_of(m), &shape_methods[0]);
}

// A script class over Circle (a Class whose base is Circle's `Type`
// object), as NEWCLASS makes it, with a method of its own.
class DerivedClassTest : public NativeClassTest {
 protected:
  void SetUp() override {
    NativeClassTest::SetUp();
    // Ring is pinned before Band is made, because making Band allocates and a collection then
    // could move or free an unheld class.
    ring_ = std::make_unique<pinned>(vm.get(), make_class(*vm, global("Circle"), sym("Ring")));
    band_ = std::make_unique<pinned>(vm.get(), make_class(*vm, ring(), sym("Band")));
    // An integer in place of a function makes it plain which member a lookup found: 7 is Band's, a
    // native function is Shape's.
    define_member(band(), "twice", int_value(7));      // overrides the native method
    define_member(ring(), "own", int_value(3));
  }
  void TearDown() override {
    // Pins are released in the reverse order of their making, while the VM they were made with
    // still exists.
    band_.reset();
    ring_.reset();
  }
  // Read through the pin at each use, since a copy kept across a collection could be out of date.
  value ring() { return ring_->get(); }
  value band() { return band_->get(); }
  std::unique_ptr<pinned> ring_, band_;
  void define_member(value cls, const char* key, value v) {
    record_of(cls)->define_member(*vm, cls, sym(key), v);
  }
  value make(value cls) { return record_of(cls)->new_instance(*vm, cls); }
};

TEST_F(DerivedClassTest, NewMakesANativeInstanceWhoseClassIsTheScriptClass) {
  value obj = make(band());
  // The record and the class differ here: the record stays Circle's, which gives the object its
  // native data word, while the class is the script class Band.
  ASSERT_EQ(record_of(obj), circle);
  EXPECT_EQ(object_class(obj), band());
  EXPECT_EQ(native_data_word(obj), nullptr);
  vm->push(obj);
  EXPECT_EQ(get(vm->stack_top(), "prototype"), band());
  EXPECT_TRUE(instance_of(vm.get(), vm->stack_top(), band()));
  EXPECT_TRUE(instance_of(vm.get(), vm->stack_top(), ring()));
  EXPECT_TRUE(instance_of(vm.get(), vm->stack_top(), global("Circle")));
  EXPECT_TRUE(instance_of(vm.get(), vm->stack_top(), global("Shape")));
  // Without a VM the check must still answer for a native base that is two script classes and one
  // native class away.
  EXPECT_TRUE(instance_of(nullptr, vm->stack_top(), global("Shape")));
  EXPECT_FALSE(instance_of(vm.get(), vm->stack_top(), global("CMethod")));
  vm->drop(1);
}

TEST_F(DerivedClassTest, MembersComeFromTheScriptClassesBeforeTheNativeOnes) {
  vm->push(make(band()));
  // `new` leaves the word null, so it is set by hand to give the inherited radius getter something
  // to read.
  set_native_data_word(vm->stack_top(), reinterpret_cast<void*>(5));
  EXPECT_EQ(get(vm->stack_top(), "twice"), int_value(7));     // the script override
  EXPECT_EQ(get(vm->stack_top(), "own"), int_value(3));       // the middle class
  EXPECT_EQ(get(vm->stack_top(), "radius"), int_value(5));    // native property of the base
  EXPECT_EQ(get(vm->stack_top(), "SIDES"), int_value(0));
  EXPECT_FALSE(value_is_set(get(vm->stack_top(), "missing")));
  EXPECT_EQ(raised([&] { set(vm->stack_top(), "radius", int_value(1)); }), 16);   // no setter
  EXPECT_EQ(raised([&] { set(vm->stack_top(), "prototype", ring()); }), 16);
  set(vm->stack_top(), "area", int_value(1));                 // the native setter takes it
  set(vm->stack_top(), "color", int_value(9));
  EXPECT_EQ(get(vm->stack_top(), "color"), int_value(9));
  // Only color was added. The area write went to the setter, and the refused writes to radius and
  // prototype left nothing behind.
  EXPECT_EQ(object_member_count(vm->stack_top()), 1);
  vm->drop(1);
}

TEST_F(DerivedClassTest, TheClassReachesTheNativeMembersToo) {
  // A static call on the script class (Board.subclass, Bitmap factories)
  // looks the name up on the class.
  EXPECT_EQ(native_method_of(get(ring(), "twice")), &shape_methods[0]);
  EXPECT_EQ(get(band(), "SIDES"), int_value(0));
  EXPECT_EQ(get(band(), "twice"), int_value(7));
}

TEST_F(DerivedClassTest, DerivedInstancesAreFinalisedOnce) {
  finalised().clear();
  // Set on Circle's record because instances of Ring and Band carry that record.
  circle->finalizer = note_finalised;
  value obj = make(band());
  // `obj` is not on the stack, so the word is set before the next make() allocates; after that the
  // object counts as dead and is the first to be finalised.
  set_native_data_word(obj, reinterpret_cast<void*>(31));
  vm->push(make(ring()));
  set_native_data_word(vm->stack_top(), reinterpret_cast<void*>(32));
  vm->collect_garbage();
  EXPECT_EQ(finalised(), std::vector<uintptr_t>{31});
  EXPECT_EQ(object_class(vm->stack_top()), ring());   // the class field follows the move
  vm->drop(1);
  vm->collect_garbage();
  vm->collect_garbage();
  EXPECT_EQ(finalised(), (std::vector<uintptr_t>{31, 32}));
}

TEST_F(DerivedClassTest, ClassesWithoutANativeBaseStillMakePlainObjects) {
  value plain = make_class(*vm, undefined_value, sym("Plain"));
  vm->push(plain);
  value obj = make(vm->stack_top());
  EXPECT_EQ(record_of(obj), &object_dispatch);
  EXPECT_EQ(object_class(obj), vm->stack_top());
  vm->drop(1);
  // Over a type whose instances are not native objects the old plain object
  // stays; Type itself makes nothing and never loops.
  vm->push(make_class(*vm, global("CMethod"), sym("OverMethod")));
  EXPECT_EQ(record_of(make(vm->stack_top())), &object_dispatch);
  vm->drop(1);
  vm->push(make_class(*vm, global("Type"), sym("OverType")));
  EXPECT_EQ(record_of(make(vm->stack_top())), &object_dispatch);
  vm->drop(1);
  // Instantiating Type directly raises, although a script class derived from it, as just above,
  // yields a plain object.
  EXPECT_EQ(raised([&] { make(global("Type")); }), error_cannot_instantiate);
}

value one(VM&) { return int_value(1); }
// These entries name their record, native_function_dispatch, where shape_methods leaves that field
// null.
const native_method globals[] = {
    {&native_function_dispatch, "oneA", {.plain = one}, nullptr},
    {&native_function_dispatch, "oneB", {.plain = one}, nullptr},
    {},
};

TEST_F(NativeClassTest, ScriptClassesAndGlobalFunctionsAreBoundInTheScope) {
  value cls = define_script_class(vm->root_scope(), "Plain", shape_methods, nullptr);
  // Unlike Shape, which is a Type object, this is a script class, yet it takes the same kind of
  // method table.
  EXPECT_TRUE(is_class(cls));
  EXPECT_EQ(global("Plain"), cls);
  EXPECT_TRUE(is_native_function(get(cls, "twice")));
  define_global_functions(vm->root_scope(), globals);
  EXPECT_EQ(native_method_of(global("oneB")), &globals[1]);
  // oneA was bound by the call above, so a second definition meets the rule that a name is defined
  // once per scope.
  EXPECT_EQ(raised([&] { define_global_function(vm->root_scope(), &globals[0]); }), 30);
}

}  // namespace
}  // namespace qvtest
