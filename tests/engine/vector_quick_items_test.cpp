// The interpreter's quick item paths (ops::quick_get_item and quick_get_item_at,
// quick_set_item and quick_set_item_held, quick_get_item_in): they answer only an Integer index inside an Array,
// leaving every other key, value and receiver to the full rules untouched,
// and a variable that holds an outgrown Array's first identity ends holding
// the live vector.
#include <cstdint>

#include "engine/interp_ops.h"
#include "engine/roots.h"
#include "engine/string_obj.h"
#include "engine/vector.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

class VectorQuickItems : public engine_test {
 protected:
  // The Array [10, 20, 30].
  value three() {
    value a = make_array(*vm, 3);
    for (int32_t i = 0; i < 3; ++i) array_set(*vm, a, i, int_value(10 * (i + 1)));
    return a;
  }
  // A Float whose bits below the tag word are those of a small Integer.
  static value float_with_low_word(uint32_t low) {
    value f = float_value(1.0);
    f.bits = (f.bits & ~uint64_t(0xFFFFFFFF)) | low;
    return f;
  }
};

// Keys the quick paths must leave alone on a 3-item Array; several carry a
// low word that would pass the bound were the tag not tested with it.
TEST_F(VectorQuickItems, OnlyIntegersInsideTheSizeAreAnswered) {
  pinned a(vm.get(), three());
  pinned text(vm.get(), make_string_from_utf8(*vm, "1", 1));
  struct key_case {
    const char* name;
    value key;
  } const refused[] = {
      {"the size", int_value(3)},
      {"past the end", int_value(1000)},
      {"-1", int_value(-1)},
      {"the lowest Integer", int_value(INT32_MIN)},
      {"the highest Integer", int_value(INT32_MAX)},
      {"a Float of low word 1", float_with_low_word(1)},
      {"the Float 1.0", float_value(1.0)},
      {"undefined (id 2)", undefined_value},
      {"null (id 3)", null_value},
      {"a String", text.get()},
      {"no value", value{}},
  };
  for (const key_case& c : refused) {
    SCOPED_TRACE(c.name);
    value out = sym("untouched");
    EXPECT_FALSE(ops::quick_get_item(a.get(), c.key, &out));
    // The forms that read the key where it lies (a variable's, a literal's).
    EXPECT_FALSE(ops::quick_get_item_at(a.get(), &c.key, &out));
    EXPECT_EQ(out, sym("untouched"));
    EXPECT_FALSE(ops::quick_set_item(a.get(), c.key, sym("w")));
    EXPECT_FALSE(ops::quick_set_item_held(a.get(), c.key, sym("w")));
  }
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(array_get(*vm, a.get(), i), int_value(10 * (i + 1)));

  value out;
  ASSERT_TRUE(ops::quick_get_item(a.get(), int_value(0), &out));
  EXPECT_EQ(out, int_value(10));
  ASSERT_TRUE(ops::quick_get_item(a.get(), int_value(2), &out));
  EXPECT_EQ(out, int_value(30));
  ASSERT_TRUE(ops::quick_set_item(a.get(), int_value(2), sym("w")));
  EXPECT_EQ(array_get(*vm, a.get(), 2), sym("w"));
  ASSERT_TRUE(ops::quick_set_item_held(a.get(), int_value(0), sym("h")));
  EXPECT_EQ(array_get(*vm, a.get(), 0), sym("h"));
  const value key = int_value(1);
  ASSERT_TRUE(ops::quick_get_item_at(a.get(), &key, &out));
  EXPECT_EQ(out, int_value(20));
}

TEST_F(VectorQuickItems, OtherReceiversAndNothingTakeTheFullRules) {
  pinned a(vm.get(), three());
  pinned text(vm.get(), make_string_from_utf8(*vm, "abc", 3));
  value out = sym("untouched");
  // An object reference carries the Array's address below its tag: only a
  // heap reference is read as an object.
  value reference = object_ref_value(ptr_of<void>(a.get()), 0);
  for (value receiver : {text.get(), int_value(0), undefined_value, value{}, float_value(2.0), reference}) {
    EXPECT_FALSE(ops::quick_get_item(receiver, int_value(0), &out));
    const value key = int_value(0);
    EXPECT_FALSE(ops::quick_get_item_at(receiver, &key, &out));
    EXPECT_FALSE(ops::quick_set_item(receiver, int_value(0), sym("w")));
    EXPECT_FALSE(ops::quick_set_item_held(receiver, int_value(0), sym("w")));
  }
  EXPECT_EQ(out, sym("untouched"));
  // Stored as undefined by the full rules: never kept as it is.
  EXPECT_FALSE(ops::quick_set_item(a.get(), int_value(0), nothing_value));
  EXPECT_FALSE(ops::quick_set_item_held(a.get(), int_value(0), nothing_value));
  EXPECT_EQ(array_get(*vm, a.get(), 0), int_value(10));
}

TEST_F(VectorQuickItems, OutgrownArraysAreReadThroughTheirForwarding) {
  pinned a(vm.get(), three());
  pinned kept(vm.get(), a.get());
  pinned text(vm.get(), make_string_from_utf8(*vm, "abc", 3));
  make_array(*vm, 0);  // the Array no longer ends the space: it grows by copying
  array_resize(*vm, a.get(), 40);
  ASSERT_TRUE(is_moved_vector(a.get()));
  array_set(*vm, a.get(), 39, sym("end"));

  value out;
  ASSERT_TRUE(ops::quick_get_item(a.get(), int_value(39), &out));
  EXPECT_EQ(out, sym("end"));
  ASSERT_TRUE(ops::quick_set_item(a.get(), int_value(1), sym("w")));
  ASSERT_TRUE(ops::quick_set_item_held(a.get(), int_value(38), sym("held")));
  EXPECT_EQ(array_get(*vm, a.get(), 38), sym("held"));
  EXPECT_FALSE(ops::quick_set_item_held(a.get(), int_value(40), sym("held")));
  EXPECT_FALSE(ops::quick_get_item(a.get(), int_value(40), &out));

  // A variable's cell is given the live vector; other holders keep theirs
  // and still see every element.
  value cell = a.get();
  ASSERT_TRUE(ops::quick_get_item_in(&cell, int_value(1), &out));
  EXPECT_EQ(out, sym("w"));
  EXPECT_EQ(cell, heap_value(live_vector(a.get())));
  EXPECT_TRUE(is_array(cell) && !is_moved_vector(cell));
  EXPECT_EQ(kept.get(), a.get());
  ASSERT_TRUE(ops::quick_set_item(cell, int_value(0), sym("first")));
  EXPECT_EQ(array_get(*vm, kept.get(), 0), sym("first"));
  EXPECT_EQ(array_size(*vm, kept.get()), 40);

  // A key outside still gives the live vector; a cell that holds anything
  // but an outgrown Array is left as it is.
  cell = a.get();
  EXPECT_FALSE(ops::quick_get_item_in(&cell, int_value(-1), &out));
  EXPECT_EQ(cell, heap_value(live_vector(a.get())));
  value plain = cell;
  ASSERT_TRUE(ops::quick_get_item_in(&cell, int_value(39), &out));
  EXPECT_EQ(cell, plain);
  value other = text.get();
  EXPECT_FALSE(ops::quick_get_item_in(&other, int_value(0), &out));
  EXPECT_EQ(other, text.get());
}

}  // namespace
}  // namespace qvtest
