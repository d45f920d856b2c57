// Opcodes on variables, objects, classes, properties, arrays, strings and
// the result registers.
#include "engine/interp_services.h"
#include "engine/vector.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

std::string text(VM&, value v) { return narrow(text_of(v)); }

// Globals live in the VM, so x survives from one run to the next and the order of these steps
// matters.
TEST_F(InterpTest, GlobalVariables) {
  EXPECT_EQ(run("LIT 5\nGSETNEW #x\nLIT 6\nGSET #x\nGREF #x\nRETURN"), int_value(6));
  std::string message;
  // GSETNEW replaces an existing x without complaint, whereas GSETNS refuses a name its namespace
  // already has.
  EXPECT_EQ(run("LIT 2\nGSETNEW #x\nGREF #x\nRETURN"), int_value(2));
  EXPECT_EQ(raised("LIT 1\nGSETNS #x\nRETURN", &message), error_already_defined);
  EXPECT_EQ(message, "const, var or method x already defined");
  EXPECT_EQ(raised("GREF #nowhere\nRETURN", &message), error_variable_not_found);
  EXPECT_EQ(message, "Variable not found - nowhere");
  // GSET assigns only to variables that exist; it does not create the missing one.
  EXPECT_EQ(raised("LIT 1\nGSET #nowhere\nRETURN", &message), error_variable_not_found);
  EXPECT_EQ(run("GDEL #x\nRETURN"), true_value);
  EXPECT_EQ(raised("GREF #x\nRETURN"), error_variable_not_found);
  EXPECT_EQ(raised("LIT 1\nGSETC 3\nRETURN"), error_internal);
  // nothing is stored as undefined
  EXPECT_EQ(run("NOTHING\nGSETNEW #n\nGREF #n\nRETURN"), undefined_value);
}

// The operands of EREF and ESET are a frame depth and a slot. Slots 1 and 2 are taken by the call
// itself and parameters start at 3, so slot 3 is past the end in a function without parameters.
// Depth 1 fails because function_of captures no environment.
TEST_F(InterpTest, EnvironmentOperandsOutsideTheChainAreRefused) {
  EXPECT_EQ(raised("EREF 1 1\nRETURN"), error_bad_opcode);
  EXPECT_EQ(raised("EREF 0 3\nRETURN"), error_bad_opcode);
  EXPECT_EQ(raised("LIT 1\nESET 0 0\nRETURN"), error_bad_opcode);
  EXPECT_EQ(run("EREF 0 1\nRETURN"), vm->global_scope().ns);
}

TEST_F(InterpTest, StackShuffles) {
  // ROTATE 3 turns x, y, z (z on top) into z, x, y.
  value r = run("LIT 1\nPUSH\nLIT 2\nPUSH\nLIT 3\nPUSH\nROTATE 3\nLIT 3\nNEWVECTOR\nRETURN");
  // NEWVECTOR takes its length from the current value and fills the array from the deepest cell
  // up, so the array shows the stack order directly.
  ASSERT_EQ(array_size(*vm, r), 3);
  EXPECT_EQ(array_get(*vm, r, 0), int_value(3));
  EXPECT_EQ(array_get(*vm, r, 1), int_value(1));
  EXPECT_EQ(array_get(*vm, r, 2), int_value(2));
  // The three copying opcodes add four cells above the single pushed 1. LIT 5 then replaces the
  // current value, so the array holds just what reached the stack.
  r = run("LIT 1\nPUSH\nLIT 2\nDUP2\nOVER\nDUP\nLIT 5\nNEWVECTOR\nRETURN");
  ASSERT_EQ(array_size(*vm, r), 5);
  const int expected[] = {1, 2, 1, 2, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array_get(*vm, r, i), int_value(expected[i])) << i;
  // ROTATE 1 changes nothing, and DROP pops the top cell into the current value, replacing the 2
  // with 1.
  EXPECT_EQ(run("LIT 1\nPUSH\nLIT 2\nROTATE 1\nDROP\nRETURN"), int_value(1));
  // Only one cell belongs to this function, so a rotation of five would reach below its part of
  // the stack.
  EXPECT_EQ(raised("LIT 1\nPUSH\nROTATE 5\nRETURN"), error_bad_opcode);
}

// A length of zero consumes no cells, which leaves the 9 for DROP to bring back.
TEST_F(InterpTest, NewVector) {
  value r = run("LIT 9\nPUSH\nLIT 0\nNEWVECTOR\nDROP\nRETURN");
  EXPECT_EQ(r, int_value(9));
  std::string message;
  EXPECT_EQ(raised("LIT #a\nNEWVECTOR\nRETURN", &message), error_wrong_type);
  EXPECT_EQ(message, "Wrong type - a");
  // Asking for more elements than there are cells is refused in the same way as an oversized
  // ROTATE.
  EXPECT_EQ(raised("LIT 3\nNEWVECTOR\nRETURN"), error_bad_opcode);
  // DUP leaves a second reference to the same one-element array. VSET uses up one of them, and
  // VREF reads the stored 5 through the other.
  r = run("LIT 0\nPUSH\nLIT 1\nNEWVECTOR\nPUSH\nDUP\nLIT 0\nPUSH\nLIT 5\nVSET\nLIT 0\nVREF\nRETURN");
  EXPECT_EQ(r, int_value(5));
}

// SWITCH lists a count, pairs of case value and label, then the default label. The match is not
// symmetric: the integer 1 does not match a case of 1.0, but the float 1.0 matches a case of 1.
TEST_F(InterpTest, SwitchMatchesBySwitchEquality) {
  const char* table = "SWITCH 3 1.0 @float \"s\" @text #sym @symbol @none\n"
                      "float: LIT 1\nRETURN\ntext: LIT 2\nRETURN\nsymbol: LIT 3\nRETURN\nnone: LIT 0\nRETURN";
  EXPECT_EQ(run(std::string("LIT 1\n") + table), int_value(0));
  EXPECT_EQ(run(std::string("LIT 1.0\n") + table), int_value(1));
  EXPECT_EQ(run(std::string("LIT \"s\"\n") + table), int_value(2));
  EXPECT_EQ(run(std::string("LIT #sym\n") + table), int_value(3));
  const char* ints = "SWITCH 1 1 @one @none\none: LIT 1\nRETURN\nnone: LIT 0\nRETURN";
  EXPECT_EQ(run(std::string("LIT 1.0\n") + ints), int_value(1));
  EXPECT_EQ(run(std::string("LIT 2\n") + ints), int_value(0));
}

// PUSH_RVAL moves the current value behind the next one, so LIT 1, PUSH_RVAL, LIT 2 leaves the
// results 2 and 1, in that order.
TEST_F(InterpTest, ResultRegisters) {
  // (2, 1) as results compared with the cells 2 (deepest) and 1 (top).
  const char* results = "LIT 1\nPUSH_RVAL\nLIT 2\n";
  EXPECT_EQ(run(std::string("LIT 2\nPUSH\nLIT 1\nPUSH\n") + results + "EQ_M 2\nRETURN"), true_value);
  // The comparison folds the results into a single answer, so the register count is back to one.
  EXPECT_EQ(vm->register_count, 1);
  EXPECT_EQ(run(std::string("LIT 1\nPUSH\nLIT 2\nPUSH\n") + results + "EQ_M 2\nRETURN"), false_value);
  EXPECT_EQ(run(std::string("LIT 2\nPUSH\nLIT 1\nPUSH\n") + results + "NE_M 2\nRETURN"), false_value);
  // EQ_M uses the loose equality of EQ, where 2.0 equals 2; EQ_STRONG_M below tells them apart.
  EXPECT_EQ(run(std::string("LIT 2.0\nPUSH\nLIT 1\nPUSH\n") + results + "EQ_M 2\nRETURN"), true_value);
  EXPECT_EQ(run(std::string("LIT 2.0\nPUSH\nLIT 1\nPUSH\n") + results + "EQ_STRONG_M 2\nRETURN"),
            false_value);
  // A count that differs drops the cells and answers "different".
  EXPECT_EQ(run(std::string("LIT 7\nPUSH\nLIT 2\nPUSH\nLIT 1\nPUSH\nLIT 0\nPUSH\n") + results +
                "NE_STRONG_M 3\nDROP\nRETURN"),
            int_value(7));
  // STACK_RVAL spills the results to the stack with the first one deepest, hence the array 2, 1.
  value r = run(std::string(results) + "STACK_RVAL\nLIT 2\nNEWVECTOR\nRETURN");
  EXPECT_EQ(array_get(*vm, r, 0), int_value(2));
  EXPECT_EQ(array_get(*vm, r, 1), int_value(1));
  // POP_RVAL discards the first result and moves the next one, 1, into its place.
  EXPECT_EQ(run(std::string(results) + "POP_RVAL\nRETURN"), int_value(1));
  EXPECT_EQ(run("LIT 1\nPUSH_RVAL\nPUSH_RVAL\nRESET_RVAL\nRETURN"), int_value(1));
  EXPECT_EQ(vm->register_count, 1);
  // Every PUSH_RVAL adds a result register, and 256 in a row must end in an error rather than
  // write past the registers.
  std::string overflow;
  for (int i = 0; i < 256; ++i) overflow += "PUSH_RVAL\n";
  EXPECT_EQ(raised("LIT 1\n" + overflow + "RETURN"), error_too_many_args);
}

// ASSERT takes the condition and its text from the stack and an optional "when" part as the
// current value. Nothing there selects the shorter message, and a symbol selects the other error
// code. The condition is tested for truth, so the integer 0 fails as false does.
TEST_F(InterpTest, Assert) {
  EXPECT_EQ(run("T\nPUSH\nLIT \"x\"\nPUSH\nNOTHING\nASSERT\nLIT 1\nRETURN"), int_value(1));
  std::string message;
  EXPECT_EQ(raised("F\nPUSH\nLIT #cond\nPUSH\nNOTHING\nASSERT\nRETURN", &message), error_assertion);
  EXPECT_EQ(message, "Assertion failed on cond");
  EXPECT_EQ(raised("LIT 0\nPUSH\nLIT #cond\nPUSH\nLIT #why\nASSERT\nRETURN", &message), error_assertion_when);
  EXPECT_EQ(message, "Assertion failed on cond when why");
}

// Ranges are half open: 1 to 3 of "hello" is "el". An undefined bound means that end of the
// string, and a null upper bound runs to the end of the array, leaving two of three elements.
TEST_F(InterpTest, RangesAndStringCuts) {
  EXPECT_EQ(text(*vm, run("LIT \"hello\"\nPUSH\nLIT 1\nPUSH\nLIT 3\nGETRANGE\nRETURN")), "el");
  EXPECT_EQ(text(*vm, run("LIT \"hello\"\nPUSH\nUNDEFINED\nPUSH\nUNDEFINED\nGETRANGE\nRETURN")), "hello");
  value r = run("LIT 1\nPUSH\nLIT 2\nPUSH\nLIT 3\nPUSH\nLIT 3\nNEWVECTOR\nPUSH\nLIT 1\nPUSH\nNULL\nGETRANGE\nRETURN");
  ASSERT_TRUE(is_array(r));
  EXPECT_EQ(array_size(*vm, r), 2);
  std::string message;
  EXPECT_EQ(raised("LIT 5\nPUSH\nLIT 1\nPUSH\nLIT 3\nGETRANGE\nRETURN", &message), error_not_supported);
  EXPECT_NE(message.find(" does not support range operation"), std::string::npos);

  // CAR and CDR split at the first separator, RCAR and RCDR at the last. When the separator does
  // not occur, CAR answers the whole text and CDR an empty one. The sep field is assembler source,
  // so a quoted one is a string and 46 is the character code of the dot.
  struct cut {
    const char* op;
    const char* sep;
    const char* expected;
  } cuts[] = {{"CAR", "\".\"", "a"},  {"CDR", "\".\"", "b.c"}, {"RCAR", "\".\"", "a.b"},
              {"RCDR", "\".\"", "c"}, {"CAR", "46", "a"},      {"CAR", "\"x\"", "a.b.c"},
              {"CDR", "\"x\"", ""},   {"CAR", "\"\"", "a.b.c"}, {"RCDR", "\".c\"", ""}};
  for (auto& c : cuts)
    EXPECT_EQ(text(*vm, run(std::string("LIT \"a.b.c\"\nPUSH\nLIT ") + c.sep + "\n" + c.op + "\nRETURN")),
              c.expected)
        << c.op << " " << c.sep;
  EXPECT_EQ(raised("LIT 5\nPUSH\nLIT \".\"\nCAR\nRETURN", &message), error_wrong_type_expected);
  EXPECT_NE(message.find("expected instance of string"), std::string::npos);
  EXPECT_EQ(raised("LIT \"a\"\nPUSH\nLIT 1.5\nCDR\nRETURN", &message), error_wrong_type_expected);
  EXPECT_NE(message.find("expected instance of string or char code"), std::string::npos);
}

// Undefined and nothing answer themselves instead of a type symbol. The operand of NEWCLASS
// decides between a class (1) and a Namespace (0), yet the root namespace reports itself as an
// object.
TEST_F(InterpTest, Typeof) {
  struct t {
    const char* body;
    value expected;
  } cases[] = {
      {"LIT 1", sym("integer")},  {"LIT 1.5", sym("float")},     {"LIT \"s\"", sym("string")},
      {"NULL", sym("object")},    {"UNDEFINED", undefined_value}, {"NOTHING", nothing_value},
      {"T", sym("boolean")},      {"LIT #a", sym("symbol")},      {"LIT 0\nNEWVECTOR", sym("array")},
      {"THIS_FUNCTION", sym("function")}, {"ROOT_NS", sym("object")},
      {"UNDEFINED\nPUSH\nLIT #C\nNEWCLASS 1", sym("class")},
      {"UNDEFINED\nPUSH\nLIT #N\nNEWCLASS 0", sym("Namespace")},
  };
  for (auto& c : cases) EXPECT_EQ(run(std::string(c.body) + "\nTYPEOF\nRETURN"), c.expected) << c.body;
}

// PUSH_NS keeps the previous namespace on the stack while N is current. Pushing N covers that
// saved cell, so ROTATE 2 swaps the two before POP_NS takes the previous one back. The array then
// holds N and the global namespace, and "inside" was defined in N only.
TEST_F(InterpTest, NamespacesRegisters) {
  EXPECT_EQ(run("NS\nRETURN"), vm->global_scope().ns);
  EXPECT_EQ(run("ROOT_NS\nRETURN"), vm->global_scope().ns);
  value r = run("UNDEFINED\nPUSH\nLIT #N\nNEWCLASS 0\nPUSH_NS\nLIT 3\nGSETNS #inside\nNS\nPUSH\n"
                "ROTATE 2\nPOP_NS\nNS\nPUSH\nLIT 2\nNEWVECTOR\nRETURN");
  ASSERT_EQ(array_size(*vm, r), 2);
  EXPECT_TRUE(is_namespace(array_get(*vm, r, 0)));
  EXPECT_EQ(array_get(*vm, r, 1), vm->global_scope().ns);
  EXPECT_FALSE(value_is_set(global("inside")));
}

class ObjectOpsTest : public InterpTest {
 protected:
  // class K { property p { get 7; set stored = v }; catch-all answers the key }
  // and an instance o with o.x = 1.
  void SetUp() override {
    // The global must exist before the Property writes to it, because GSET raises an error for an
    // unknown variable.
    define_global("stored", undefined_value);
    assembler a(
        "AFRAME 2 0\n"
        "UNDEFINED\nPUSH\nLIT #K\nNEWCLASS 1\nGSETNS #K\n"
        "PUSH_NS\nLIT %p\nCLOSE 1\nGSETC #p\nLIT %any\nCLOSE 1\nGSETNS undefined\nPOP_NS\n"
        "GREF #K\nNEWOBJECT 0\nGSETNS #o\n"
        "GREF #o\nPUSH\nLIT #x\nPUSH\nLIT 1\nSETP\nRETURN");
    // Slot 3 is the value being written; undefined there means a read, which answers 7.
    a.function("p", "AFRAME 2 1\nEREF 0 3\nBRUNDEF @get\nGSET #stored\nRETURN\nget: LIT 7\nRETURN");
    // The catch-all, stored under the name undefined, gets the key in slot 3 and the value in slot
    // 4. With no value it answers the key itself; a write is swallowed and answers nothing.
    a.function("any", "AFRAME 2 2\nEREF 0 4\nBRDEF @write\nEREF 0 3\nRETURN\nwrite: NOTHING\nRETURN");
    run(a);
  }
};

// Named members win over the catch-all, which sees only keys that neither the object nor its class
// defines. VREF with a symbol key finds the same member as GETP.
TEST_F(ObjectOpsTest, MembersPropertiesAndCatchAll) {
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #x\nGETP\nRETURN"), int_value(1));
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #p\nGETP\nRETURN"), int_value(7));
  run("GREF #o\nPUSH\nLIT #p\nPUSH\nLIT 11\nSETP\nRETURN");
  EXPECT_EQ(global("stored"), int_value(11));
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #whatever\nGETP\nRETURN"), sym("whatever"));
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #x\nVREF\nRETURN"), int_value(1));
}

TEST_F(ObjectOpsTest, MembershipInstanceAndDeletion) {
  EXPECT_EQ(run("LIT #x\nPUSH\nGREF #o\nIN\nRETURN"), true_value);
  // The catch-all answers every other key; a plain instance has none.
  EXPECT_EQ(run("LIT #y\nPUSH\nGREF #o\nIN\nRETURN"), true_value);
  EXPECT_EQ(run("LIT #y\nPUSH\nUNDEFINED\nPUSH\nLIT #P\nNEWCLASS 1\nNEWOBJECT 0\nIN\nRETURN"), false_value);
  run("GREF #o\nPUSH\nLIT #5\nPUSH\nLIT 2\nSETP\nRETURN");
  EXPECT_EQ(run("LIT 5\nPUSH\nGREF #o\nIN\nRETURN"), true_value);
  EXPECT_EQ(run("GREF #o\nPUSH\nGREF #K\nINSTANCEOF\nRETURN"), true_value);
  EXPECT_EQ(run("LIT 1\nPUSH\nGREF #K\nINSTANCEOF\nRETURN"), false_value);
  // The first delete removes the own member x and answers true. VDEL of the same key then answers
  // false, and a delete on an integer also answers false without raising an error.
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #x\nDELP\nRETURN"), true_value);
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #x\nVDEL\nRETURN"), false_value);
  EXPECT_EQ(run("LIT 3\nPUSH\nLIT #x\nDELP\nRETURN"), false_value);
}

TEST_F(ObjectOpsTest, OwnMembersAndPrototype) {
  run("GREF #o\nPUSH\nLIT #own\nPUSH\nLIT 4\nSETPM\nRETURN");
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #own\nGETP\nRETURN"), int_value(4));
  // Storing undefined as the prototype detaches o from K, so INSTANCEOF no longer finds the class.
  run("GREF #o\nPUSH\nLIT #prototype\nPUSH\nUNDEFINED\nSETPM\nRETURN");
  EXPECT_EQ(run("GREF #o\nPUSH\nGREF #K\nINSTANCEOF\nRETURN"), false_value);
  std::string message;
  EXPECT_EQ(raised("LIT 3\nPUSH\nLIT #a\nPUSH\nLIT 4\nSETPM\nRETURN", &message), error_wrong_type_expected);
  EXPECT_NE(message.find("expected instance of either <type> or <object>"), std::string::npos);
  // The key "prototype" is checked apart from ordinary members: its value must be an object, so 4
  // is refused.
  EXPECT_EQ(raised("GREF #o\nPUSH\nLIT #prototype\nPUSH\nLIT 4\nSETPM\nRETURN", &message), error_wrong_type_expected);
  EXPECT_NE(message.find("expected instance of instance of Object class"), std::string::npos);
}

// NEXT works on two cells, the collection and the current position, where nothing means not
// started. Null enumerates as empty, while a float raises an error.
TEST_F(InterpTest, Enumeration) {
  EXPECT_EQ(run("NULL\nPUSH\nNOTHING\nPUSH\nNEXT 1\nRETURN"), nothing_value);
  std::string message;
  EXPECT_EQ(raised("LIT 1.5\nPUSH\nNOTHING\nPUSH\nNEXT 1\nRETURN", &message), error_not_supported);
  EXPECT_NE(message.find(" does not support enumeration"), std::string::npos);
  // One step over an array of one element, then the end.
  value r = run("LIT 10\nPUSH\nLIT 1\nNEWVECTOR\nPUSH\nNOTHING\nPUSH\nNEXT 2\nBRUNDEF @end\n"
                "NEXT 2\nBRUNDEF @end\nLIT #more\nRETURN\nend: LIT #end\nRETURN");
  EXPECT_EQ(r, sym("end"));
}

// OUTPUT writes strings without quotes and symbols by their name, with no separator added.
TEST_F(InterpTest, OutputAndServices) {
  run("LIT \"hi \"\nOUTPUT\nLIT #sym\nOUTPUT\nRETURN");
  EXPECT_EQ(output(), "hi sym");
  std::string message;
  EXPECT_EQ(raised("LIT \"lib.qv\"\nINCLUDE\nRETURN", &message), error_text);
  EXPECT_EQ(message, "Included file hasn't parent directory!");
  EXPECT_EQ(raised("LIT \"x\"\nPUSH\nLIT \"y\"\nLIKE\nRETURN", &message), error_not_available);
  // The include service is a replaceable hook reached by reference, so the previous function is
  // kept and put back at the end.
  include_fn saved = include_service();
  include_service() = [](VM&, value, bool library) { return library ? int_value(2) : int_value(1); };
  EXPECT_EQ(run("LIT \"lib\"\nINCLUDE_LIBRARY\nRETURN"), int_value(2));
  EXPECT_EQ(run("LIT #lib\nINCLUDE\nRETURN"), int_value(1));
  include_service() = saved;
}

}  // namespace
}  // namespace qvtest
