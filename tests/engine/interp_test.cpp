// The dispatch loop, arithmetic, comparison and branches.
#include <cmath>
#include <climits>

#include "engine/value.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// One row of the arithmetic table. The left operand is the one pushed and the right one is the
// current value when the opcode runs, so DIV with 7 and 2 computes 7 / 2.
struct binary_case {
  const char* op;
  value left, right, expected;
};

class ArithmeticTest : public InterpTest {
 protected:
  // Assembles a function that applies op to the two operands and answers its result. check_stack
  // makes room before the pushes, and drop(2) takes both cells off again so that run starts at the
  // former stack depth.
  value binary(const char* op, value l, value r) {
    vm->check_stack(2);
    vm->push(l);
    vm->push(r);
    // The operands travel as literals of a tiny function.
    assembler a("AFRAME 2 0\nLIT " + text(l) + "\nPUSH\nLIT " + text(r) + "\n" + op + "\nRETURN");
    vm->drop(2);
    return run(a);
  }
  // Spells a number as an assembler literal. Seventeen significant digits are enough for a double
  // to read back exactly.
  static std::string text(value v) {
    if (is_int(v)) return std::to_string(int_of(v));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", float_of(v));
    std::string s = buf;
    // A whole float such as 2.0 prints as "2" and would be assembled as an integer, turning 7 /
    // 2.0 = 3.5 into 3. The search also accepts an exponent, and the n of inf and nan, so those
    // get no suffix.
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
  }
};

// Results keep the low 32 bits: 65536 * 65536 is 2^32 and leaves 0. Shift counts are taken modulo
// 32, so 1 shifted by 33 is 2, and USHR of -1 by 28 leaves the top four bits, 15. INT_MIN / -1 has
// no 32-bit quotient and must answer INT_MIN, although the plain C++ division is undefined. One
// float operand makes the whole operation a float one.
TEST_F(ArithmeticTest, IntegerOperationsWrapAroundIn32Bits) {
  const binary_case cases[] = {
      {"ADD", int_value(INT_MAX), int_value(1), int_value(INT_MIN)},
      {"SUB", int_value(INT_MIN), int_value(1), int_value(INT_MAX)},
      {"MUL", int_value(65536), int_value(65536), int_value(0)},
      {"DIV", int_value(7), int_value(2), int_value(3)},
      {"DIV", int_value(-7), int_value(2), int_value(-3)},
      {"REM", int_value(-7), int_value(2), int_value(-1)},
      {"DIV", int_value(INT_MIN), int_value(-1), int_value(INT_MIN)},
      {"REM", int_value(INT_MIN), int_value(-1), int_value(0)},
      {"SHL", int_value(1), int_value(33), int_value(2)},
      {"USHL", int_value(-1), int_value(31), int_value(INT_MIN)},
      {"USHR", int_value(-1), int_value(28), int_value(15)},
      {"SHR", int_value(-16), int_value(2), int_value(-4)},
      {"BAND", int_value(12), int_value(10), int_value(8)},
      {"BOR", int_value(12), int_value(10), int_value(14)},
      {"XOR", int_value(12), int_value(10), int_value(6)},
      {"ADD", int_value(7), float_value(0.5), float_value(7.5)},
      {"DIV", int_value(7), float_value(2.0), float_value(3.5)},
      {"MUL", float_value(1.5), float_value(2.0), float_value(3.0)},
      {"SUB", float_value(1.0), int_value(3), float_value(-2.0)},
  };
  for (const auto& c : cases) {
    value r = binary(c.op, c.left, c.right);
    // Raw bits must match, so numeric equality alone does not pass a row.
    EXPECT_EQ(r.bits, c.expected.bits) << c.op << " " << text(c.left) << " " << text(c.right);
  }
}

// A float division by 0.0 raises the error too instead of answering infinity, and REM refuses
// floats even when their value is whole.
TEST_F(ArithmeticTest, ErrorsOfBinaryOperations) {
  std::string message;
  EXPECT_EQ(raised("LIT 1\nPUSH\nLIT 0\nDIV\nRETURN", &message), error_division_by_zero);
  EXPECT_EQ(message, "Division by zero");
  EXPECT_EQ(raised("LIT 1\nPUSH\nLIT 0\nREM\nRETURN"), error_division_by_zero);
  EXPECT_EQ(raised("LIT 1.0\nPUSH\nLIT 0.0\nDIV\nRETURN"), error_division_by_zero);
  EXPECT_EQ(raised("LIT 7\nPUSH\nLIT 2.0\nREM\nRETURN", &message), error_wrong_type);
  // The left operand is named when the right one is a float.
  EXPECT_EQ(message, "Wrong type - " + printed(int_value(7)) + ":Integer");
  // The message names the operand that is not a number, whichever side it is on: true on the right
  // here, null on the left below.
  EXPECT_EQ(raised("LIT 1\nPUSH\nT\nADD\nRETURN", &message), error_wrong_type);
  EXPECT_EQ(message, "Wrong type - true");
  EXPECT_EQ(raised("NULL\nPUSH\nLIT 1\nSUB\nRETURN", &message), error_wrong_type);
  EXPECT_EQ(message, "Wrong type - null");
  EXPECT_EQ(raised("LIT 1.5\nBNOT\nRETURN", &message), error_wrong_type);
  EXPECT_EQ(raised("LIT \"a\"\nNEG\nRETURN"), error_wrong_type);
}

// The ends of the range wrap as in the binary operations. Negating -2147483648 answers the same
// number because +2147483648 does not fit in 32 bits.
TEST_F(InterpTest, UnaryOperations) {
  EXPECT_EQ(run("LIT 5\nNEG\nRETURN"), int_value(-5));
  EXPECT_EQ(run("LIT 2147483647\nINC\nRETURN"), int_value(INT_MIN));
  EXPECT_EQ(run("LIT -2147483648\nDEC\nRETURN"), int_value(INT_MAX));
  EXPECT_EQ(run("LIT -2147483648\nNEG\nRETURN"), int_value(INT_MIN));
  EXPECT_EQ(run("LIT 0\nBNOT\nRETURN"), int_value(-1));
  EXPECT_EQ(run("LIT 1.5\nINC\nRETURN"), float_value(2.5));
  EXPECT_EQ(run("LIT 1.5\nNEG\nRETURN"), float_value(-1.5));
}

// One string operand on either side turns ADD into concatenation, and the operand order is kept.
// The expected digits come from the VM's own printer.
TEST_F(InterpTest, StringConcatenationConvertsTheOtherOperand) {
  std::string one = printed(int_value(1));
  value r = run("LIT 1\nPUSH\nLIT \"ab\"\nADD\nRETURN");
  ASSERT_TRUE(is_string(r));
  EXPECT_EQ(narrow(text_of(r)), one + "ab");
  EXPECT_EQ(narrow(text_of(run("LIT \"ab\"\nPUSH\nLIT 1\nADD\nRETURN"))), "ab" + one);
  EXPECT_EQ(narrow(text_of(run("LIT \"ab\"\nPUSH\nLIT \"cd\"\nADD\nRETURN"))), "abcd");
  EXPECT_EQ(narrow(text_of(run("LIT \"x=\"\nPUSH\nLIT #sym\nADD\nRETURN"))), "x=sym");
  EXPECT_EQ(narrow(text_of(run("LIT \"\"\nPUSH\nLIT \"\"\nADD\nRETURN"))), "");
}

// EQ compares across number types, so 1 equals 1.0 and null equals undefined, while EQ_STRONG also
// needs the types to agree.
TEST_F(InterpTest, Comparisons) {
  struct cmp {
    const char* body;
    bool expected;
  } cases[] = {
      {"LIT 1\nPUSH\nLIT 2\nLT", true},       {"LIT 2\nPUSH\nLIT 2\nLE", true},
      {"LIT 3\nPUSH\nLIT 2\nLE", false},      {"LIT 2\nPUSH\nLIT 2\nGE", true},
      {"LIT 1\nPUSH\nLIT 2\nGT", false},      {"LIT 1.5\nPUSH\nLIT 2\nLT", true},
      {"LIT \"a\"\nPUSH\nLIT \"b\"\nLT", true}, {"LIT 1\nPUSH\nLIT 1.0\nEQ", true},
      {"LIT 1\nPUSH\nLIT 1.0\nEQ_STRONG", false}, {"LIT \"a\"\nPUSH\nLIT \"a\"\nEQ_STRONG", true},
      {"LIT \"a\"\nPUSH\nLIT \"a\"\nNE_STRONG", false}, {"LIT 1\nPUSH\nLIT 2\nNE", true},
      {"NULL\nPUSH\nUNDEFINED\nEQ", true},    {"LIT -1\nPUSH\nLIT 1\nLT", true},
  };
  for (auto& c : cases)
    EXPECT_EQ(run(std::string(c.body) + "\nRETURN"), bool_value(c.expected)) << c.body;
}

TEST_F(InterpTest, BranchesAndTruth) {
  // A loop summing 1..10.
  const char* loop =
      "FRAME 2 undefined\n"
      "LIT 0\nESET 0 1\nLIT 1\nESET 0 2\n"
      "top: EREF 0 2\nPUSH\nLIT 10\nGT\nBRT @done\n"
      "EREF 0 1\nPUSH\nEREF 0 2\nADD\nESET 0 1\n"
      "EREF 0 2\nINC\nESET 0 2\nBR @top\n"
      "done: EREF 0 1\nUNFRAME\nRETURN";
  // Slot 1 holds the sum and slot 2 the counter. The loop leaves when the counter reaches 11, with
  // 55 in slot 1, which is read before UNFRAME takes the frame away.
  EXPECT_EQ(run(loop), int_value(55));
  EXPECT_EQ(run("LIT 0\nBRF @no\nLIT 1\nRETURN\nno: LIT 2\nRETURN"), int_value(2));
  EXPECT_EQ(run("LIT \"\"\nNOT\nRETURN"), true_value);
  // Truth is not decided by truncating to an integer: 0.5 counts as true, while 0, the empty
  // string and null count as false.
  EXPECT_EQ(run("LIT 0.5\nNOT\nRETURN"), false_value);
  EXPECT_EQ(run("NULL\nNOT\nRETURN"), true_value);
  // Both branches treat nothing like undefined: BRDEF falls through and BRUNDEF jumps.
  EXPECT_EQ(run("NOTHING\nBRDEF @d\nLIT 1\nRETURN\nd: LIT 2\nRETURN"), int_value(1));
  EXPECT_EQ(run("NOTHING\nBRUNDEF @d\nLIT 1\nRETURN\nd: LIT 2\nRETURN"), int_value(2));
}

TEST_F(InterpTest, BadOpcodesRaiseError10) {
  std::string message;
  // The .byte line plants a raw byte where the loop expects an opcode; decimal 74 is the 4a of the
  // message.
  EXPECT_EQ(raised("LIT 1\n.byte 74\nRETURN", &message), error_bad_opcode);
  EXPECT_EQ(message, "Bad opcode - 4a");
  // The message pads the byte to two hex digits, so 0 reads "00" and 47 reads "2f".
  for (int op : {0, 47, 61, 79, 114, 255}) {
    EXPECT_EQ(raised("LIT 1\n.byte " + std::to_string(op) + "\nRETURN", &message), error_bad_opcode);
    char expected[32];
    std::snprintf(expected, sizeof expected, "Bad opcode - %02x", op);
    EXPECT_EQ(message, expected);
  }
  // A function header reached by a jump.
  EXPECT_EQ(raised("BR 0\nRETURN", &message), error_bad_opcode);
  // 31 is the opcode byte of the AFRAME that raised puts before the body. It is accepted on entry
  // by a call but not as an instruction to run.
  EXPECT_EQ(message, "Bad opcode - 31");
}

}  // namespace
}  // namespace qvtest
