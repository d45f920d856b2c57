// Line lookup, stack trace text, the TRACE array and DEBUG.
#include "engine/stack_trace.h"
#include "engine/vector.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

class TraceTest : public InterpTest {
 protected:
  // The name serves twice: as the global that call looks up and as the function name shown in
  // traces.
  void define_function(const char* name, const std::string& body) {
    define_global(name, function_of(assembler(body), name));
  }
  // CALL counts the values pushed before it: the function and what PUSHSCOPE adds make 2. A call
  // with one argument, as in r below, uses CALL 3.
  std::string call(const char* fn) { return "GREF #" + std::string(fn) + "\nPUSH\nPUSHSCOPE\nCALL 2\n"; }
  value entry(value trace, int i, int k) { return array_get(*vm, array_get(*vm, trace, i), k); }
};

TEST_F(TraceTest, LineOfOffset) {
  // AFRAME and each LIT take three bytes here, so the second .line falls at 3 + 3 + 3 = 9 and
  // RETURN sits at 12.
  value code = assembler(".line 7\nAFRAME 2 0\nLIT 1\nLIT 2\n.line 9\nLIT 3\nRETURN").build(*vm);
  // Records (7, 0) and (9, 9).
  EXPECT_EQ(line_of_offset(code, 0), 7);
  EXPECT_EQ(line_of_offset(code, 8), 7);
  EXPECT_EQ(line_of_offset(code, 9), 9);
  EXPECT_EQ(line_of_offset(code, 12), 9);  // past the last record
  // A negative offset has no line, even with a record that begins at 0.
  EXPECT_EQ(line_of_offset(code, -1), 0);
  value single = assembler("AFRAME 2 0\n.line 4\nLIT 1\nRETURN").build(*vm);
  // The first record begins at 3, after AFRAME, so offsets before it give 0.
  EXPECT_EQ(line_of_offset(single, 2), 0);
  EXPECT_EQ(line_of_offset(single, 3), 4);
  EXPECT_EQ(line_of_offset(single, 200), 4);
  EXPECT_EQ(line_of_offset(assembler("AFRAME 2 0\nRETURN").build(*vm), 3), 0);
}

// main calls f, f calls g, g calls h, and h divides by zero. The trace is read from the error left
// in register 0, innermost call first, each row giving name, file and line.
TEST_F(TraceTest, ErrorTraceListsEveryScriptCall) {
  define_function("h", "AFRAME 2 0\n.line 30\nLIT 1\nPUSH\nLIT 0\nDIV\nRETURN");
  define_function("g", "AFRAME 2 0\n.line 20\n" + call("h") + "RETURN");
  define_function("f", "AFRAME 2 0\n.line 10\n" + call("g") + "RETURN");
  EXPECT_EQ(raised(assembler("AFRAME 2 0\n.line 1\n" + call("f") + "RETURN")), error_division_by_zero);
  EXPECT_EQ(trace_of(vm->registers[0]),
            "\tat h\ttest\t30\n\tat g\ttest\t20\n\tat f\ttest\t10\n\tat main\ttest\t1\n");
}

TEST_F(TraceTest, AFrameReportsTheLineOfItsCallNotOfItsReturnPoint) {
  define_function("h", "AFRAME 2 0\n.line 30\nLIT 1\nPUSH\nLIT 0\nDIV\nRETURN");
  define_function("g", "AFRAME 2 0\n.line 20\n" + call("h") + ".line 21\nNOTHING\n.line 22\nRETURN");
  EXPECT_EQ(raised(assembler("AFRAME 2 0\n.line 1\n" + call("g") + ".line 2\nNOTHING\n.line 3\nRETURN")), error_division_by_zero);
  EXPECT_EQ(trace_of(vm->registers[0]), "\tat h\ttest\t30\n\tat g\ttest\t20\n\tat main\ttest\t1\n");
  define_function("k", "AFRAME 2 0\nTRACE\nRETURN");
  value t = run(assembler("AFRAME 2 0\n.line 5\n" + call("k") + ".line 6\nRETURN"));
  // The TRACE array follows the same rule: entry 1 is the caller, and its line is 5, not 6.
  EXPECT_EQ(entry(t, 1, 0), int_value(5));
}

TEST_F(TraceTest, TraceFormsWithoutLinesAndWithTheFileAsName) {
  define_function("h", "AFRAME 2 0\nLIT 1\nPUSH\nLIT 0\nDIV\nRETURN");
  // This function has the same name as the file, so its row leaves the name out. Rows without a
  // line record show neither file nor line.
  define_function("test", "AFRAME 2 0\n.line 5\n" + call("h") + "RETURN");
  define_function("g", "AFRAME 2 0\n" + call("test") + "RETURN");
  EXPECT_EQ(raised(assembler("AFRAME 2 0\n" + call("g") + "RETURN")), error_division_by_zero);
  EXPECT_EQ(trace_of(vm->registers[0]), "\tat h\n\tat\ttest\t5\n\tat g\n\tat main\n");
}

TEST_F(TraceTest, RunningCodeWithoutNameShowsTheSourceBeingRun) {
  vm->source_name = u"app.qv";
  value code = assembler("AFRAME 2 0\nLIT 1\nPUSH\nLIT 0\nDIV\nRETURN").build(*vm);
  // The function gets undefined as its name, so the trace falls back to vm->source_name.
  value fn = make_function(*vm, code, undefined_value, vm->global_scope_rec.ns, vm->current_namespace());
  EXPECT_THROW(vm->call_with_argv(null_value, fn, 0, nullptr), error_event);
  EXPECT_EQ(trace_of(vm->registers[0]), "\tat app.qv\n");
}

TEST_F(TraceTest, TraceArray) {
  define_function("f", "AFRAME 2 0\n.line 10\nTRACE\nRETURN");
  // Each entry holds line, name and file at indexes 0, 1 and 2, with the running function first.
  value t = run(assembler("AFRAME 2 0\n.line 1\n" + call("f") + "RETURN"));
  ASSERT_EQ(array_size(*vm, t), 2);
  EXPECT_EQ(entry(t, 0, 0), int_value(10));
  EXPECT_EQ(entry(t, 0, 1), sym("f"));
  EXPECT_EQ(entry(t, 0, 2), sym("test"));
  EXPECT_EQ(entry(t, 1, 0), int_value(1));
  EXPECT_EQ(entry(t, 1, 1), sym("main"));
  define_function("k", "AFRAME 2 0\nTRACE\nRETURN");
  t = run(assembler("AFRAME 2 0\n" + call("k") + "RETURN"));
  EXPECT_EQ(entry(t, 0, 0), int_value(0));
  EXPECT_EQ(entry(t, 0, 2), undefined_value);  // no line: no file for the running code
  EXPECT_EQ(entry(t, 1, 2), sym("test"));
}

TEST_F(TraceTest, TraceArrayStopsAt256Entries) {
  // function r(n) { return n ? r(n - 1) : __TRACE__ }
  define_function("r",
                  "AFRAME 2 1\nEREF 0 3\nBRF @base\nTHIS_FUNCTION\nPUSH\nPUSHSCOPE\nEREF 0 3\nDEC\nPUSH\n"
                  "CALL 3\nRETURN\nbase: TRACE\nRETURN");
  // 300 nested calls after the first make 301 frames, more than the array takes. With 3 there are
  // four, r(3) to r(0), and no row for main since the call comes from C++.
  value n = int_value(300);
  value t = vm->call_with_argv(null_value, global("r"), 1, &n);
  EXPECT_EQ(array_size(*vm, t), 256);
  n = int_value(3);
  t = vm->call_with_argv(null_value, global("r"), 1, &n);
  EXPECT_EQ(array_size(*vm, t), 4);
}

TEST_F(TraceTest, DebugWritesTheStackTraceAndTheNamespaces) {
  // Two DEBUG instructions run but the output holds one trace, so one of the two operands writes
  // nothing there.
  define_function("f", "AFRAME 2 0\n.line 3\nDEBUG 1\nDEBUG 7\nRETURN");
  run(assembler("AFRAME 2 0\n.line 1\n" + call("f") + "RETURN"));
  EXPECT_EQ(output(), "\ndebug stacktrace:\n\tat f\ttest\t3\n\tat main\ttest\t1\n");
  define_global("answer", sym("yes"));
  run("DEBUG 0\nRETURN");
  // DEBUG 0 writes to the error stream and not to the output checked above.
  std::string err = narrow(errors.text());
  SCOPED_TRACE(err);
  // rfind with position 0 can match only at the beginning, so this tests for a prefix.
  EXPECT_EQ(err.rfind("Scope 0:\n", 0), 0u);
  // The same global must be listed twice, once at the start of a line and once behind a tab.
  EXPECT_NE(err.find("\nanswer = yes\n"), std::string::npos);
  EXPECT_NE(err.find("Scope 1:\n"), std::string::npos);
  EXPECT_NE(err.find("\tanswer = yes\n"), std::string::npos);
}

}  // namespace
}  // namespace qvtest
