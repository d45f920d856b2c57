// Fused instructions: the loaded bytecode reads back as compiled, damaged
// code is left alone, and a run entered in its middle or stopped by an
// uncommon operand behaves as its separate instructions.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/opcodes.h"
#include "engine/tuple.h"
#include "engine/value.h"
#include "engine/vector.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// A loop over fusible runs: `for (i = 0; i < 10; i++) s = (s + i) & 15`,
// then ++s, --s, s--, an item and a member read. A closure is made in its
// block, so the block keeps its frame and its operands stay as compiled.
const char* const fusible =
    "AFRAME 2 0\n"
    "NOTHING\nFRAME 2 undefined\nLIT %f\nCLOSE 0\n"
    "LIT 0\nESET 0 1\nLIT 0\nESET 0 2\n"
    "top: EREF 0 2\nPUSH\nLIT 10\nLT\nBRF @done\n"
    "EREF 0 1\nPUSH\nEREF 0 2\nADD\nPUSH\nLIT 15\nBAND\nESET 0 1\nBR @step\n"
    "step: EREF 0 2\nINC\nESET 0 2\nDEC\nBR @top\n"
    "done: EREF 0 1\nINC\nESET 0 1\nEREF 0 1\nDEC\nESET 0 1\n"
    "EREF 0 1\nDEC\nESET 0 1\nINC\n"
    "EREF 0 1\nUNFRAME\nRETURN";

std::vector<uint8_t> as_compiled(std::vector<uint8_t> bytes) {
  for (auto& b : bytes) b = original_opcode(b);
  return bytes;
}

TEST_F(InterpTest, LoadedCodeIsFusedAndReadsBackAsCompiled) {
  assembler a(fusible);
  a.function("f", "AFRAME 2 0\nNOTHING\nRETURN");
  std::vector<uint8_t> compiled = a.bytes();
  std::vector<uint8_t> loaded = loaded_bytes(a.build(*vm));
  ASSERT_EQ(loaded.size(), compiled.size());
  EXPECT_NE(loaded, compiled);
  // Operand bytes never change, so mapping every byte gives the compiled
  // code back when no operand is itself a fused opcode value (none is here).
  EXPECT_EQ(as_compiled(loaded), compiled);
  std::vector<uint8_t> again = loaded;
  fuse_bytecode(again.data(), int32_t(again.size()));
  EXPECT_EQ(again, loaded);
  EXPECT_EQ(run(a), int_value(12));
}

TEST(FusedOpcodes, EachStandsForAnInstructionOfTheSet) {
  for (int op = fused_first; op < fused_end; ++op) {
    EXPECT_EQ(info_of_opcode(uint8_t(op)).name, nullptr) << op;
    EXPECT_NE(info_of_opcode(original_opcode(uint8_t(op))).name, nullptr) << op;
  }
}

TEST_F(InterpTest, CodeThatDoesNotDecodeCleanlyIsNotFused) {
  const char* damaged[] = {
      // an unknown opcode after a fusible run
      "AFRAME 2 0\nLIT 1\nPUSH\nLIT 2\nADD\n.byte 200\nRETURN",
      // a jump into the operands of an instruction
      "AFRAME 2 0\nLIT 1\nPUSH\nLIT 2\nADD\nBR 8\nRETURN",
      // a jump past the end
      "AFRAME 2 0\nLIT 1\nPUSH\nLIT 2\nADD\nBR 900\nRETURN",
      // an instruction cut by the end of the code
      "AFRAME 2 0\nLIT 1\nPUSH\nLIT 2\nADD\nRETURN\n.byte 25\n.byte 5",
  };
  for (const char* text : damaged) {
    std::vector<uint8_t> bytes = assembler(text).bytes();
    std::vector<uint8_t> copy = bytes;
    fuse_bytecode(copy.data(), int32_t(copy.size()));
    EXPECT_EQ(copy, bytes) << text;
  }
}

// A SWITCH table is operands, whatever its bytes look like: its case
// literals are slots 6 and 7, the values of PUSH and NOT. Fusing steps over
// the table as the interpreter does, and each case reaches a fused run.
TEST_F(InterpTest, ASwitchTableDecodesAsTheInterpreterRunsIt) {
  auto code = [](int selector) {
    return "LIT " + std::to_string(selector) + "\nSWITCH 2 10 @ten 20 @twenty @other\n"
           "ten: PUSH\nLIT 2\nADD\nRETURN\n"
           "twenty: PUSH\nLIT 3\nMUL\nRETURN\n"
           "other: LIT -1\nRETURN";
  };
  std::vector<uint8_t> bytes = assembler(code(10)).bytes();
  ASSERT_EQ(bytes[6], op_PUSH);
  std::vector<uint8_t> fused = bytes;
  ASSERT_TRUE(fuse_bytecode(fused.data(), int32_t(fused.size())));
  EXPECT_NE(fused, bytes);
  // The LIT and the SWITCH with its table (16 bytes) stay as they are.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 16, fused.begin()));
  EXPECT_EQ(run(code(10)), int_value(12));
  EXPECT_EQ(run(code(20)), int_value(60));
  EXPECT_EQ(run(code(30)), int_value(-1));
}

TEST_F(InterpTest, AFusedOpcodeValueInCompiledCodeIsABadOpcode) {
  std::string message;
  EXPECT_EQ(raised("LIT 1\n.byte " + std::to_string(int(fop_PK_ADD)) + "\nRETURN", &message), 10);
  char expected[32];
  std::snprintf(expected, sizeof expected, "Bad opcode - %02x", int(fop_PK_ADD));
  EXPECT_EQ(message, expected);
}

TEST_F(InterpTest, AJumpIntoAFusedRunRunsTheRestOfIt) {
  // The run EREF; PUSH; LIT; ADD is entered at its PUSH with 40 in acc.
  EXPECT_EQ(run("FRAME 1 undefined\nLIT 1\nESET 0 1\nLIT 40\nBR @mid\n"
                "EREF 0 1\nmid: PUSH\nLIT 2\nADD\nUNFRAME\nRETURN"),
            int_value(42));
  // The step v++ entered at its ESET stores acc and answers acc - 1.
  EXPECT_EQ(run("FRAME 1 undefined\nLIT 1\nESET 0 1\nLIT 9\nBR @mid\n"
                "EREF 0 1\nINC\nmid: ESET 0 1\nDEC\nPUSH\nEREF 0 1\nMUL\nUNFRAME\nRETURN"),
            int_value(8 * 9));
}

TEST_F(InterpTest, FusedRunsWithUncommonOperandsRunTheirInstructions) {
  struct c {
    const char* body;
    value expected;
  } cases[] = {
      {"FRAME 1 undefined\nLIT 3\nESET 0 1\nEREF 0 1\nPUSH\nLIT 2\nADD\nUNFRAME\nRETURN", int_value(5)},
      {"FRAME 1 undefined\nLIT 1.5\nESET 0 1\nEREF 0 1\nINC\nESET 0 1\nDEC\nPUSH\nEREF 0 1\nADD\nUNFRAME\nRETURN",
       float_value(4.0)},
      {"FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 1\nPUSH\nLIT 1.0\nEQ\nUNFRAME\nRETURN", true_value},
      {"FRAME 1 undefined\nNOTHING\nESET 0 1\nBR @n\nn: EREF 0 1\nUNFRAME\nRETURN", undefined_value},
  };
  for (auto& k : cases) EXPECT_EQ(run(k.body), k.expected) << k.body;
  std::string message;
  EXPECT_EQ(raised("FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 5\nPUSH\nLIT 2\nADD\nUNFRAME\nRETURN", &message),
            10);
  EXPECT_EQ(message, "Bad opcode - 21");
}

// Fused instructions read only the environment levels the interpreter
// caches: a run that reads or stores a variable further out stays unfused
// and runs by its separate instructions, with the same result.
TEST_F(InterpTest, RunsReachingPastTheCachedLevelsStayUnfused) {
  struct c {
    const char* name;
    const char* head;  // the run's first instruction, as written
    uint8_t level;     // of the variable the run reads or stores
    bool fused;
    value result = int_value(42);
  } cases[] = {
      {"read_at_the_last_cached_level", "EREF 3 1\nPUSH\nLIT 2\nADD", 3, true},
      {"read_one_level_further", "EREF 4 1\nPUSH\nLIT 2\nADD", 4, false},
      {"store_one_level_further", "LIT 40\nPUSH\nLIT 2\nADD\nESET 4 1\nEREF 4 1", 4, false},
      {"step_one_level_further", "LIT 41\nESET 4 1\nEREF 4 1\nINC\nESET 4 1", 4, false},
      // The store of a sum of two variables is the run's fifth instruction.
      {"stored_sum_at_the_last_cached_level", "EREF 0 1\nPUSH\nEREF 0 1\nADD\nESET 3 1\nEREF 3 1", 3, true,
       int_value(2)},
      {"stored_sum_one_level_further", "EREF 0 1\nPUSH\nEREF 0 1\nADD\nESET 4 1\nEREF 4 1", 4, false,
       int_value(2)},
      {"copy_one_level_further", "EREF 0 1\nESET 4 1\nEREF 4 1", 4, false, int_value(1)},
      // So is the store of a member read.
      {"stored_member_at_the_last_cached_level", "EREF 0 1\nPUSH\nLIT #k\nGETP\nESET 3 1\nEREF 3 1", 3, true,
       int_value(5)},
      {"stored_member_one_level_further", "EREF 0 1\nPUSH\nLIT #k\nGETP\nESET 4 1\nEREF 4 1", 4, false,
       int_value(5)},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A closure made in the innermost block keeps every block's own frame;
    // the blocks inside the first one start at 1.
    std::string outer = "AFRAME 2 0\nFRAME 1 undefined\nLIT 40\nESET 0 1\n";
    for (int i = 0; i < k.level; ++i) outer += "FRAME 1 undefined\nLIT 1\nESET 0 1\n";
    // (an object with a member k = 5 in the innermost variable for those)
    if (std::string(k.head).find("#k") != std::string::npos)
      outer += "UNDEFINED\nPUSH\nLIT #P\nNEWCLASS 1\nNEWOBJECT 0\nESET 0 1\nEREF 0 1\nPUSH\nLIT #k\nPUSH\nLIT 5\nSETP\n";
    outer += "LIT %g\nCLOSE 0\n";
    std::string text = outer + k.head + "\n";
    for (int i = 0; i <= k.level; ++i) text += "UNFRAME\n";
    text += "RETURN";
    const char* closure = "AFRAME 2 0\nNOTHING\nRETURN";
    assembler a(text);
    a.function("g", closure);
    std::vector<uint8_t> compiled = a.bytes();
    std::vector<uint8_t> loaded = loaded_bytes(a.build(*vm));
    // The run's head is the first instruction after the frames.
    size_t head = assembler(outer).function("g", closure).bytes().size();
    ASSERT_LT(head, compiled.size());
    EXPECT_EQ(loaded[head] != compiled[head], k.fused);
    EXPECT_EQ(run(a), k.result);
  }
}

// Code that reads or writes a variable of an enclosing environment is
// marked so, which a call's entry uses to cache the captured environment at
// once; code that touches only its own variables is not.
TEST_F(InterpTest, CodeReadingEnclosingEnvironmentsIsMarked) {
  struct c {
    const char* name;
    const char* body;
    bool outer;
  } cases[] = {
      {"own_variables_only", "AFRAME 3 0\nEREF 0 3\nPUSH\nLIT 1\nADD\nRETURN", false},
      {"reads_one_level_out", "AFRAME 2 0\nEREF 1 1\nRETURN", true},
      {"writes_two_levels_out", "AFRAME 2 0\nLIT 1\nESET 2 1\nRETURN", true},
      // (A block with no closure made in it would keep its variables in
      // the call's frame.)
      {"block_frame_reads_the_call",
       "AFRAME 2 0\nFRAME 1 undefined\nLIT %f\nCLOSE 0\nEREF 1 1\nUNFRAME\nRETURN", true},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    assembler a(k.body);
    a.function("f", "AFRAME 2 0\nNOTHING\nRETURN");
    value b = tuple_get(a.build(*vm), code_bytecode);
    int32_t marks = bytecode_marks(bytes_data(b));
    EXPECT_TRUE(marks & bytecode_fused_mark);
    EXPECT_EQ((marks & bytecode_outer_mark) != 0, k.outer);
  }
}

// The member-key run of an object literal: PUSH; PUSH; LIT k; PUSH leaves
// acc twice and then k on the stack, fused or not, also when entered in its
// middle; a literal index outside the code fails as the separate LIT does.
TEST_F(InterpTest, TheMemberKeyRunPushesTheObjectTwiceAndTheKey) {
  // 7 + 1, then 5 + 8, then 5 - 13: each stack cell is used once, in order.
  const char* run_body = "LIT 5\nPUSH\nPUSH\nLIT 7\nPUSH\nLIT 1\nADD\nADD\nSUB\nRETURN";
  assembler fused(std::string("AFRAME 2 0\n") + run_body);
  std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), uint8_t(fop_PUSH_KEY)), loaded.end());
  EXPECT_EQ(run(fused), int_value(-8));
  assembler unfused(std::string("AFRAME 2 0\n") + run_body + "\n.byte 200");
  EXPECT_EQ(run(unfused), int_value(-8));
  // Entered at its second PUSH, with 6 in acc and 5 below it.
  EXPECT_EQ(run("LIT 5\nPUSH\nLIT 6\nBR @mid\nPUSH\nmid: PUSH\nLIT 7\nPUSH\nLIT 1\nADD\nADD\nSUB\nRETURN"),
            int_value(5 - (6 + 8)));
  // LIT 65535 names no literal of the code.
  std::string bad_lit = "LIT 5\n.byte " + std::to_string(int(op_PUSH)) + "\n.byte " + std::to_string(int(op_PUSH)) +
                        "\n.byte " + std::to_string(int(op_LIT)) + "\n.byte 255\n.byte 255\n.byte " +
                        std::to_string(int(op_PUSH)) + "\nRETURN";
  std::string fused_message, unfused_message;
  int fused_code = raised(bad_lit, &fused_message);
  int unfused_code = raised(bad_lit + "\n.byte 200", &unfused_message);
  EXPECT_EQ(fused_code, 10);
  EXPECT_EQ(fused_code, unfused_code);
  EXPECT_EQ(fused_message, unfused_message);
}

// Calls and returns between fused code and code that could not be fused
// (here: a stray byte after its last instruction) switch the opcode table
// with the running code.
TEST_F(InterpTest, CallsBetweenFusedAndUnfusedCodeRunEachByItsOwnOpcodes) {
  const char* add_two = "AFRAME 3 0\nEREF 0 3\nPUSH\nLIT 2\nADD\nRETURN";
  const char* call_add_two = "LIT %add_two\nCLOSE 0\nPUSH\nPUSHSCOPE\nLIT 1\nPUSH\nCALL 3\nPUSH\nLIT 10\nMUL\nRETURN";
  // an unfused caller of a fused function, and the other way round
  assembler unfused_caller(std::string("AFRAME 2 0\n") + call_add_two + "\n.byte 200");
  unfused_caller.function("add_two", add_two);
  EXPECT_EQ(run(unfused_caller), int_value(30));
  assembler fused_caller(std::string("AFRAME 2 0\n") + call_add_two);
  fused_caller.function("add_two", std::string(add_two) + "\n.byte 200");
  EXPECT_EQ(run(fused_caller), int_value(30));
  // a fused opcode value reached in unfused code called from fused code
  assembler bad_callee(std::string("AFRAME 2 0\n") + call_add_two);
  bad_callee.function("add_two", "AFRAME 3 0\nEREF 0 3\n.byte " + std::to_string(int(fop_PK_ADD)) +
                                     "\nLIT 2\nADD\nRETURN\n.byte 200");
  std::string message;
  EXPECT_EQ(raised(bad_callee, &message), 10);
  char expected[32];
  std::snprintf(expected, sizeof expected, "Bad opcode - %02x", int(fop_PK_ADD));
  EXPECT_EQ(message, expected);
}

// A comparison with null or undefined, of acc or of a variable, answers as
// the separate instructions do (code with a stray byte after it is not
// fused) for values of every kind, alone and with the branch after it: a
// taken branch leaves the comparison's Boolean, an untaken one goes on.
TEST_F(InterpTest, ComparisonsWithNullOrUndefinedAnswerAsTheirInstructions) {
  struct operand {
    const char* load;  // leaves the value in acc
    int empty;         // its equality with null: 1, 0, or -1 for the general rules
  } operands[] = {
      {"LIT null", 1},       {"LIT undefined", 1},       {"LIT nothing", 0}, {"LIT #name", 0},
      {"LIT 0\nNEWVECTOR", 0}, {"LIT \"\"", -1},          {"LIT \"null\"", -1}, {"LIT \"undefined\"", -1},
      {"LIT 0", -1},          {"LIT 1", -1},              {"LIT 0.0", -1},    {"LIT true", -1},
      {"LIT false", -1},
  };
  const char* tails[] = {"", "BRT @out\nLIT 10\n", "BRF @out\nLIT 10\n"};
  for (const operand& v : operands) {
    for (const char* empty : {"NULL", "UNDEFINED"}) {
      for (const char* relation : {"EQ", "NE"}) {
        for (const char* tail : tails) {
          for (bool variable : {false, true}) {
            std::string test = std::string(empty) + "\n" + relation + "\n" + tail + "out: ";
            std::string body = variable ? "FRAME 1 undefined\n" + std::string(v.load) +
                                              "\nESET 0 1\nEREF 0 1\nPUSH\n" + test + "UNFRAME\nRETURN"
                                        : std::string(v.load) + "\nPUSH\n" + test + "RETURN";
            SCOPED_TRACE(body);
            assembler fused("AFRAME 2 0\n" + body);
            std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
            uint8_t head = variable ? fop_VEMPTY_TEST : fop_EMPTY_TEST;
            EXPECT_NE(std::find(loaded.begin(), loaded.end(), head), loaded.end());
            value expected = run(assembler("AFRAME 2 0\n" + body + "\n.byte 200"));
            EXPECT_EQ(run(fused), expected);
            if (v.empty >= 0 && !*tail && !(variable && v.load == std::string("LIT nothing"))) {
              EXPECT_EQ(expected, bool_value((v.empty == 1) == (relation == std::string("EQ"))));
            }
          }
        }
      }
    }
  }
}

// The step of a counting loop fused with its test leaves acc as it found
// it, so it is taken only where both ways on from the test load acc first:
// a way on that reads the test's truth value (RETURN, the BRF of `&&`) keeps
// the step and the test apart. Fused or not, the loop sums its counter into
// variable 2, or answers the truth it reads.
TEST_F(InterpTest, LoopStepsFusedWithTheirTestsOnlyWhereNoOneReadsTheTruth) {
  struct c {
    const char* name;
    const char* step;  // on variable 1, which starts at 0
    const char* test;  // of variable 1, ending in a BRT @body or a BRF @exit
    const char* exit;  // after the test, for BRT (BRF jumps here), before its UNFRAME
    const char* body;  // before the sum, for BRT; BRF runs it after the test
    uint8_t head;      // the step's fused opcode
    const char* expected;
  } cases[] = {
      {"lt_literal", "EREF 0 1\nINC\nESET 0 1\nDEC", "LIT 5\nLT\nBRT @body", "EREF 0 2\n", "", fop_STEP_LT_LIT,
       "10"},
      {"lt_literal_exit_through_a_jump", "EREF 0 1\nINC\nESET 0 1\nDEC", "LIT 5\nLT\nBRT @body",
       "BR @out\nLIT 99\nout: EREF 0 2\n", "", fop_STEP_LT_LIT, "10"},
      {"lt_literal_exit_reads_the_truth", "EREF 0 1\nINC\nESET 0 1\nDEC", "LIT 5\nLT\nBRT @body", "", "",
       fop_VPOSTINC, "false"},
      {"lt_literal_exit_jumps_to_a_read", "EREF 0 1\nINC\nESET 0 1\nDEC", "LIT 5\nLT\nBRT @body", "BR @out\nLIT 99\nout: ",
       "", fop_VPOSTINC, "false"},
      {"lt_literal_body_reads_the_truth", "EREF 0 1\nINC\nESET 0 1\nDEC", "LIT 5\nLT\nBRT @body", "EREF 0 2\n",
       "BRF @odd\n", fop_VPOSTINC, "10"},
      // A block that makes a closure keeps its FRAME, which leaves acc alone.
      {"lt_literal_body_opens_a_block", "EREF 0 1\nINC\nESET 0 1\nDEC", "LIT 5\nLT\nBRT @body", "EREF 0 2\n",
       "FRAME 1 undefined\nLIT %g\nCLOSE 0\nESET 0 1\nUNFRAME\n", fop_STEP_LT_LIT, "10"},
      {"lt_literal_body_reads_the_truth_in_a_block", "EREF 0 1\nINC\nESET 0 1\nDEC", "LIT 5\nLT\nBRT @body",
       "EREF 0 2\n", "FRAME 1 undefined\nBRF @odd\nLIT %g\nCLOSE 0\nESET 0 1\nUNFRAME\n", fop_VPOSTINC, "10"},
      {"le_variable", "EREF 0 1\nINC\nESET 0 1\nDEC", "EREF 0 3\nLE\nBRF @exit", "EREF 0 2\n", "", fop_STEP_TEST,
       "10"},
      {"le_variable_exit_reads_the_truth", "EREF 0 1\nINC\nESET 0 1\nDEC", "EREF 0 3\nLE\nBRF @exit", "", "",
       fop_VPOSTINC, "false"},
      {"pre_step", "EREF 0 1\nINC\nESET 0 1", "LIT 4\nLE\nBRT @body", "EREF 0 2\n", "", fop_PRESTEP_TEST, "10"},
      {"pre_step_exit_reads_the_truth", "EREF 0 1\nINC\nESET 0 1", "LIT 4\nLE\nBRT @body", "", "", fop_VINC,
       "false"},
      {"member_limit", "EREF 0 1\nINC\nESET 0 1\nDEC", "EREF 0 4\nPUSH\nLIT #k\nGETP\nLT\nBRT @body", "EREF 0 2\n",
       "", fop_STEP_MEMBER_TEST, "10"},
      {"member_limit_exit_reads_the_truth", "EREF 0 1\nINC\nESET 0 1\nDEC",
       "EREF 0 4\nPUSH\nLIT #k\nGETP\nLT\nBRT @body", "", "", fop_VPOSTINC, "false"},
  };
  // Variable 3 holds 4, variable 4 an object whose member k is 5.
  const std::string start =
      "FRAME 4 undefined\nLIT 0\nESET 0 1\nLIT 0\nESET 0 2\nLIT 4\nESET 0 3\n"
      "UNDEFINED\nPUSH\nLIT #P\nNEWCLASS 1\nNEWOBJECT 0\nESET 0 4\nEREF 0 4\nPUSH\nLIT #k\nPUSH\nLIT 5\nSETP\n";
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    bool on_true = std::string(k.test).find("BRT") != std::string::npos;
    std::string body = std::string(k.body) + "EREF 0 2\nPUSH\nEREF 0 1\nADD\nESET 0 2\nBR @step\n";
    std::string exit = std::string(k.exit) + "UNFRAME\nRETURN\n";
    std::string text = start + "BR @test\nstep: " + k.step + "\nBR @test\ntest: EREF 0 1\nPUSH\n" + k.test + "\n" +
                       (on_true ? exit + "body: " + body : body + "exit: " + exit) +
                       "odd: LIT 99\nUNFRAME\nRETURN";
    const char* closure = "AFRAME 2 0\nNOTHING\nRETURN";
    assembler fused("AFRAME 2 0\n" + text);
    fused.function("g", closure);
    std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), k.head), loaded.end());
    for (uint8_t step : {fop_STEP_LT_LIT, fop_STEP_TEST, fop_PRESTEP_TEST, fop_STEP_MEMBER_TEST})
      if (step != k.head) EXPECT_EQ(std::find(loaded.begin(), loaded.end(), step), loaded.end()) << int(step);
    assembler plain("AFRAME 2 0\n" + text + "\n.byte 200");
    plain.function("g", closure);
    std::string unfused = outcome(plain);
    EXPECT_EQ(unfused, k.expected);
    EXPECT_EQ(outcome(fused), unfused);
  }
  // A ring of jumps on a way on ends the look for a load.
  assembler ring("AFRAME 2 0\nFRAME 1 undefined\nLIT 0\nESET 0 1\nBR @test\n"
                 "step: EREF 0 1\nINC\nESET 0 1\nDEC\nBR @test\n"
                 "test: EREF 0 1\nPUSH\nLIT 5\nLT\nBRT @step\na: BR @b\nb: BR @a");
  std::vector<uint8_t> code = ring.bytes();
  EXPECT_TRUE(fuse_bytecode(code.data(), int32_t(code.size())));
  EXPECT_NE(std::find(code.begin(), code.end(), uint8_t(fop_VPOSTINC)), code.end());
}

// A method call's receiver and name, from acc or from a variable: the
// stack holds the receiver, the name and the receiver again (read back by
// subtractions, which see their order), acc the name, fused or not; with
// a literal index outside the code the run fails as its LIT does.
TEST_F(InterpTest, AMethodReceiverRunPushesReceiverNameAndReceiver) {
  const char* pops = "SUB\nSUB\nSUB\n";
  struct c {
    const char* name;
    std::string body;
  } cases[] = {
      {"from_acc", std::string("LIT 10\nPUSH\nLIT 4\nPUSH\nOVER\n") + pops + "RETURN"},
      {"from_a_variable",
       std::string("FRAME 1 undefined\nLIT 10\nESET 0 1\nLIT 0\nEREF 0 1\nPUSH\nLIT 4\nPUSH\nOVER\n") + pops +
           "UNFRAME\nRETURN"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    assembler fused("AFRAME 2 0\n" + k.body);
    std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
    EXPECT_TRUE(std::find(loaded.begin(), loaded.end(), uint8_t(fop_PUSH_METHOD)) != loaded.end() ||
                std::find(loaded.begin(), loaded.end(), uint8_t(fop_VPUSH_METHOD)) != loaded.end());
    // 10 - 4, then 4 - 6, then 10 - -2.
    EXPECT_EQ(run(fused), int_value(12));
    EXPECT_EQ(run(assembler("AFRAME 2 0\n" + k.body + "\n.byte 200")), int_value(12));
  }
  std::string bad_lit = "LIT 5\nPUSH\n.byte " + std::to_string(int(op_LIT)) + "\n.byte 255\n.byte 255\nPUSH\nOVER\nRETURN";
  std::string fused_message, unfused_message;
  EXPECT_EQ(raised(bad_lit, &fused_message), 10);
  EXPECT_EQ(raised(bad_lit + "\n.byte 200", &unfused_message), 10);
  EXPECT_EQ(fused_message, unfused_message);
}

// Runs with variable 1 set by `variable`, then `run`, in a block: the
// loaded code holds `head`, and answers as the same code unfused (a stray
// byte after it keeps it so) does, which is `expected` (nullptr: an error).
class FusedRuns : public InterpTest {
 protected:
  void expect_fused_as_instructions(const char* variable, const std::string& run_text, uint8_t head,
                                    const char* expected) {
    std::string body = std::string("AFRAME 2 0\nFRAME 2 undefined\n") + variable + "\nESET 0 1\n" + run_text +
                       "\nUNFRAME\nRETURN";
    expect_fused_as_plain(assembler(body), assembler(body + "\n.byte 200"), head, expected);
  }
};

// A member read of an object in a variable by a literal key, pushed as an
// operand or stored into a variable (with the BR that may follow): fused
// (code with a stray byte after it is not), each answers or fails as its
// instructions do, also for receivers and keys the quick read leaves to the
// full rules.
TEST_F(FusedRuns, MemberReadsPushedOrStoredAnswerAsTheirInstructions) {
  // An object whose member k is 5 in variable 2 (and 0 in acc).
  const std::string object = "UNDEFINED\nPUSH\nLIT #P\nNEWCLASS 1\nNEWOBJECT 0\nESET 0 2\n"
                             "EREF 0 2\nPUSH\nLIT #k\nPUSH\nLIT 5\nSETP\nLIT 0\n";
  // 100 - (r - o.k * v), r the read of `key` from `receiver` pushed first:
  // the cell below shows that the run pushes once.
  auto pushed = [&](const char* receiver, const char* key) {
    return object + "LIT 100\nPUSH\nEREF " + receiver + "\nPUSH\nLIT " + key + "\nGETP\nPUSH\n" +
           "EREF 0 2\nPUSH\nLIT #k\nGETP\nPUSH\nEREF 0 1\nMUL\nSUB\nSUB";
  };
  auto stored = [&](const char* receiver, const char* key) {
    return object + "EREF " + receiver + "\nPUSH\nLIT " + key + "\nGETP\nESET 0 1\nBR @after\nLIT 0\nESET 0 1\n" +
           "after: EREF 0 1";
  };
  struct c {
    const char* name;
    const char* variable;  // variable 1's value
    std::string run;
    uint8_t head;
    const char* expected;
  } cases[] = {
      {"pushed_member", "LIT 2", pushed("0 2", "#k"), fop_VGETP_PUSH, "105"},
      {"pushed_float_times_member", "LIT 0.5", pushed("0 2", "#k"), fop_VGETP_PUSH, "97.500000"},
      {"pushed_missing_member", "LIT 2", pushed("0 2", "#gone"), fop_VGETP_PUSH, nullptr},
      {"pushed_member_of_an_integer", "LIT 2", pushed("0 1", "#k"), fop_VGETP_PUSH, nullptr},
      {"pushed_member_by_a_number", "LIT 2", pushed("0 2", "1"), fop_VGETP_PUSH, nullptr},
      {"stored_member", "LIT 2", stored("0 2", "#k"), fop_VGETP_ESET, "5"},
      {"stored_missing_member", "LIT 2", stored("0 2", "#gone"), fop_VGETP_ESET, "undefined"},
      {"stored_member_of_an_integer", "LIT 2", stored("0 1", "#k"), fop_VGETP_ESET, "undefined"},
      {"stored_over_its_receiver", "LIT 2", object + "EREF 0 2\nPUSH\nLIT #k\nGETP\nESET 0 2\nEREF 0 2",
       fop_VGETP_ESET, "5"},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    expect_fused_as_instructions(k.variable, k.run, k.head, k.expected);
  }
  // A key's literal index outside the code fails as the separate LIT does.
  for (const char* after : {"PUSH\nEREF 0 2\nPUSH\nLIT #k\nGETP\nSUB", "ESET 0 1\nEREF 0 1"}) {
    std::string bad_lit = "FRAME 2 undefined\n" + object + "EREF 0 2\nPUSH\n.byte " + std::to_string(int(op_LIT)) +
                          "\n.byte 255\n.byte 255\nGETP\n" + after + "\nUNFRAME\nRETURN";
    std::string fused_message, unfused_message;
    EXPECT_EQ(raised(bad_lit, &fused_message), 10);
    EXPECT_EQ(raised(bad_lit + "\n.byte 200", &unfused_message), 10);
    EXPECT_EQ(fused_message, unfused_message);
  }
}

// A PUSH after which no plain LIT or EREF runs (the next instruction is
// none, or heads a run of its own) pushes without looking ahead: fused, it
// answers or fails as its instructions do; a PUSH before a plain literal
// load keeps its look. (Inside a member update's run, which is read past
// it: tests/scripts/member_update_operands.qv.)
TEST_F(FusedRuns, PushesThatLoadNothingAnswerAsTheirInstructions) {
  struct c {
    const char* name;
    std::string run;  // variable 1 holds 3
    const char* expected;
  } cases[] = {
      {"before_a_run", "LIT 1\nPUSH\nEREF 0 1\nPUSH\nEREF 0 1\nMUL\nADD", "10"},
      {"before_a_push", "LIT 4\nPUSH\nPUSH\nLIT 1\nSUB\nMUL", "12"},
      {"after_a_variable", "EREF 0 1\nPUSH\nEREF 0 1\nPUSH\nEREF 0 1\nMUL\nADD", "12"},
      {"at_a_stack_overflow", "again: LIT 1\nPUSH\nEREF 0 1\nPUSH\nEREF 0 1\nMUL\nADD\nPUSH\nBR @again", nullptr},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    expect_fused_as_instructions("LIT 3", k.run, fop_PUSH_BARE, k.expected);
  }
  // After a literal, and after a variable (its run's PUSH looks ahead too).
  for (const char* first : {"LIT 1", "LIT 1\nESET 0 1\nEREF 0 1"}) {
    SCOPED_TRACE(first);
    assembler literal(std::string("AFRAME 2 0\n") + first + "\nPUSH\nLIT 2\nPUSH\nLIT 3\nMUL\nADD\nRETURN");
    std::vector<uint8_t> loaded = loaded_bytes(literal.build(*vm));
    EXPECT_EQ(std::find(loaded.begin(), loaded.end(), uint8_t(fop_PUSH_BARE)), loaded.end());
    EXPECT_EQ(std::find(loaded.begin(), loaded.end(), uint8_t(fop_VPUSH)) != loaded.end(), first[5] != 0);
    EXPECT_EQ(run(literal), int_value(7));
  }
}

// An item write of a literal, a variable, true or false loaded after the
// index's PUSH (a[i] = v): fused (code with a stray byte after it is not),
// it answers or fails as its instructions do for indexes inside, at the end,
// past it, negative and not Integers, receivers that are no Array and a BR
// after it. The answer, below, written and the array's items joined, shows the value left in acc,
// the cell below kept and the array after the write.
TEST_F(FusedRuns, ItemWritesOfLoadedValuesAnswerAsTheirInstructions) {
  // The array [7, 9] in variable 2 (or `receiver`), its item at variable
  // 1 set to `load` with 40 below; `after` runs between the write and the
  // answer.
  auto write = [](const char* load, const char* after = "", const char* receiver = nullptr) {
    std::string make = receiver ? std::string(receiver) : "LIT 7\nPUSH\nLIT 9\nPUSH\nLIT 2\nNEWVECTOR";
    return "LIT 40\nPUSH\n" + make + "\nESET 0 2\nEREF 0 2\nPUSH\nEREF 0 1\nPUSH\n" + load + "\nVSET\n" + after +
           "PUSH\nEREF 0 2\nPUSH\nLIT 3\nNEWVECTOR";
  };
  struct c {
    const char* name;
    const char* variable;  // variable 1, the index
    std::string run;
    const char* expected;
  } cases[] = {
      {"true_inside", "LIT 1", write("T"), "40,true,7,true"},
      {"false_inside", "LIT 0", write("F"), "40,false,false,9"},
      {"literal_inside", "LIT 1", write("LIT 5"), "40,5,7,5"},
      {"string_literal", "LIT 0", write("LIT \"s\""), "40,s,s,9"},
      {"variable_inside", "LIT 1", write("EREF 0 1"), "40,1,7,1"},
      {"array_into_itself", "LIT 0", write("EREF 0 2", "LIT 9\n"), "40,9,<recursive reference!>,9"},
      {"at_the_end", "LIT 2", write("T"), "40,true,7,9,true"},
      {"past_the_end", "LIT 3", write("LIT 5"), "40,5,7,9,undefined,5"},
      {"negative", "LIT -1", write("F"), nullptr},
      {"huge", "LIT 2147483647", write("EREF 0 1"), nullptr},
      {"float_index", "LIT 1.0", write("T"), nullptr},
      {"string_index", "LIT \"1\"", write("LIT 5"), nullptr},
      {"object_receiver", "LIT \"k\"",
       write("F", "", "UNDEFINED\nPUSH\nLIT #P\nNEWCLASS 1\nNEWOBJECT 0"), "40,false,[object Object]"},
      {"string_receiver", "LIT 0", write("T", "", "LIT \"ab\""), nullptr},
      {"br_after", "LIT 0", write("EREF 0 1", "BR @after\nLIT 0\nafter: "), "40,0,0,9"},
      {"at_a_stack_overflow",
       "LIT 0", "LIT 7\nPUSH\nLIT 1\nNEWVECTOR\nESET 0 2\nagain: EREF 0 2\nPUSH\nEREF 0 1\nPUSH\nT\nVSET\nPUSH\nBR @again",
       nullptr},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    expect_fused_as_instructions(k.variable, k.run, fop_PUSH_VSET, k.expected);
  }
  // A full stack raises at the run's PUSH, before the write: turn n sets
  // written[n], and the turn that overflows (a turn counts itself after
  // pushing the array) sets none.
  define_global("turn", int_value(0));
  define_global("written", make_array(*vm, 40000));
  std::string message;
  EXPECT_EQ(raised("again: GREF #written\nPUSH\nGREF #turn\nINC\nGSET #turn\nPUSH\nT\nVSET\nPUSH\nBR @again",
                   &message),
            2)
      << message;
  ASSERT_TRUE(is_int(global("turn")));
  int32_t turns = int_of(global("turn")), set = 0;
  for (int32_t i = 0; i < 40000; ++i) set += array_get(*vm, global("written"), i) == true_value;
  EXPECT_GT(turns, 100);
  EXPECT_EQ(set, turns - 1);
  // A jump to the load or to the VSET runs the rest of the run.
  for (const char* at : {"LIT 1\nPUSH\nBR @load\n", "LIT 1\nPUSH\nT\nBR @store\n"}) {
    SCOPED_TRACE(at);
    std::string body = "FRAME 2 undefined\nLIT 7\nPUSH\nLIT 9\nPUSH\nLIT 2\nNEWVECTOR\nESET 0 2\nEREF 0 2\nPUSH\n" +
                       std::string(at) + "EREF 0 2\nPUSH\nLIT 0\nPUSH\nload: T\nstore: VSET\nEREF 0 2\nUNFRAME\nRETURN";
    assembler jumped("AFRAME 2 0\n" + body);
    std::vector<uint8_t> loaded = loaded_bytes(jumped.build(*vm));
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), uint8_t(fop_PUSH_VSET)), loaded.end());
    EXPECT_EQ(outcome(jumped), "7,true");
  }
  // null and undefined are left to the PUSH; a literal index outside the
  // code fails as the separate LIT does.
  for (const char* load : {"NULL", "UNDEFINED"}) {
    assembler other(std::string("AFRAME 2 0\n") + "FRAME 2 undefined\nLIT 7\nPUSH\nLIT 1\nNEWVECTOR\nESET 0 2\n" +
                    "EREF 0 2\nPUSH\nLIT 0\nPUSH\n" + load + "\nVSET\nEREF 0 2\nUNFRAME\nRETURN");
    std::vector<uint8_t> loaded = loaded_bytes(other.build(*vm));
    EXPECT_EQ(std::find(loaded.begin(), loaded.end(), uint8_t(fop_PUSH_VSET)), loaded.end()) << load;
    EXPECT_EQ(outcome(other), std::string(load[0] == 'N' ? "null" : "undefined"));
  }
  std::string bad_lit = "FRAME 2 undefined\nLIT 7\nPUSH\nLIT 1\nNEWVECTOR\nESET 0 2\nEREF 0 2\nPUSH\nLIT 0\nPUSH\n.byte " +
                        std::to_string(int(op_LIT)) + "\n.byte 255\n.byte 255\nVSET\nUNFRAME\nRETURN";
  std::string fused_message, unfused_message;
  EXPECT_EQ(raised(bad_lit, &fused_message), 10);
  EXPECT_EQ(raised(bad_lit + "\n.byte 200", &unfused_message), 10);
  EXPECT_EQ(fused_message, unfused_message);
}

// A literal on the left of + - * with a variable, and a variable's item
// added to the cell below: fused (code with a stray byte after it is not),
// each answers or fails as its instructions do, and the item sum takes its
// cell off the stack (the SUB after it reads the next).
TEST_F(FusedRuns, LiteralLeftRunsAndItemSumsAnswerAsTheirInstructions) {
  // The array [7, 9] in variable 2, its item at variable 1 added to 40.
  const std::string item_sum = "LIT 100\nPUSH\nLIT 40\nPUSH\nLIT 7\nPUSH\nLIT 9\nPUSH\nLIT 2\nNEWVECTOR\n"
                               "ESET 0 2\nEREF 0 2\nPUSH\nEREF 0 1\nVREF\nADD\nSUB";
  struct c {
    const char* name;
    const char* variable;  // the variable's value
    std::string run;
    uint8_t head;
    const char* expected;
  } cases[] = {
      {"literal_plus", "LIT 2", "LIT 40\nPUSH\nEREF 0 1\nADD", fop_KV_ADD, "42"},
      {"literal_minus", "LIT 2", "LIT 40\nPUSH\nEREF 0 1\nSUB", fop_KV_SUB, "38"},
      {"literal_times_a_float", "LIT 0.5", "LIT 3\nPUSH\nEREF 0 1\nMUL", fop_KV_MUL, "1.500000"},
      {"float_literal_minus_a_float", "LIT 0.25", "LIT 2.5\nPUSH\nEREF 0 1\nSUB", fop_KV_SUB, "2.250000"},
      {"wrapping_product", "LIT 65536", "LIT 65536\nPUSH\nEREF 0 1\nMUL", fop_KV_MUL, "0"},
      {"string_literal_joins", "LIT 2", "LIT \"a\"\nPUSH\nEREF 0 1\nADD", fop_KV_ADD, "\"a2\""},
      {"literal_plus_a_string", "LIT \"b\"", "LIT 1\nPUSH\nEREF 0 1\nADD", fop_KV_ADD, "\"1b\""},
      {"literal_minus_null", "LIT null", "LIT 1\nPUSH\nEREF 0 1\nSUB", fop_KV_SUB, nullptr},
      {"item_sum", "LIT 1", item_sum, fop_VV_VREF_ADD, "51"},
      {"float_item_sum", "LIT 0",
       "LIT 7\nPUSH\nLIT 1\nNEWVECTOR\nESET 0 2\nLIT 0.5\nPUSH\nEREF 0 2\nPUSH\nEREF 0 1\nVREF\nADD",
       fop_VV_VREF_ADD, "7.500000"},
      {"item_outside_the_array", "LIT 2", item_sum, fop_VV_VREF_ADD, nullptr},
      {"item_at_a_float_index", "LIT 1.0", item_sum, fop_VV_VREF_ADD, nullptr},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    expect_fused_as_instructions(k.variable, k.run, k.head, k.expected);
  }
  // A literal index outside the code fails as the separate LIT does.
  std::string bad_lit = "FRAME 1 undefined\nLIT 1\nESET 0 1\n.byte " + std::to_string(int(op_LIT)) +
                        "\n.byte 255\n.byte 255\nPUSH\nEREF 0 1\nADD\nUNFRAME\nRETURN";
  std::string fused_message, unfused_message;
  EXPECT_EQ(raised(bad_lit, &fused_message), 10);
  EXPECT_EQ(raised(bad_lit + "\n.byte 200", &unfused_message), 10);
  EXPECT_EQ(fused_message, unfused_message);
}

// The callee of a call read from a variable (a closure passed in), with
// the scope cells PUSHSCOPE adds: fused, the call answers or fails as the
// separate instructions do (code with a stray byte after it is not fused),
// whatever the variable holds; the callee sees the same `this` and
// `!next`, and a variable the cache does not count fails as its EREF does.
TEST_F(InterpTest, AVariableCalleeRunPushesTheCalleeAndItsScope) {
  const char* call = "PUSH\nPUSHSCOPE\nLIT 1\nPUSH\nCALL 3\n";
  struct c {
    const char* name;
    const char* callee;  // leaves the variable's value in acc
    const char* read;    // the read of the callee
    const char* expected;  // printed, "" for any value, null for an error
  } cases[] = {
      {"closure", "LIT %add_two\nCLOSE 0", "EREF 0 1", "3"},
      {"closure_of_this", "LIT %this_of\nCLOSE 0", "EREF 0 1", ""},
      {"closure_of_next", "LIT %next_of\nCLOSE 0", "EREF 0 1", ""},
      {"no_callable", "LIT 5", "EREF 0 1", nullptr},
      {"undefined", "UNDEFINED", "EREF 0 1", nullptr},
      {"outside_the_frame", "LIT %add_two\nCLOSE 0", "EREF 0 9", nullptr},
      {"outside_the_outer_frame", "LIT %add_two\nCLOSE 0", "EREF 1 9", nullptr},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(k.name);
    std::string body = std::string("AFRAME 2 0\nFRAME 1 undefined\n") + k.callee + "\nESET 0 1\n" + k.read +
                       "\n" + call + "UNFRAME\nRETURN";
    auto with_functions = [](std::string text) {
      assembler a(text);
      a.function("add_two", "AFRAME 3 0\nEREF 0 3\nPUSH\nLIT 2\nADD\nRETURN");
      a.function("this_of", "AFRAME 3 0\nEREF 0 1\nRETURN");
      a.function("next_of", "AFRAME 3 0\nEREF 0 2\nRETURN");
      return a;
    };
    assembler fused = with_functions(body);
    std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), uint8_t(fop_VCALLEE)), loaded.end());
    std::string expected = outcome(with_functions(body + "\n.byte 200"));
    EXPECT_EQ(outcome(fused), expected);
    if (!k.expected) {
      EXPECT_EQ(expected.rfind("error ", 0), 0u) << expected;
    } else if (*k.expected) {
      EXPECT_EQ(expected, k.expected);
    } else {
      EXPECT_NE(expected.rfind("error ", 0), 0u) << expected;
    }
  }
}

TEST_F(InterpTest, ComparisonsWithAGlobalAnswerAsTheirInstructions) {
  struct c {
    const char* global;  // defines g, or nothing for a missing global
    const char* left;    // leaves the left operand in acc
    int equal;           // 1, 0, or -1 for an error
  } cases[] = {
      {"LIT 3", "LIT 3", 1},
      {"LIT 3", "LIT 4", 0},
      {"LIT 3", "LIT 3.0", 1},
      {"LIT 0.5", "LIT 0.5", 1},
      {"LIT \"ab\"", "LIT \"ab\"", 1},
      {"LIT \"ab\"", "LIT \"abc\"", 0},
      {"LIT \"1\"", "LIT 1", 1},
      {"NULL", "UNDEFINED", 1},
      {"NULL", "LIT 0", 1},
      {"NULL", "LIT 1", 0},
      {"LIT #name", "LIT #name", 1},
      {"LIT 0\nNEWVECTOR", "GREF #g", 1},
      {"LIT 7\nPUSH\nLIT 1\nNEWVECTOR", "LIT 7\nPUSH\nLIT 1\nNEWVECTOR", 1},
      {"LIT 7\nPUSH\nLIT 1\nNEWVECTOR", "LIT 8\nPUSH\nLIT 1\nNEWVECTOR", 0},
      {nullptr, "LIT 1", -1},
  };
  const char* tails[] = {"", "BRT @out\nLIT 10\n", "BRF @out\nLIT 10\n"};
  for (const c& k : cases) {
    for (const char* relation : {"EQ", "NE"}) {
      for (const char* tail : tails) {
        std::string define = k.global ? std::string(k.global) + "\nGSETNS #g\n" : "";
        std::string body = "AFRAME 2 0\nGDEL #g\n" + define + k.left + "\nPUSH\nGREF #g\n" + relation + "\n" +
                           tail + "out: RETURN";
        SCOPED_TRACE(body);
        assembler fused(body);
        std::vector<uint8_t> loaded = loaded_bytes(fused.build(*vm));
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), fop_PUSH_GREF_EQ), loaded.end());
        std::string expected = outcome(assembler(body + "\n.byte 200"));
        // Twice: the first run fills the cache of global reads, the second
        // answers from it.
        EXPECT_EQ(outcome(fused), expected);
        EXPECT_EQ(outcome(fused), expected);
        if (k.equal < 0) {
          EXPECT_EQ(expected.rfind("error ", 0), 0u) << expected;
        } else if (!*tail) {
          EXPECT_EQ(expected, printed(bool_value((k.equal == 1) == (relation == std::string("EQ")))));
        }
      }
    }
  }
}

// The fused runs read their literals without testing the index: a run whose
// literal lies past the code's literals (code made through the engine's own
// interfaces; the check of compiled files refuses such code) must be left to
// its instructions, whose LIT then fails as it does alone. `?K` stands for
// LIT 99 in code with a handful of literals.
TEST_F(InterpTest, RunsWithALiteralPastTheCodeAreNotFused) {
  const char* const far = ".byte 25\n.byte 99\n.byte 0";
  const char* const runs[] = {
      "LIT 1\nPUSH\n?K\nADD\nRETURN",                                             // PK_
      "FRAME 1 undefined\nLIT 1\nPUSH\n?K\nADD\nESET 0 1\nEREF 0 1\nUNFRAME\nRETURN",  // PKS_
      "FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 1\nPUSH\n?K\nLT\nUNFRAME\nRETURN",   // VK_
      "FRAME 1 undefined\nLIT 1\nESET 0 1\n?K\nPUSH\nEREF 0 1\nMUL\nUNFRAME\nRETURN",  // KV_
      "LIT 1\nPUSH\n?K\nPUSH\nOVER\nRETURN",                                      // PUSH_METHOD
      "FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 1\nPUSH\n?K\nPUSH\nOVER\nUNFRAME\nRETURN",
      "FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 1\nPUSH\n?K\nGETP\nPUSH\nUNFRAME\nRETURN",
      "FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 1\nPUSH\n?K\nGETP\nESET 0 1\nUNFRAME\nRETURN",
      "FRAME 1 undefined\nLIT 1\nESET 0 1\nEREF 0 1\nPUSH\n?K\nDUP2\nGETP\nUNFRAME\nRETURN",
      "LIT 1\nPUSH\nPUSH\n?K\nPUSH\nRETURN",                                      // PUSH_KEY
      // loop steps entered first, so that they run the test they jump to
      // (whose truth their exits do not read: the step takes the test in)
      "FRAME 1 undefined\nLIT 0\nESET 0 1\nBR @step\ntop: EREF 0 1\nPUSH\n?K\nLT\nBRT @step\n"
      "NULL\nUNFRAME\nRETURN\nstep: EREF 0 1\nINC\nESET 0 1\nDEC\nBR @top",
      "FRAME 1 undefined\nLIT 0\nESET 0 1\nBR @step\ntop: EREF 0 1\nPUSH\n?K\nGE\nBRF @step\n"
      "NULL\nUNFRAME\nRETURN\nstep: EREF 0 1\nINC\nESET 0 1\nBR @top",
      "FRAME 1 undefined\nLIT 0\nESET 0 1\nBR @step\ntop: EREF 0 1\nPUSH\nEREF 0 1\nPUSH\n?K\nGETP\nLT\n"
      "BRT @step\nNULL\nUNFRAME\nRETURN\nstep: EREF 0 1\nINC\nESET 0 1\nDEC\nBR @top",
  };
  // The bytes that loading replaced: the fused heads.
  auto fused_heads = [&](const std::string& body) {
    assembler a("AFRAME 2 0\n" + body);
    std::vector<uint8_t> compiled = a.bytes(), loaded = loaded_bytes(a.build(*vm));
    int n = 0;
    for (size_t i = 0; i < compiled.size(); ++i) n += compiled[i] != loaded[i];
    return n;
  };
  char expected[32];
  std::snprintf(expected, sizeof expected, "Bad opcode - %02x", int(op_LIT));
  for (const std::string run : runs) {
    std::string body = run, near = run;
    body.replace(body.find("?K"), 2, far);
    near.replace(near.find("?K"), 2, "LIT 5");
    EXPECT_LT(fused_heads(body), fused_heads(near)) << body;
    // A loop step (the code's last run, EREF; INC; ESET; [DEC;] BR) reads
    // the literal of the test it jumps to, and stays as compiled.
    if (body.find("step:") != std::string::npos) {
      assembler a("AFRAME 2 0\n" + body);
      std::vector<uint8_t> compiled = a.bytes(), loaded = loaded_bytes(a.build(*vm));
      size_t step = compiled.size() - (body.find("DEC\nBR @top") != std::string::npos ? 11 : 10);
      ASSERT_EQ(compiled[step], op_EREF) << body;
      EXPECT_EQ(loaded[step], op_EREF) << body;
    }
    std::string message;
    EXPECT_EQ(raised(body, &message), 10) << body;
    EXPECT_EQ(message, expected) << body;
  }
}

// Bytes fused for code with more literals, given to code with fewer, are
// not run with the runs fused for the first: that code gets its own copy,
// fused for its literals, and the same bytes keep running the first code.
TEST_F(InterpTest, BytesFusedForMoreLiteralsAreCopiedForFewer) {
  assembler a("AFRAME 2 0\nLIT 1\nPUSH\nLIT 2\nADD\nRETURN");
  pinned first(vm.get(), a.build(*vm));
  pinned bytes(vm.get(), tuple_get(first.get(), code_bytecode));
  ASSERT_TRUE(bytecode_is_fused(bytes_data(bytes.get())));
  // Only literal 5 (the 1) is inside the second code; the 2 is past it.
  pinned second(vm.get(), make_compiled_code(*vm, code_first_literal + 1, bytes.get(), undefined_value,
                                             undefined_value, u""));
  tuple_set(second.get(), code_first_literal, int_value(1));
  value copy = tuple_get(second.get(), code_bytecode);
  EXPECT_NE(copy, bytes.get());
  EXPECT_EQ(bytecode_as_compiled(copy), a.bytes());
  EXPECT_EQ(bytecode_as_compiled(bytes.get()), a.bytes());
  auto call = [&](value code) {
    value fn = make_function(*vm, code, undefined_value, vm->global_scope_rec.ns, vm->current_namespace());
    return vm->call_with_argv(null_value, fn, 0, nullptr);
  };
  EXPECT_THROW(call(second.get()), error_event);
  EXPECT_EQ(message_of(vm->registers[0]).substr(0, 11), "Bad opcode ");
  EXPECT_EQ(call(first.get()), int_value(3));
  // Code with as many literals shares the bytes as they are.
  pinned third(vm.get(), make_compiled_code(*vm, tuple_count(first.get()), bytes.get(), undefined_value,
                                            undefined_value, u""));
  EXPECT_EQ(tuple_get(third.get(), code_bytecode), bytes.get());
}

}  // namespace
}  // namespace qvtest
