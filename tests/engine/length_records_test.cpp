// The length of an Array read by GETP comes from the VM's kept `length`
// record only while that record still holds the built-in property: a value
// written into the record in place (no deletion, no collection, so nothing
// else tells the kept record apart) is what the next read answers.
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/object.h"
#include "engine/vector.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;
using LengthRecords = InterpTest;

native_property builtin_length{&native_property_dispatch, "length", {array_length_getter}, {nullptr}, nullptr};

TEST_F(LengthRecords, ArrayLengthFollowsAValuePutIntoTheClassRecord) {
  vm->array_class = make_class(*vm, undefined_value, sym("Array"));
  ASSERT_TRUE(object_define_member(*vm, vm->array_class, sym("length"), native_entry_value(&builtin_length)));
  define_global("a", make_array(*vm, 3));
  const std::string read = "GREF #a\nPUSH\nLIT #length\nGETP\nRETURN";
  EXPECT_EQ(run(read), int_value(3));
  EXPECT_EQ(run(read), int_value(3));
  set_member_value(find_symbol_member(vm->array_class, sym("length")), int_value(42));
  EXPECT_EQ(run(read), int_value(42));
  set_member_value(find_symbol_member(vm->array_class, sym("length")), native_entry_value(&builtin_length));
  EXPECT_EQ(run(read), int_value(3));
}

}  // namespace
}  // namespace qvtest
