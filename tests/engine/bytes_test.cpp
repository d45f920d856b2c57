/*
 * Tests the engine's byte objects: creation, the two extra values each one carries, survival of a
 * collection, hashing, printing and item access by engine values. Direct access takes plain
 * integers, while item access takes values as key and content and can raise errors, which the
 * tests catch as codes. Objects needed after a further allocation are pinned, because a collection
 * may move them.
 */
#include <cstring>

#include "engine/bytes.h"
#include "engine/roots.h"
#include "engine/vector.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

using Bytes = engine_test;

TEST_F(Bytes, MakeCopiesZeroesOrFills) {
  value b = make_bytes(*vm, "hello", 5);
  ASSERT_TRUE(is_bytes(b));
  EXPECT_EQ(bytes_length(b), 5);
  EXPECT_EQ(std::memcmp(bytes_data(b), "hello", 5), 0);
  EXPECT_EQ(bytes_extra(b, 0), undefined_value);
  EXPECT_EQ(bytes_extra(b, 1), undefined_value);

  // A null source gives zeroed bytes, and a length of zero is valid.
  value z = make_bytes(*vm, nullptr, 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(bytes_get(z, i), 0);
  value f = make_bytes_filled(*vm, 0xAB, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes_get(f, i), 0xAB);
  bytes_set(f, 1, 7);
  EXPECT_EQ(bytes_get(f, 1), 7);
  EXPECT_EQ(bytes_length(make_bytes(*vm, nullptr, 0)), 0);
}

TEST_F(Bytes, NegativeLengthIsAnIndexError) {
  EXPECT_EQ(raised([&] { make_bytes(*vm, nullptr, -1); }), error_index_out_of_bounds);
  EXPECT_EQ(raised([&] { make_bytes_filled(*vm, 1, -3); }), error_index_out_of_bounds);
}

TEST_F(Bytes, ExtraValuesMoveWithTheObject) {
  pinned b(vm.get(), make_bytes(*vm, "data", 4));
  value path = make_array(*vm, 1);
  array_set(*vm, path, 0, sym("file"));
  set_bytes_extra(b.get(), 1, path);
  set_bytes_extra(b.get(), 0, nothing_value);
  value before = b.get();
  vm->collect_garbage();
  // Shows that the collection really moved the object, so the checks below read the new copy.
  EXPECT_NE(b.get(), before);
  EXPECT_EQ(std::memcmp(bytes_data(b.get()), "data", 4), 0);
  // Extra 0 is expected to be undefined after the collection although nothing_value was stored,
  // while extra 1 still leads to its array.
  EXPECT_EQ(bytes_extra(b.get(), 0), undefined_value);
  value moved_path = bytes_extra(b.get(), 1);
  ASSERT_TRUE(is_array(moved_path));
  EXPECT_EQ(array_get(*vm, moved_path, 0), sym("file"));
}

TEST_F(Bytes, HashAndPrint) {
  // ELF hash of the bytes, seeded with the length.
  EXPECT_EQ(value_hash(make_bytes(*vm, nullptr, 0)), 0u);
  // The seed is the length 1, shifted left by four bits before the byte is added: 16 + 97 = 113.
  EXPECT_EQ(value_hash(make_bytes(*vm, "a", 1)), 16u + 'a');
  pinned x(vm.get(), make_bytes(*vm, "same", 4));
  value y = make_bytes(*vm, "same", 4);
  EXPECT_EQ(value_hash(x.get()), value_hash(y));
  EXPECT_EQ(printed(y), "Bytes");
  EXPECT_STREQ(value_type_name(y), "Bytes");
}

TEST_F(Bytes, ItemAccess) {
  pinned b(vm.get(), make_bytes(*vm, "\x01\xFF", 2));
  EXPECT_EQ(bytes_get_item(*vm, b.get(), int_value(1)), int_value(255));
  // A symbol key is no error: reading gives undefined, and the write further down raises nothing.
  EXPECT_EQ(bytes_get_item(*vm, b.get(), sym("k")), undefined_value);
  bytes_set_item(*vm, b.get(), int_value(0), int_value(0x1234));
  // Only the low byte of the integer is kept, so 0x1234 is stored as 0x34.
  EXPECT_EQ(bytes_get(b.get(), 0), 0x34);
  bytes_set_item(*vm, b.get(), sym("k"), int_value(1));
  // Index 2 equals the length, the first position out of range.
  EXPECT_EQ(raised([&] { bytes_get_item(*vm, b.get(), int_value(2)); }), error_index_out_of_bounds);
  EXPECT_EQ(raised([&] { bytes_set_item(*vm, b.get(), int_value(-1), int_value(0)); }),
            error_index_out_of_bounds);
  std::string message;
  EXPECT_EQ(raised([&] { bytes_set_item(*vm, b.get(), int_value(0), sym("x")); }, &message),
            error_wrong_type);
  EXPECT_EQ(message, "Wrong type - x");
}

}  // namespace
}  // namespace qvtest
