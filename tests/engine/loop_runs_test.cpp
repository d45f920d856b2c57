// The fused runs of loop bodies over variables and Array items: each,
// entered from its head or in its middle, answers and fails as its
// separate instructions do (the same code with a stray byte after it is not
// fused and runs them one by one).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/opcodes.h"
#include "engine/tuple.h"
#include "engine/value.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

class LoopRuns : public InterpTest {
 protected:
  static std::vector<uint8_t> loaded_bytes(value code) {
    value b = tuple_get(code, code_bytecode);
    return {bytes_data(b), bytes_data(b) + bytes_length(b)};
  }

  // Runs `run` in a block whose variable 1 holds `variable` and variable 2
  // the Array [10, 20, 30, 40] (kept in the call's frame), and again inside
  // a block that makes a closure, where `outer` reads those variables one
  // level out: both fused, where `head` is found, and not fused, with the
  // same outcome, which is `expected` (or an error when that is null).
  void expect_as_instructions(const char* variable, const std::string& run_text, uint8_t head,
                              const char* expected) {
    const std::string array = "LIT 10\nPUSH\nLIT 20\nPUSH\nLIT 30\nPUSH\nLIT 40\nPUSH\nLIT 4\nNEWVECTOR\nESET 0 2\n";
    const std::string own = std::string("AFRAME 2 0\nFRAME 2 undefined\n") + variable + "\nESET 0 1\n" + array +
                            run_text + "\nUNFRAME\nRETURN";
    std::string outer_run = run_text;
    for (size_t at = 0; (at = outer_run.find(" 0 ", at)) != std::string::npos;) outer_run.replace(at, 3, " 1 ");
    const std::string outer = std::string("AFRAME 2 0\nFRAME 2 undefined\n") + variable + "\nESET 0 1\n" + array +
                              "FRAME 1 undefined\nLIT %g\nCLOSE 0\n" + outer_run + "\nUNFRAME\nUNFRAME\nRETURN";
    for (const std::string& body : {own, outer}) {
      SCOPED_TRACE(body == own ? "own variables" : "variables one level out");
      assembler fused(body);
      fused.function("g", "AFRAME 2 0\nNOTHING\nRETURN");
      std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
      EXPECT_NE(std::find(loaded.begin(), loaded.end(), head), loaded.end());
      assembler plain(body + "\n.byte 200");
      plain.function("g", "AFRAME 2 0\nNOTHING\nRETURN");
      std::string unfused = outcome(plain);
      EXPECT_EQ(outcome(fused), unfused);
      if (expected) {
        EXPECT_EQ(unfused, expected);
      } else {
        EXPECT_EQ(unfused.rfind("error ", 0), 0u) << unfused;
      }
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

}  // namespace
}  // namespace qvtest
