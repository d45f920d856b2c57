// Memory running out in the interpreter's own operations (output,
// concatenation, literals) is the script's out-of-memory error, which a
// script try catches like any other.
#include <new>

#include "core/alloc_fail.h"
#include "engine/vector.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// An output whose every character fails as a full memory does.
class exhausted_stream final : public stream {
 public:
  bool put(int) override { throw std::bad_alloc(); }
  bool is_output() override { return true; }
};

TEST_F(InterpTest, OutputThatRunsOutOfMemoryIsTheOutOfMemoryError) {
  exhausted_stream full;
  vm->output = &full;
  std::string message;
  EXPECT_EQ(raised("LIT \"text\"\nOUTPUT\nRETURN", &message), error_no_memory);
  EXPECT_EQ(message, "Insufficient memory");
  // Caught by the script's try at the level that ran the output, with the
  // cell pushed before the try on top again.
  value r = run(
      "LIT 3\nPUSH\n"
      "EH_PUSH @h\nLIT 9\nPUSH\nLIT \"text\"\nOUTPUT\nEH_POP\nLIT \"no\"\nRETURN\n"
      "h: PUSH\nLIT 2\nNEWVECTOR\nRETURN");
  vm->output = &out;
  ASSERT_TRUE(is_array(r));
  ASSERT_EQ(array_size(*vm, r), 2);
  EXPECT_EQ(array_get(*vm, r, 0), int_value(3));
  value e = array_get(*vm, r, 1);
  ASSERT_TRUE(is_error(e));
  EXPECT_EQ(structure_field(e, 3), int_value(error_no_memory));
  EXPECT_EQ(vm->try_chain, nullptr);
}

// An array literal, a concatenation that prints it and the output of the
// text, with the 1st, 2nd, ... counted allocation failing until a run meets
// no failure: each run answers the text or raises the out-of-memory error.
TEST_F(InterpTest, EveryFailingAllocationOfLiteralsConcatenationAndOutputIsTheError) {
  value fn = function_of(assembler(
      "AFRAME 2 0\nLIT \"n=\"\nPUSH\nLIT 1\nPUSH\nLIT \"b\"\nPUSH\nLIT 2\nNEWVECTOR\nADD\nOUTPUT\nRETURN"));
  protect1 keep(*vm, &fn);  // the collector moves it between runs
  int failures = 0;
  for (long long n = 1;; ++n) {
    string_stream printed;
    vm->output = &printed;
    int code = -1;
    value result{};
    tool::arm_allocation_failure_at(n);
    try {
      result = vm->call_with_argv(null_value, fn, 0, nullptr);
    } catch (const error_event& e) {
      code = e.code;
    }
    tool::disarm_allocation_failure();
    vm->output = &out;
    if (code >= 0) {
      EXPECT_EQ(code, error_no_memory) << "allocation " << n;
      EXPECT_TRUE(tool::allocation_failed()) << "allocation " << n;
    } else {
      EXPECT_EQ(narrow(text_of(result)), "n=1,b") << "allocation " << n;
      EXPECT_EQ(narrow(printed.text()), "n=1,b") << "allocation " << n;
    }
    if (!tool::allocation_failed()) break;
    ++failures;
    ASSERT_LT(n, 10000);
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace qvtest
