// Runtime natives that keep values on the VM stack, called with the stack
// nearly full: at every room from none to more than the call needs, each
// call either runs or ends with the stack overflow error, and none writes
// below the stack (the two cells under it, which belong to the stack's
// allocation, keep what they held).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/error.h"
#include "engine/vm.h"
#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {
namespace {

class StackRoom : public script_fixture {};

struct below_stack {
  unsigned char bytes[2 * sizeof(nlv::value)];
};

below_stack read_below(const nlv::VM& vm) {
  below_stack b;
  std::memcpy(b.bytes, vm.stack_base - 2, sizeof b.bytes);
  return b;
}

TEST_F(StackRoom, NativesOnAFullStackRefuseAndStayInsideIt) {
  // Each body runs in a function of its own; the callbacks push too.
  const char* bodies[] = {
      "return [1, 2, 3].map(function(x) { return x; });",
      "return [1, 2, 3].filter(function(x) { return true; });",
      "return [1, 2, 3].reduce(function(a, b) { return a + b; });",
      "return [1, 2, 3].reduceRight(function(a, b) { return a + b; }, 0);",
      "return [3, 1, 2].sort(function(a, b) { return a - b; });",
      "var a = [1, 2]; a.splice(1, 1, 8, 9); return a;",
      "var a = []; a.first = 1; a.last = 2; return a;",
      "return membersOf({x: 1, y: 2});",
      "return \"abab\".replace(\"b\", \"c\");",
      "return \"a,b\".split(\",\");",
      "return \"abc\".match(new RegExp(\"(b)\"));",
      "return (function(x, y) { return x + y; }).apply(null, [1, 2]);",
      "return (function(x) { return x; }).call(this, 1);",
  };
  int index = 0;
  for (const char* body : bodies) {
    std::string name = "probe" + std::to_string(index++);
    ASSERT_EQ(run("function " + name + "() { " + body + " }"), "") << body;
    int ran = 0, refused = 0;
    for (int room = 0; room < 200; ++room) {
      nlv::value probe = global(name.c_str());  // read again: a collection moves it
      nlv::value* saved = vm->sp;
      while (vm->sp - vm->stack_base > room) vm->push(nlv::undefined_value);
      below_stack before = read_below(*vm);
      try {
        vm->call_with_argv(nlv::null_value, probe, 0, nullptr);
        ++ran;
      } catch (const nlv::error_event& e) {
        EXPECT_EQ(e.code, nlv::error_stack_overflow) << body << " with room " << room << ": " << thrown();
        ++refused;
      }
      below_stack after = read_below(*vm);
      EXPECT_EQ(std::memcmp(before.bytes, after.bytes, sizeof before.bytes), 0) << body << " with room " << room;
      vm->sp = saved;
    }
    EXPECT_GT(refused, 0) << body;
    EXPECT_GT(ran, 0) << body;
  }
}

}  // namespace
}  // namespace qv_runtime_test
