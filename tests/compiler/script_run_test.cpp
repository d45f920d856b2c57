// Compiled scripts run by the interpreter: what they write.
#include "tests/compiler/compile_fixture.h"

namespace qvtest {

namespace {

// Runs short scripts through the fixture's run() and compares everything they write with one exact
// string. Two parameterised suites share this pair of source and output: StatementRun for control
// flow, DeclarationRun for functions, parameters and multiple assignment. Successive outputs are
// joined without a separator, and an error that escapes the script appears as "error: " and its
// text, so both outcomes are checked by the same comparison.
struct run_case {
  const char* source;
  const char* output;
  friend void PrintTo(const run_case& c, std::ostream* os) { print_source(c.source, os); }
};

// Runs of the interpreter: what the scripts write.

class StatementRun : public CompileFixture, public ::testing::WithParamInterface<run_case> {};

TEST_P(StatementRun, Writes) { EXPECT_EQ(run(GetParam().source), GetParam().output) << GetParam().source; }

// With switch (3), default writes "d" and falls through into case 1, giving "d1". "continue outer"
// ends the inner loop on its first pass, so three outer passes give "iii". A break out of a try
// must remove its handler: otherwise the later throw would write "caught" instead of "error:
// late".
INSTANTIATE_TEST_SUITE_P(
    Runs, StatementRun,
    ::testing::Values(
        run_case{"if (1 < 2) = \"y\"; else = \"n\";", "y"},
        run_case{"var s = \"\"; for (var i = 0; i < 3; i++) s += \"i\"; = s;", "iii"},
        run_case{"var s = \"\"; for (var x in []) s += \"a\"; otherwise s += \"b\"; = s;", "b"},
        run_case{"var s = \"\"; for (var x in [1, 2]) s += \"a\"; otherwise s += \"b\"; = s;", "aa"},
        run_case{"switch (3) { default: = \"d\"; case 1: = \"1\"; }", "d1"},
        run_case{"switch (1) { default: = \"d\"; case 1: = \"1\"; }", "1"},
        run_case{"switch (5) { case 1: = \"1\"; }", ""},
        run_case{"var s = \"\"; while (true) { switch (1) { case 1: s += \"s\"; break; } s += \"w\"; break; } = s;", "sw"},
        run_case{"var s = \"\"; for :outer (var x in [1, 2, 3]) { for (var y in [7, 8]) { s += \"i\"; continue outer; } } = s;",
                 "iii"},
        run_case{"var s = \"\"; for :outer (var x in [1, 2]) { for (var y in [7, 8]) { for (var z in [5]) { s += \"z\"; break outer; } } } s += \"e\"; = s;",
                 "ze"},
        run_case{"var s = \"\"; for (var x in [1, 2]) { try { s += \"t\"; continue; } finally { s += \"f\"; } } = s;",
                 "tftf"},
        run_case{"while (true) { try { break; } catch (e) { = \"caught\"; } } throw \"late\";", "error: late"},
        run_case{"var s = \"\"; function f() { try { try { return \"r\"; } finally { s += \"1\"; } } finally { s += \"2\"; } } = f(); = s;",
                 "r12"},
        run_case{"try { throw \"x\"; } catch (e) { = e; }", "x"},
        run_case{"var s = \"\"; var a = [1]; for (var x in [1, 2]) { var t = \"\"; for (a[0]; t != \"aa\"; t += \"a\") {} s += t + \"b\"; } = s;",
                 "aabaab"}),
    by_source());


class DeclarationRun : public CompileFixture, public ::testing::WithParamInterface<run_case> {};

TEST_P(DeclarationRun, Writes) { EXPECT_EQ(run(GetParam().source), GetParam().output) << GetParam().source; }

// In f(1, 2, 3) rest holds 2 and 3, so rest[1] is 3. The swap needs both right-hand values read
// before either is stored: "1" and "2" become "21", while storing one at a time would give "22".
INSTANTIATE_TEST_SUITE_P(
    Runs, DeclarationRun,
    ::testing::Values(
        run_case{"function f(a, b = \"five\") { return b; } = f(1); = f(1, \"two\");", "fivetwo"},
        run_case{"function f(a, rest..) { return rest[1] == 3 ? \"two\" : \"other\"; } = f(1, 2, 3);", "two"},
        run_case{"var g = :x, y: x + y; = g(\"a\", \"b\");", "ab"},
        run_case{"function f() { function g(n) { return n == \"\" ? \"done\" : g(\"\"); } return g(\"x\"); } = f();", "done"},
        run_case{"var (a, b) = (\"1\", \"2\"); (a, b) = (b, a); = a; = b;", "21"},
        run_case{"function two() { return (\"p\", \"q\"); } var (x, y) = two(); = y; = x;", "qp"}),
    by_source());

}  // namespace

}  // namespace qvtest
