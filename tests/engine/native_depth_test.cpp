// Native levels of the interpreter (try bodies, native calls into script
// code) are bounded by a count: running out is the script's stack overflow
// on a 256 KB native stack, never a crash.
#include <string>

#include "engine/error.h"
#include "engine/try.h"
#include "tests/engine/asm.h"
#include "tests/engine/interp_fixture.h"
#include "tests/engine/small_stack.h"

using namespace qvtest;

namespace {

constexpr size_t small_stack = 256 * 1024;

class NativeDepth : public InterpTest {
 protected:
  // Runs the assembled body on the small stack: the code of the error that
  // ended it (-1 when none) and what it returned.
  int run_small(const assembler& a, nlv::value* result = nullptr) {
    int code = -1;
    qvtest::run_on_stack(small_stack, [&] {
      try {
        nlv::value r = run(a);
        if (result) *result = r;
      } catch (const nlv::error_event& e) {
        code = e.code;
      }
    });
    return code;
  }
};

// Ten thousand try blocks, each opened inside the one before, whose
// handlers pass every error on.
TEST_F(NativeDepth, TenThousandNestedTryBlocksOverflowCleanly) {
  std::string body = "AFRAME 2 0\n";
  for (int i = 0; i < 10000; ++i) body += "EH_PUSH @h\n";
  body += "LIT 1\nRETURN\nh: THROW\n";
  // The innermost handler catches the overflow and throws on what it caught.
  EXPECT_EQ(run_small(assembler(body)), nlv::error_uncaught);
  EXPECT_EQ(narrow(errors.text()), "Stack overflow!\n");
  EXPECT_EQ(vm->native_depth, 0);
  EXPECT_EQ(vm->try_chain, nullptr);
}

// Just under the bound every body runs and ends normally.
TEST_F(NativeDepth, TryBlocksUnderTheBoundRun) {
  std::string body = "AFRAME 2 0\n";
  int open = nlv::max_native_depth - 2;  // the native entry of the run takes one level
  for (int i = 0; i < open; ++i) body += "EH_PUSH @h\n";
  body += "LIT 7\n";
  for (int i = 0; i < open; ++i) body += "EH_POP\n";
  body += "RETURN\nh: THROW\n";
  nlv::value r;
  EXPECT_EQ(run_small(assembler(body), &r), -1);
  EXPECT_EQ(r, nlv::int_value(7));
  EXPECT_EQ(narrow(errors.text()), "");
}

// A caught overflow leaves the interpreter usable: the same VM runs code
// with try blocks again.
TEST_F(NativeDepth, ACaughtOverflowLeavesTheVmUsable) {
  std::string body = "AFRAME 2 0\nEH_PUSH @caught\n";
  for (int i = 0; i < 1000; ++i) body += "EH_PUSH @h\n";
  body += "LIT 1\nRETURN\nh: THROW\ncaught: LIT 5\nRETURN\n";
  nlv::value r;
  EXPECT_EQ(run_small(assembler(body), &r), -1);
  EXPECT_EQ(r, nlv::int_value(5));
  EXPECT_EQ(run(assembler("AFRAME 2 0\nEH_PUSH @h\nLIT 3\nEH_POP\nRETURN\nh: LIT 4\nRETURN")),
            nlv::int_value(3));
  EXPECT_EQ(vm->native_depth, 0);
}

}  // namespace
