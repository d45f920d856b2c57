/*
 * Checks the growable arrays of a garbage-collected engine, then the tuples and structures that
 * share its heap. Most tests build an array, resize or store through it, and read it back before
 * and after a collection. An array that grows either stays at its address or leaves a forwarding
 * object behind, so the tests reach elements through the first identity as well as through
 * live_vector. Values that must outlive an allocation sit in a pinned holder and are fetched again
 * with get, since a collection can move them. Failing calls run inside raised, which gives back
 * the error code.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/object.h"
#include "engine/roots.h"
#include "engine/struct.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

// Fixture for the array tests. Its helpers control the two facts that decide how an array grows:
// its capacity, and whether another object lies behind it.
class Vector : public engine_test {
 protected:
  // An array of the named symbols.
  value array_of(std::initializer_list<const char*> names) {
    // Made at its full size at once, so the capacity equals the number of names: five names give
    // capacity 5. The growth tests start from that.
    value a = make_array(*vm, int32_t(names.size()));
    int32_t i = 0;
    for (const char* n : names) array_set(*vm, a, i++, sym(n));
    return a;
  }
  // Reads through live_vector, so the answer is right for an outgrown array too, whose own object
  // no longer holds the elements.
  int32_t capacity(value a) { return live_vector(a)->capacity; }
  // Makes an object after everything made so far: a vector that no longer
  // ends where the free space begins grows by copying, not where it lies.
  void make_something_after() { make_array(*vm, 0); }
};

TEST_F(Vector, MakeFillsUndefinedAndStoresNeverKeepNothing) {
  value a = make_array(*vm, 3);
  EXPECT_EQ(array_size(*vm, a), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(array_get(*vm, a, i), undefined_value);
  // Both ways of storing, by plain index and by item key, must turn nothing into undefined, the
  // same value an unwritten cell shows.
  array_set(*vm, a, 1, nothing_value);
  EXPECT_EQ(array_get(*vm, a, 1), undefined_value);
  array_set_item(*vm, a, int_value(2), nothing_value);
  EXPECT_EQ(array_get(*vm, a, 2), undefined_value);
}

TEST_F(Vector, GrowthCapacities) {
  struct row {
    int32_t size, grow_to, capacity;
  };
  // Small arrays grow by at least 8 cells, larger ones by half their size.
  const row rows[] = {{0, 1, 8}, {20, 21, 30}, {3, 50, 50}, {300, 301, 450}, {1000, 1001, 1500}};
  // The new capacity is the larger of the size asked for and the old capacity plus its step. From
  // 20 the step is 10, giving 30; from 0 it is 8. From 3 the step reaches just 11, so the 50 asked
  // for wins.
  for (const row& r : rows) {
    pinned a(vm.get(), make_array(*vm, r.size));
    EXPECT_EQ(capacity(a.get()), r.size);
    array_resize(*vm, a.get(), r.grow_to);
    EXPECT_EQ(capacity(a.get()), r.capacity) << r.size;
    EXPECT_EQ(array_size(*vm, a.get()), r.grow_to);
  }
}

TEST_F(Vector, AppendsAreAmortised) {
  pinned a(vm.get(), make_array(*vm, 0));
  int growths = 0;
  for (int32_t n = 1; n <= 100000; ++n) {
    // Taken before the resize, so that a change of capacity counts as one growth whether the array
    // moved or stayed where it was.
    int32_t before = capacity(a.get());
    array_resize(*vm, a.get(), n);
    array_set(*vm, a.get(), n - 1, int_value(n));
    growths += capacity(a.get()) != before;
  }
  // With steps of half the size, about two dozen growths lead from 0 past 100000. A fixed step of
  // 8 would need 12500, so the bound tells the two apart without fixing the exact count.
  EXPECT_LT(growths, 40);
  EXPECT_EQ(array_get(*vm, a.get(), 99999), int_value(100000));
  EXPECT_EQ(array_get(*vm, a.get(), 0), int_value(1));
}

TEST_F(Vector, RegrowthWithinCapacityShowsUndefined) {
  value a = array_of({"a", "b", "c", "d", "e"});
  // Shrinking keeps the capacity of 5, so the next resize takes no new memory and works on cells
  // that held c, d and e. These must read as undefined, not as their old contents.
  array_resize(*vm, a, 2);
  array_resize(*vm, a, 5);
  EXPECT_EQ(capacity(a), 5);
  EXPECT_EQ(array_get(*vm, a, 1), sym("b"));
  for (int i = 2; i < 5; ++i) EXPECT_EQ(array_get(*vm, a, i), undefined_value);
}

TEST_F(Vector, NegativeSizeIsAnIndexError) {
  pinned a(vm.get(), array_of({"a"}));
  EXPECT_EQ(raised([&] { array_resize(*vm, a.get(), -1); }), error_index_out_of_bounds);
  // The size is checked before anything changes, so a refused resize leaves the array as it was.
  EXPECT_EQ(array_size(*vm, a.get()), 1);
  EXPECT_EQ(raised([&] { make_array(*vm, -5); }), error_index_out_of_bounds);
}

TEST_F(Vector, FirstIdentityFollowsGrowthAndCollection) {
  pinned a(vm.get(), array_of({"a", "b"}));
  make_something_after();
  // Another object now lies behind the two cells, so the elements are copied to a new vector and
  // the old object forwards to it. The holder still has the old identity, which must go on working
  // as an array.
  array_resize(*vm, a.get(), 20);
  EXPECT_TRUE(is_moved_vector(a.get()));
  EXPECT_TRUE(is_array(a.get()));
  array_set(*vm, a.get(), 19, sym("z"));
  EXPECT_EQ(array_get(*vm, a.get(), 0), sym("a"));
  EXPECT_EQ(array_get(*vm, a.get(), 19), sym("z"));
  vm->collect_garbage();
  // The forwarding object is gone: the holder points at the live vector.
  EXPECT_FALSE(is_moved_vector(a.get()));
  // For a vector that is not forwarded, live_vector gives the vector itself. Equality here shows
  // that the collection rewrote the holder.
  EXPECT_EQ(a.get(), heap_value(live_vector(a.get())));
  EXPECT_EQ(array_size(*vm, a.get()), 20);
  EXPECT_EQ(array_get(*vm, a.get(), 19), sym("z"));
}

TEST_F(Vector, TheLastObjectMadeGrowsWhereItLies) {
#if QV_GC_STRESS
  GTEST_SKIP() << "every growth takes the way that collects and copies";
#endif
  pinned a(vm.get(), array_of({"a", "b"}));
  // Kept to compare identities: growth in place must leave the array at this same address.
  value first = a.get();
  array_resize(*vm, a.get(), 20);
  EXPECT_FALSE(is_moved_vector(a.get()));
  EXPECT_EQ(heap_value(live_vector(a.get())), first);
  EXPECT_EQ(capacity(a.get()), 20);
  EXPECT_EQ(array_get(*vm, a.get(), 1), sym("b"));
  // Cells 2 to 19 come from free space and may hold leftovers, so growth in place has to fill them
  // just as a fresh array is filled.
  for (int32_t i = 2; i < 20; ++i) EXPECT_EQ(array_get(*vm, a.get(), i), undefined_value) << i;
  // The free space starts past the whole new capacity: the next object
  // overlaps no cell of it.
  value next = make_array(*vm, 0);
  EXPECT_EQ(ptr_of<uint8_t>(next), reinterpret_cast<uint8_t*>(array_elements(*vm, a.get()) + 20));
  // No longer the last object made: the next growth moves it.
  array_resize(*vm, a.get(), 21);
  EXPECT_TRUE(is_moved_vector(a.get()));
  EXPECT_EQ(array_get(*vm, a.get(), 0), sym("a"));
}

TEST_F(Vector, GrowthPastTheSpaceLeftMovesTheLastObject) {
  pinned a(vm.get(), array_of({"a", "b"}));
  // The first term is how many whole cells still fit, say n. The array owns 2 cells already, so
  // reaching n + 8 takes n + 6 more, which cannot fit behind it even though it is the last object
  // made.
  int32_t past = int32_t(vm->current_space->left() / sizeof(value)) + 8;
  array_resize(*vm, a.get(), past);
  EXPECT_EQ(array_size(*vm, a.get()), past);
  EXPECT_EQ(array_get(*vm, a.get(), 1), sym("b"));
  EXPECT_EQ(array_get(*vm, a.get(), past - 1), undefined_value);
  // The array now takes more room than was free before it grew, and must still come through a
  // further collection whole.
  vm->collect_garbage();
  EXPECT_EQ(array_get(*vm, a.get(), 0), sym("a"));
  EXPECT_EQ(array_size(*vm, a.get()), past);
}

TEST_F(Vector, ForwardingFollowsAChain) {
  // The live vector escapes and is grown directly; the first identity must
  // still reach the elements, and both holders end at one vector.
  pinned a(vm.get(), array_of({"a"}));
  make_something_after();
  // First link of the chain: the size goes from 1 to 9 by copying, and the object in a forwards to
  // the new vector.
  array_resize(*vm, a.get(), 9);
  pinned escaped(vm.get(), heap_value(live_vector(a.get())));
  // Without an object behind it, the second vector could grow in place and no second link would
  // arise.
  make_something_after();
  array_resize(*vm, escaped.get(), 200);
  ASSERT_TRUE(is_moved_vector(a.get()) && is_moved_vector(escaped.get()));
  array_set(*vm, escaped.get(), 150, sym("far"));
  EXPECT_EQ(array_get(*vm, a.get(), 150), sym("far"));
  // Growth through the oldest identity has to act on the vector at the end of the chain, or the
  // two holders would see different sizes.
  array_resize(*vm, a.get(), 400);
  array_set(*vm, a.get(), 399, sym("end"));
  EXPECT_EQ(array_get(*vm, escaped.get(), 399), sym("end"));
  EXPECT_EQ(array_size(*vm, escaped.get()), 400);
  vm->collect_garbage();
  // The collection skips both forwarding objects, so two holders that started at different links
  // now hold the same value.
  EXPECT_EQ(a.get(), escaped.get());
  EXPECT_EQ(array_get(*vm, a.get(), 0), sym("a"));
}

TEST_F(Vector, ElementsSurviveCollections) {
  pinned a(vm.get(), make_array(*vm, 50));
  for (int32_t i = 0; i < 50; ++i) {
    // The length serves as a mark: element i has i bytes, so an element lost or swapped shows up
    // as a wrong length. The allocation may collect, which is why the array is fetched from its
    // holder afterwards.
    value b = make_bytes(*vm, nullptr, i);
    array_set(*vm, a.get(), i, b);
  }
  for (int round = 0; round < 3; ++round) vm->collect_garbage();
  for (int32_t i = 0; i < 50; ++i) {
    value b = array_get(*vm, a.get(), i);
    ASSERT_TRUE(is_bytes(b));
    EXPECT_EQ(bytes_length(b), i);
  }
}

TEST_F(Vector, ItemAccess) {
  pinned a(vm.get(), array_of({"x", "y", "z"}));
  EXPECT_EQ(array_get_item(*vm, a.get(), int_value(1)), sym("y"));
  // Reading with a key that is no integer gives undefined, while storing with one raises an error,
  // as checked below.
  EXPECT_EQ(array_get_item(*vm, a.get(), sym("length")), undefined_value);
  EXPECT_EQ(raised([&] { array_get_item(*vm, a.get(), int_value(5)); }), error_index_out_of_bounds);
  EXPECT_EQ(raised([&] { array_get_item(*vm, a.get(), int_value(-1)); }), error_index_out_of_bounds);
  EXPECT_EQ(raised([&] { array_set_item(*vm, a.get(), int_value(-1), sym("w")); }),
            error_index_out_of_bounds);
  std::string message;
  EXPECT_EQ(raised([&] { array_set_item(*vm, a.get(), sym("k"), sym("w")); }, &message),
            error_wrong_type_expected);
  EXPECT_EQ(message, "Wrong type - k, expected instance of only integer as an index");

  pinned e(vm.get(), make_array(*vm, 0));
  // Storing past the end grows the array, where reading past the end raises an error. Index 10 on
  // an empty array gives size 11, with the ten cells before it undefined.
  array_set_item(*vm, e.get(), int_value(10), sym("ten"));
  EXPECT_EQ(array_size(*vm, e.get()), 11);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(array_get(*vm, e.get(), i), undefined_value);
  EXPECT_EQ(array_get(*vm, e.get(), 10), sym("ten"));
}

TEST_F(Vector, DeleteMember) {
  pinned a(vm.get(), array_of({"x", "y", "z"}));
  EXPECT_TRUE(array_delete_member(*vm, a.get(), int_value(1)));
  EXPECT_EQ(printed(a.get()), "x,z");
  // Two elements are left, so 3 is past the end. Deleting at an index out of range answers false
  // instead of raising; a key of the wrong type still raises.
  EXPECT_FALSE(array_delete_member(*vm, a.get(), int_value(3)));
  EXPECT_FALSE(array_delete_member(*vm, a.get(), int_value(-1)));
  EXPECT_EQ(raised([&] { array_delete_member(*vm, a.get(), sym("k")); }),
            error_wrong_type_expected);
  EXPECT_EQ(printed(a.get()), "x,z");
}

TEST_F(Vector, Enumeration) {
  value pos = nothing_value;
  // A position of nothing starts an enumeration, and a result of nothing ends it. An empty array
  // ends at the first step.
  EXPECT_EQ(array_next(*vm, &pos, make_array(*vm, 0), 0), nothing_value);
  value a = array_of({"x", "y"});
  pos = nothing_value;
  EXPECT_EQ(array_next(*vm, &pos, a, 0), sym("x"));
  // Each element found comes with its index in register 1, which is why two registers count as
  // results.
  EXPECT_EQ(vm->registers[1], int_value(0));
  EXPECT_EQ(vm->register_count, 2);
  EXPECT_EQ(array_next(*vm, &pos, a, 0), sym("y"));
  EXPECT_EQ(vm->registers[1], int_value(1));
  EXPECT_EQ(array_next(*vm, &pos, a, 0), nothing_value);
  // The largest position has no successor in 32 bits. The step must end the enumeration and not
  // wrap round to a negative index.
  pos = int_value(INT32_MAX);
  EXPECT_EQ(array_next(*vm, &pos, a, 0), nothing_value);
}

TEST_F(Vector, Slices) {
  struct row {
    int32_t start, end;
    const char* result;  // null: undefined
  };
  // Negative bounds count from the end, -1 being the last element, and an end past the array is
  // cut to its size. With five elements, start -6 falls at -1, before the first, and gives
  // undefined, as does 6. Start 5 is just past the last and gives an empty array, as does an end
  // before the start.
  const row rows[] = {{1, -1, "1,2,3,4"}, {1, -2, "1,2,3"}, {-2, -1, "3,4"}, {0, 99, "0,1,2,3,4"},
                      {6, -1, nullptr},   {-6, -1, nullptr}, {3, 1, ""},     {5, -1, ""}};
  pinned a(vm.get(), array_of({"0", "1", "2", "3", "4"}));
  for (const row& r : rows) {
    value s = array_slice(*vm, a.get(), r.start, r.end);
    if (!r.result) {
      EXPECT_EQ(s, undefined_value) << r.start << "," << r.end;
      continue;
    }
    ASSERT_TRUE(is_array(s));
    EXPECT_EQ(printed(s), r.result) << r.start << "," << r.end;
  }
}

TEST_F(Vector, CloneCopiesElementsOnly) {
  pinned a(vm.get(), array_of({"p", "q"}));
  array_resize(*vm, a.get(), 30);
  // Leaves 2 elements in a capacity of 30. The clone must take its capacity from the size, not
  // from the spare cells.
  array_resize(*vm, a.get(), 2);
  value c = clone_array(*vm, a.get());
  EXPECT_EQ(capacity(c), 2);
  EXPECT_EQ(printed(c), "p,q");
  array_set(*vm, c, 0, sym("r"));
  EXPECT_EQ(printed(a.get()), "p,q");
}

TEST_F(Vector, PrintsWithoutBrackets) {
  EXPECT_EQ(printed(make_array(*vm, 0)), "");
  pinned inner(vm.get(), array_of({"b", "c"}));
  value outer = array_of({"a", "x"});
  // The inner array prints its own elements joined by commas with nothing around them, so the
  // nesting does not show in the text.
  array_set(*vm, outer, 1, inner.get());
  EXPECT_EQ(printed(outer), "a,b,c");
}

TEST_F(Vector, SelfContainingArraysPrint) {
  pinned a(vm.get(), array_of({"a", "b"}));
  array_set(*vm, a.get(), 1, a.get());
  EXPECT_EQ(printed(a.get()), "a,<recursive reference!>");
  // Through a second array, and after the array has been outgrown.
  pinned b(vm.get(), array_of({"b"}));
  array_set(*vm, b.get(), 0, a.get());
  // Stores one past the end, so a outgrows its object while its cell 1 and b still refer to it by
  // the earlier identity. The check for recursion has to see both identities as one array.
  array_set_item(*vm, a.get(), int_value(2), b.get());
  EXPECT_EQ(printed(a.get()), "a,<recursive reference!>,<recursive reference!>");
  // Starting from b, its one element a prints "a", then meets itself in cell 1 and b in cell 2,
  // both of which are still being printed.
  EXPECT_EQ(printed(b.get()), "a,<recursive reference!>,<recursive reference!>");
  // The same array twice side by side is not recursion.
  pinned c(vm.get(), array_of({"x", "y"}));
  value d = array_of({"s", "t"});
  array_set(*vm, d, 0, c.get());
  array_set(*vm, d, 1, c.get());
  EXPECT_EQ(printed(d), "x,y,x,y");
  // Printing must take whatever it pushed off the VM stack again.
  EXPECT_EQ(vm->sp, vm->stack_end);
}

TEST_F(Vector, CompareAndEqual) {
  auto ints = [&](std::initializer_list<int32_t> items) {
    value a = make_array(*vm, int32_t(items.size()));
    int32_t i = 0;
    for (int32_t n : items) array_set(*vm, a, i++, int_value(n));
    return a;
  };
  struct row {
    std::initializer_list<int32_t> a, b;
    int order;
  };
  // The first differing pair decides before length does: {1, 3} is above {1, 2, 9} because 3 is
  // above 2. Length counts when one is a prefix of the other, so {1, 2} is below {1, 2, 3}.
  const row rows[] = {{{1, 2}, {1, 2, 3}, -1}, {{1, 3}, {1, 2, 9}, 1}, {{}, {}, 0}, {{4, 5}, {4, 5}, 0}};
  for (const row& r : rows) {
    // Pinned because building the second array allocates and may move the first.
    pinned a(vm.get(), ints(r.a));
    value b = ints(r.b);
    EXPECT_EQ(array_compare(*vm, a.get(), b, 0), r.order);
    EXPECT_EQ(array_equal(*vm, a.get(), b), r.order == 0);
  }
  pinned x(vm.get(), array_of({"a", "b"}));
  value y = ints({1, 2});
  EXPECT_FALSE(array_equal(*vm, x.get(), y));
  EXPECT_EQ(vm->sp, vm->stack_end);
}

TEST_F(Vector, SelfContainingArraysCompareWithoutRunningAway) {
  pinned a(vm.get(), make_array(*vm, 1));
  array_set(*vm, a.get(), 0, a.get());
  pinned b(vm.get(), make_array(*vm, 1));
  array_set(*vm, b.get(), 0, b.get());
  // The one element of each array is the array itself, so every level compares the same pair
  // again. The stack limit ends this as an error the caller can catch.
  EXPECT_EQ(raised([&] { array_equal(*vm, a.get(), b.get()); }), error_stack_overflow);
  EXPECT_EQ(raised([&] { array_compare(*vm, a.get(), b.get(), 1); }), error_stack_overflow);
  EXPECT_EQ(raised([&] { vm->loose_equal(a.get(), b.get()); }), error_stack_overflow);
  // Finite nesting deeper than a few levels still compares.
  pinned deep(vm.get(), array_of({"z"}));
  pinned other(vm.get(), array_of({"z"}));
  for (int i = 0; i < 100; ++i) {
    value wrap = make_array(*vm, 1);
    // Fetched after make_array, which may have moved the nested array.
    array_set(*vm, wrap, 0, deep.get());
    deep.set(wrap);
    wrap = make_array(*vm, 1);
    array_set(*vm, wrap, 0, other.get());
    other.set(wrap);
  }
  // The comparisons above ended by raising an error. Putting the stack pointer back to the empty
  // position gives the deep comparison the whole stack.
  vm->sp = vm->stack_end;
  EXPECT_TRUE(array_equal(*vm, deep.get(), other.get()));
  EXPECT_EQ(array_compare(*vm, deep.get(), other.get(), 0), 0);
}

TEST_F(Vector, MembersComeFromTheVmClasses) {
  // Arrays, outgrown arrays, symbols, bytes and errors answer members
  // through the VM's class of their type.
  struct row {
    // Names the VM field that holds the class for the values this row makes, so one loop can serve
    // all the types.
    value vm_state::*slot;
    std::function<value()> make;
  };
  const row rows[] = {
      {&vm_state::array_class, [&] { return array_of({"x"}); }},
      {&vm_state::array_class,
       [&] {
         value a = array_of({"x"});
         return array_resize(*vm, a, 40);
       }},
      {&vm_state::symbol_class, [&] { return sym("s"); }},
      {&vm_state::bytes_class, [&] { return make_bytes(*vm, "b", 1); }},
      {&vm_state::error_class,
       [&] {
         // A raised error is left in register 0, which makes this a way to get hold of an error
         // value.
         raised([&] { vm->throw_wrong_type(sym("x")); });
         return vm->registers[0];
       }},
  };
  for (const row& r : rows) {
    (*vm).*r.slot = make_class(*vm, undefined_value, sym("Builtin"));
    value cls = (*vm).*r.slot;
    ASSERT_TRUE(record_of(cls)->define_member(*vm, cls, sym("answer"), int_value(42)));
    value v = r.make();
    value out = undefined_value;
    EXPECT_TRUE(value_class_of(v)->get_property(*vm, &v, sym("answer"), &out));
    EXPECT_EQ(out, int_value(42));
    EXPECT_FALSE(value_class_of(v)->get_property(*vm, &v, sym("missing"), &out));
    // Members of such a class can be read through a value but not assigned: even the existing
    // "answer" is refused.
    EXPECT_FALSE(value_class_of(v)->set_property(*vm, v, sym("answer"), int_value(1)));
    (*vm).*r.slot = value{};
  }
}

TEST_F(Vector, Tuples) {
  pinned t(vm.get(), make_plain_tuple(*vm, 3));
  EXPECT_EQ(tuple_count(t.get()), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tuple_get(t.get(), i), undefined_value);
  value abc = make_bytes(*vm, "abc", 3);
  tuple_set(t.get(), 0, abc);
  tuple_set(t.get(), 1, nothing_value);
  vm->collect_garbage();
  // The local abc may be stale after the collection, so the bytes are reached through the tuple,
  // whose field was kept up to date.
  EXPECT_TRUE(is_bytes(tuple_get(t.get(), 0)));
  EXPECT_EQ(bytes_get(tuple_get(t.get(), 0), 2), 'c');
  EXPECT_EQ(tuple_get(t.get(), 1), undefined_value);
  EXPECT_EQ(printed(t.get()), "[object Tuple]");
}

TEST_F(Vector, MovedEnvironmentLeadsToItsReplacement) {
  pinned env(vm.get(), make_tuple(*vm, &environment_dispatch, 2));
  tuple_set(env.get(), 1, sym("kept"));
  pinned moved(vm.get(), make_tuple(*vm, &moved_environment_dispatch, 2));
  // Field 0 of a moved environment refers to its replacement. A collection follows it and makes
  // the holder point straight at the replacement.
  tuple_set(moved.get(), 0, env.get());
  vm->collect_garbage();
  EXPECT_EQ(moved.get(), env.get());
  EXPECT_EQ(tuple_get(env.get(), 1), sym("kept"));
}

// A record whose structures have two fields.
const dispatch pair_dispatch = [] {
  // Starts from the general structure record and changes what differs: the name, which printing
  // shows, and the number of fields.
  dispatch d = structure_dispatch;
  d.name = "Pair";
  d.data_size = 2;
  return d;
}();

TEST_F(Vector, Structures) {
  value fields[2] = {sym("left"), make_bytes(*vm, "xy", 2)};
  pinned s(vm.get(), make_structure_from(*vm, &pair_dispatch, 2, fields));
  EXPECT_EQ(structure_field(s.get(), 0), sym("left"));
  vm->collect_garbage();
  ASSERT_TRUE(is_bytes(structure_field(s.get(), 1)));
  EXPECT_EQ(bytes_get(structure_field(s.get(), 1), 1), 'y');
  // A symbol field prints as its text, a bytes field just as the name of its type.
  EXPECT_EQ(printed(s.get()), "[Pair left,Bytes]");
  value empty = make_structure(*vm, &pair_dispatch, 2);
  EXPECT_EQ(structure_field(empty, 1), undefined_value);
}

TEST_F(Vector, StructureValuesSurviveTheirOwnAllocation) {
  // Fill the heap so that the structure's allocation collects.
  pinned keep(vm.get(), make_array(*vm, 0));
  value fields[2] = {sym("a"), make_bytes(*vm, "q", 1)};
  // Makes the array entry a root, so a collection during the loop keeps the bytes alive and the
  // entry pointing at them.
  protect1 guard(*vm, &fields[1]);
  for (int i = 0; i < 2000; ++i) {
    // The results are dropped, so the heap fills with garbage and some of these calls collect
    // before the fields are stored. A structure filled from addresses read before that collection
    // would hold a stale one.
    value s = make_structure_from(*vm, &pair_dispatch, 2, fields);
    ASSERT_TRUE(is_bytes(structure_field(s, 1)));
    ASSERT_EQ(bytes_get(structure_field(s, 1), 0), 'q');
  }
}

}  // namespace
}  // namespace qvtest
