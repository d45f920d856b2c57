// The makers that take heap memory without the zero fill must write every
// byte of their objects: an object made over leftover garbage has to equal
// the same object made over clean memory.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/function.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "tests/engine/heap_fixture.h"

namespace qvtest {

using namespace nlv;

namespace {

struct HeapAllocTest : qvtest::vm_test {
  // The bytes of the object `make` answers when the free part of the space
  // holds `fill` everywhere.
  std::string made_over(uint8_t fill, const std::function<value()>& make) {
    std::memset(vm->current_space->free, fill, vm->current_space->left());
    uint8_t* at = vm->current_space->free;
    value v = make();
    EXPECT_EQ(ptr_of<uint8_t>(v), at);
    std::string bytes(reinterpret_cast<char*>(at), record_of(v)->size(v));
    vm->current_space->free = at;
    return bytes;
  }
};

TEST_F(HeapAllocTest, ObjectsMadeOverGarbageEqualThoseMadeOverZeroes) {
#if QV_GC_STRESS
  GTEST_SKIP() << "every allocation collects first and answers zeroed memory in the other space";
#endif
  make_vm(1 << 16, 0);
  value values[3] = {int_value(1), symbol_value(sym_true), int_value(3)};
  const std::pair<const char*, std::function<value()>> makers[] = {
      {"tuple", [&] { return make_plain_tuple(*vm, 3); }},
      {"empty tuple", [&] { return make_plain_tuple(*vm, 0); }},
      {"tuple copy", [&] { return make_tuple_copy(*vm, &environment_dispatch, 3, values); }},
      {"function",
       [&] { return make_function(*vm, undefined_value, null_value, int_value(2), int_value(3)); }},
      {"property",
       [&] { return make_property(*vm, undefined_value, null_value, int_value(2), int_value(3)); }},
      {"array", [&] { return make_array(*vm, 2); }},
  };
  for (const auto& [name, make] : makers)
    EXPECT_EQ(made_over(0xA5, make), made_over(0, make)) << name;
}

}  // namespace

}  // namespace qvtest
