// Deep nesting: every recursive construct of the parser is bounded, so a
// hostile source ends in a syntax error instead of exhausting the native
// stack. Each case compiles on a thread with a 256 KB stack.
#include <string>

#include "tests/compiler/compile_fixture.h"
#include "tests/engine/small_stack.h"

using namespace qvtest;

namespace {

constexpr size_t small_stack = 256 * 1024;

struct nesting_case {
  const char* name;
  const char* head;   // before the nested part
  const char* open;   // repeated n times
  const char* inner;  // once, innermost
  const char* close;  // repeated n times
  const char* tail;
  bool data = false;  // a data text instead of a module
};

std::string nested_source(const nesting_case& c, int n) {
  std::string s = c.head;
  for (int i = 0; i < n; ++i) s += c.open;
  s += c.inner;
  for (int i = 0; i < n; ++i) s += c.close;
  return s + c.tail;
}

class Nesting : public CompileFixture, public ::testing::WithParamInterface<nesting_case> {
 protected:
  // The syntax error's message, "" when the source compiled; run on the
  // small stack.
  std::string error_at_depth(int n) {
    std::string source = nested_source(GetParam(), n), error;
    run_on_stack(small_stack, [&] {
      try {
        if (GetParam().data) {
          attach(source);
          nlv::compile_data(vm->global_scope());
        } else {
          compile(source);
        }
      } catch (const nlv::error_event& e) {
        code = e.code;
        error = thrown_text();
      }
    });
    return error;
  }
};

TEST_P(Nesting, WrittenDepthsCompile) { EXPECT_EQ(error_at_depth(25), ""); }

TEST_P(Nesting, TenTimesTheLimitIsASyntaxError) {
  std::string error = error_at_depth(10 * nlv::compiler::max_nesting);
  EXPECT_EQ(error.rfind("Bad syntax : Nesting too deep\n\ttest.qv\t", 0), 0u) << error;
  EXPECT_EQ(code, nlv::error_syntax);
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, Nesting,
    ::testing::Values(
        nesting_case{"parentheses", "x = ", "(", "1", ")", ";"},
        nesting_case{"arrays", "x = ", "[", "1", "]", ";"},
        nesting_case{"calls", "x = ", "f(", "1", ")", ";"},
        nesting_case{"indexing", "x = a", "[a", "", "]", ";"},
        nesting_case{"object_literals", "x = ", "{a: ", "1", "}", ";"},
        nesting_case{"lambdas", "x = ", ":{ return ", "1", "; }", ";"},
        nesting_case{"nested_functions", "", "function f() { ", "", "}", ""},
        nesting_case{"namespaces", "", "namespace n { ", "", "}", ""},
        nesting_case{"dotted_namespaces", "namespace n", ".n", "", "", " { }"},
        nesting_case{"assignments", "", "a = ", "1", "", ";"},
        nesting_case{"negations", "x = ", "!", "1", "", ";"},
        nesting_case{"blocks", "", "{ ", "", "}", ""},
        nesting_case{"if_statements", "", "if (x) ", ";", "", ""},
        nesting_case{"conditionals", "x = ", "a ? ", "1", " : 2", ";"},
        nesting_case{"decorators", "", "@d ", "function f() {}", "", ""},
        nesting_case{"data_arrays", "", "[", "1", "]", "", true},
        nesting_case{"data_objects", "", "{a: ", "1", "}", "", true}),
    [](const ::testing::TestParamInfo<nesting_case>& info) { return std::string(info.param.name); });

// Nested namespaces under the limit keep their dotted names and members.
TEST_F(CompileFixture, DeepNamespacesKeepTheirNames) {
  std::string source, path;
  for (int i = 0; i < 100; ++i) {
    source += "namespace n" + std::to_string(i) + " { ";
    path += (i ? ".n" : "n") + std::to_string(i);
  }
  source += "var v = 7; ";
  for (int i = 0; i < 100; ++i) source += "}";
  EXPECT_EQ(run(source + " = " + path + ".v;"), "7");
}

}  // namespace
