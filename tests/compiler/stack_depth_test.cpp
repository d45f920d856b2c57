// Script recursion that re-enters the interpreter natively at every level
// (through a try statement) ends in the stack overflow on a 256 KB native
// stack, as plain recursion does, instead of a crash.
#include "tests/compiler/compile_fixture.h"
#include "tests/engine/small_stack.h"

using namespace qvtest;

namespace {

class StackDepth : public CompileFixture {
 protected:
  // Runs the source on the small stack: what it wrote and the error that
  // ended it; the error stream's text goes to `errors`.
  std::string run_small(const std::string& source) {
    nlv::string_stream error_text;
    nlv::stream* saved = vm->error;
    vm->error = &error_text;
    std::string result;
    run_on_stack(256 * 1024, [&] { result = run(source); });
    vm->error = saved;
    tool::wstring w = error_text.text();
    errors = tool::utf8_string(w.c_str(), w.length()).c_str();
    return result;
  }
  std::string errors;
};

TEST_F(StackDepth, RecursionThroughTryOverflowsCleanly) {
  run_small(
      "function f(n) { try { return f(n + 1); } catch (e) { throw e; } }\n"
      "f(0);\n");
  EXPECT_EQ(errors, "Stack overflow!\n");
}

TEST_F(StackDepth, RecursionThroughFinallyOverflowsCleanly) {
  run_small(
      "var depth = 0;\n"
      "function f() { try { ++depth; f(); } finally { } }\n"
      "f();\n");
  EXPECT_EQ(errors, "Stack overflow!\n");
}

TEST_F(StackDepth, TheOverflowIsCaughtLikeAnyError) {
  EXPECT_EQ(run_small(
                "function f(n) { try { return f(n + 1); } catch (e) { throw e; } }\n"
                "try { f(0); } catch (e) { = \"caught\"; }\n"),
            "caught");
}

}  // namespace
