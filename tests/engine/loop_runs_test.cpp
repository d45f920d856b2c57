// The fused runs of loop bodies over variables and Array items: each,
// entered from its head or in its middle, answers and fails as its
// separate instructions do (the same code with a stray byte after it is not
// fused and runs them one by one).
#include <string>
#include <vector>

#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/opcodes.h"
#include "engine/value.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

class LoopRuns : public InterpTest {
 protected:
  // Runs `run` in a block whose variable 1 holds `variable`, variable 2
  // the Array [10, 20, 30, 40] and variable 3 holds 0 (kept in the call's
  // frame), and again inside a block that makes a closure, where `run`
  // reads and writes those variables one level out: both fused, where
  // `head` is found, and not fused, with the same outcome, which is
  // `expected` (or an error when that is null).
  void expect_as_instructions(const char* variable, const std::string& run_text, uint8_t head,
                              const char* expected) {
    const std::string start = std::string("AFRAME 2 0\nFRAME 3 undefined\n") + variable +
                              "\nESET 0 1\nLIT 10\nPUSH\nLIT 20\nPUSH\nLIT 30\nPUSH\nLIT 40\nPUSH\nLIT 4\n"
                              "NEWVECTOR\nESET 0 2\nLIT 0\nESET 0 3\n";
    const std::string own = start + run_text + "\nUNFRAME\nRETURN";
    std::string outer_run = run_text;
    for (size_t at = 0; (at = outer_run.find(" 0 ", at)) != std::string::npos;) outer_run.replace(at, 3, " 1 ");
    const std::string outer = start + "FRAME 1 undefined\nLIT %g\nCLOSE 0\n" + outer_run + "\nUNFRAME\nUNFRAME\nRETURN";
    for (const std::string& body : {own, outer}) {
      SCOPED_TRACE(body == own ? "own variables" : "variables one level out");
      assembler fused(body);
      fused.function("g", "AFRAME 2 0\nNOTHING\nRETURN");
      assembler plain(body + "\n.byte 200");
      plain.function("g", "AFRAME 2 0\nNOTHING\nRETURN");
      expect_fused_as_plain(fused, plain, head, expected);
    }
  }
};

// A variable pushed before an instruction that loads nothing itself (the
// head of another run, a PUSH, a BR): the variable is pushed and left in
// acc, also when the stack ends right there or a jump enters at the PUSH.
TEST_F(LoopRuns, VariablesPushedBeforeRunsAnswerAsTheirInstructions) {
  struct c {
    const char* name;
    std::string run;  // variable 1 holds 3
    const char* expected;
  } cases[] = {
      {"before_a_run_of_variables", "EREF 0 1\nPUSH\nEREF 0 1\nPUSH\nEREF 0 1\nMUL\nADD", "12"},
      {"before_a_run_with_a_literal", "EREF 0 1\nPUSH\nEREF 0 1\nPUSH\nLIT 1\nSUB\nMUL", "6"},
      {"before_a_push_of_itself", "EREF 0 1\nPUSH\nPUSH\nLIT 1\nSUB\nMUL", "6"},
      {"before_an_item_read", "EREF 0 2\nPUSH\nEREF 0 1\nPUSH\nLIT 1\nSUB\nVREF", "30"},
      {"before_an_item_write", "EREF 0 2\nPUSH\nEREF 0 1\nPUSH\nLIT 7\nVSET\nEREF 0 2\nPUSH\nLIT 3\nVREF", "7"},
      {"before_a_branch", "LIT 1\nPUSH\nEREF 0 1\nPUSH\nBR @add\nadd: LIT 2\nADD\nADD", "6"},
      {"jumped_into_at_its_push", "LIT 5\nBR @in\nEREF 0 2\nin: PUSH\nEREF 0 1\nPUSH\nEREF 0 1\nMUL\nADD", "14"},
      {"at_a_stack_overflow", "again: EREF 0 1\nPUSH\nBR @again", nullptr},
      {"at_a_stack_overflow_every_other_cell", "again: EREF 0 1\nPUSH\nEREF 0 1\nPUSH\nLIT 1\nSUB\nPUSH\nBR @again",
       nullptr},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    expect_as_instructions("LIT 3", k.run, fop_VPUSH_BARE, k.expected);
  }
}

// The step of a counting loop with its test `v < k` (k a literal): laid
// out as a `for` loop (the test, the step right after it, then the body
// the test's BRT goes to), the step finds the test and the body without
// reading the jumps; laid out otherwise, it reads them. Each answers as the
// instructions do for counters and limits that are no Integers, a body that
// changes the counter, and a counter that starts at or past the limit.
TEST_F(LoopRuns, StepsOfForLoopsAnswerAsTheirInstructions) {
  // The sum of the counter's values in variable 3; `body` runs first in
  // each turn.
  auto for_loop = [](const char* limit, const char* body = "") {
    return std::string("BR @test\ntest: EREF 0 1\nPUSH\nLIT ") + limit + "\nLT\nBRT @body\nBR @done\n" +
           "step: EREF 0 1\nINC\nESET 0 1\nDEC\nBR @test\n" + "body: " + body +
           "EREF 0 3\nPUSH\nEREF 0 1\nADD\nESET 0 3\nBR @step\ndone: EREF 0 3";
  };
  const std::string sum = "EREF 0 3\nPUSH\nEREF 0 1\nADD\nESET 0 3\nBR @step\n";
  struct c {
    const char* name;
    const char* counter;  // variable 1's first value
    std::string run;
    uint8_t head;
    const char* expected;
  } cases[] = {
      {"counts_to_its_limit", "LIT 0", for_loop("5"), fop_STEP_LT_LIT_AHEAD, "10"},
      {"from_below_zero", "LIT -3", for_loop("5"), fop_STEP_LT_LIT_AHEAD, "4"},
      {"from_one_below_its_limit", "LIT 4", for_loop("5"), fop_STEP_LT_LIT_AHEAD, "4"},
      {"from_its_limit", "LIT 5", for_loop("5"), fop_STEP_LT_LIT_AHEAD, "0"},
      {"to_a_float_limit", "LIT 0", for_loop("2.5"), fop_STEP_LT_LIT_AHEAD, "3"},
      {"with_a_float_counter", "LIT 0.5", for_loop("3"), fop_STEP_LT_LIT_AHEAD, "4.500000"},
      {"with_a_string_limit", "LIT 0", for_loop("\"3\""), fop_STEP_LT_LIT_AHEAD, "3"},
      {"with_a_body_that_steps_too", "LIT 0", for_loop("9", "EREF 0 1\nPUSH\nLIT 2\nADD\nESET 0 1\n"),
       fop_STEP_LT_LIT_AHEAD, "15"},
      // The test after the body; the body before the test.
      {"test_after_the_body", "LIT 0",
       "BR @test\nstep: EREF 0 1\nINC\nESET 0 1\nDEC\nBR @test\nbody: " + sum +
           "test: EREF 0 1\nPUSH\nLIT 5\nLT\nBRT @body\nBR @done\ndone: EREF 0 3",
       fop_STEP_LT_LIT, "10"},
      {"body_before_the_test", "LIT 0",
       "BR @test\nbody: " + sum + "test: EREF 0 1\nPUSH\nLIT 5\nLT\nBRT @body\nBR @done\n" +
           "step: EREF 0 1\nINC\nESET 0 1\nDEC\nBR @test\ndone: EREF 0 3",
       fop_STEP_LT_LIT, "10"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    expect_as_instructions(k.counter, k.run, k.head, k.expected);
  }
}

}  // namespace
}  // namespace qvtest
