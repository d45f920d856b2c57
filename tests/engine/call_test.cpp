// Calls, frames, closures, method calls, try bodies and native entries.
#include <climits>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/call.h"
#include "engine/frame.h"
#include "engine/native_args.h"
#include "engine/native_entry.h"
#include "engine/opcodes.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// Registers as they stand between native calls.
struct vm_state {
  value* sp;
  value* fp;
  value environment;
  try_node* try_chain;
  value* arg_pointer;
  int32_t arg_count;
  value code;
  bool operator==(const vm_state&) const = default;
};

vm_state state_of(VM& vm) {
  return {vm.sp, vm.fp, vm.environment, vm.try_chain, vm.arg_pointer, vm.arg_count, vm.current_code};
}

// Calls the function held in global `f` with the arguments given as
// literals; answers the result.
std::string call_text(const char* fn, const std::string& args, int count) {
  return "GREF #" + std::string(fn) + "\nPUSH\nPUSHSCOPE\n" + args + "CALL " +
         std::to_string(count + 2) + "\nRETURN";
}

class CallTest : public InterpTest {
 protected:
  void define_function(const char* name, const std::string& body) {
    define_global(name, function_of(assembler(body), name));
  }
  std::string type_text(value v) { return printed(v) + ":" + value_type_name(v); }
};

TEST_F(CallTest, ArgumentsAreCompletedAndSurplusDropped) {
  // function pair(a, b) answers [a, b]
  define_function("pair", "AFRAME 2 2\nEREF 0 3\nPUSH\nEREF 0 4\nPUSH\nLIT 2\nNEWVECTOR\nRETURN");
  value r = run(call_text("pair", "LIT 1\nPUSH\nLIT 2\nPUSH\nLIT 3\nPUSH\n", 3));
  ASSERT_TRUE(is_array(r));
  ASSERT_EQ(array_size(*vm, r), 2);
  EXPECT_EQ(array_get(*vm, r, 0), int_value(1));
  EXPECT_EQ(array_get(*vm, r, 1), int_value(2));
  r = run(call_text("pair", "LIT 1\nPUSH\n", 1));
  EXPECT_EQ(array_get(*vm, r, 0), int_value(1));
  EXPECT_EQ(array_get(*vm, r, 1), undefined_value);
}

TEST_F(CallTest, TooFewCellsRaiseError4) {
  define_function("pair", "AFRAME 2 2\nLIT 1\nRETURN");
  std::string message;
  EXPECT_EQ(raised("GREF #pair\nPUSH\nLIT 1\nPUSH\nCALL 1\nRETURN", &message), error_wrong_arg_count);
  EXPECT_EQ(message, "Wrong number of arguments - " + type_text(global("pair")));
  define_function("need", "AFRAME 3 0\nLIT 1\nRETURN");
  EXPECT_EQ(raised(call_text("need", "", 0)), error_wrong_arg_count);
  EXPECT_EQ(run(call_text("need", "LIT 1\nPUSH\n", 1)), int_value(1));
}

TEST_F(CallTest, RestParameterCollectsTheSurplus) {
  // function f(a, rest..) answers rest
  define_function("f", "AFRAMER 2 1\nEREF 0 4\nRETURN");
  value r = run(call_text("f", "", 0));
  ASSERT_TRUE(is_array(r));
  EXPECT_EQ(array_size(*vm, r), 0);
  r = run(call_text("f", "LIT 1\nPUSH\nLIT 2\nPUSH\nLIT \"x\"\nPUSH\n", 3));
  ASSERT_EQ(array_size(*vm, r), 2);
  EXPECT_EQ(array_get(*vm, r, 0), int_value(2));
  EXPECT_TRUE(is_string(array_get(*vm, r, 1)));
}

TEST_F(CallTest, ArgsgeSeesTheArgumentsPassed) {
  define_function("f", "AFRAME 2 2\nARGSGE 4\nRETURN");
  EXPECT_EQ(run(call_text("f", "LIT 1\nPUSH\n", 1)), false_value);
  EXPECT_EQ(run(call_text("f", "LIT 1\nPUSH\nLIT 2\nPUSH\n", 2)), true_value);
  EXPECT_EQ(run(call_text("f", "LIT 1\nPUSH\nLIT 2\nPUSH\nLIT 3\nPUSH\n", 3)), true_value);
}

// The count ARGSGE reads is the running call's own, kept by its frame:
// neither a call made before it (given more arguments, or a native) nor a
// block frame entered inside the call (one that makes a closure keeps its
// frame) changes it.
TEST_F(CallTest, ArgsgeCountsTheRunningCallAlone) {
  define_function("more", "AFRAME 2 3\nARGSGE 5\nRETURN");
  const std::string call_more = "GREF #more\nPUSH\nPUSHSCOPE\nLIT 1\nPUSH\nLIT 2\nPUSH\nLIT 3\nPUSH\nCALL 5\n";
  const std::string block = "FRAME 1 undefined\nLIT %inner\nCLOSE 0\nESET 0 1\n";
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"after_call", "AFRAME 2 2\n" + call_more + "ARGSGE 4\nRETURN"},
      {"in_block", "AFRAME 2 2\n" + block + "ARGSGE 4\nUNFRAME\nRETURN"},
      {"call_in_blocks", "AFRAME 2 2\n" + block + block + call_more + "ARGSGE 4\nUNFRAME\nUNFRAME\nRETURN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    assembler code(c.body);
    code.function("inner", "AFRAME 2 0\nRETURN");
    define_global(c.name, function_of(code, c.name));
    EXPECT_EQ(run(call_text(c.name, "LIT 1\nPUSH\n", 1)), false_value);
    EXPECT_EQ(run(call_text(c.name, "LIT 1\nPUSH\nLIT 2\nPUSH\n", 2)), true_value);
    EXPECT_EQ(run(call_text(c.name, "LIT 1\nPUSH\nLIT 2\nPUSH\nLIT 3\nPUSH\n", 3)), true_value);
  }
}

TEST_F(CallTest, CallingANonFunction) {
  std::string message;
  EXPECT_EQ(raised("LIT 5\nPUSH\nPUSHSCOPE\nCALL 2\nRETURN", &message), error_wrong_type_expected);
  EXPECT_EQ(message, "Wrong type - " + type_text(int_value(5)) + ", expected instance of function");
}

// The runs that read a global (GREF f; PUSH; PUSHSCOPE, after a PUSH or
// not, and PUSH; GREF g; EQ) read the global's name without testing its
// index: one whose name lies past the code's literals (code made through the
// engine's own interfaces) is left to its instructions, whose GREF then
// fails as it does alone. A name inside the literals fuses and answers.
TEST_F(CallTest, AGlobalCalleeNamedPastTheCodeIsNotFused) {
  define_function("one", "AFRAME 2 0\nLIT 1\nRETURN");
  const std::string far = ".byte " + std::to_string(op_GREF) + "\n.byte 99\n.byte 0";
  std::string alone_message;
  int alone = raised(far + "\nRETURN", &alone_message);
  ASSERT_NE(alone, 0);
  struct run_case {
    const char* name;
    std::string before;  // the code ahead of the callee's GREF
    size_t at;           // the run's first byte
    uint8_t head;        // the fused head that a name inside the code gives
    value answer;        // the code's result with that name
    const char* tail;    // the code after the GREF
  };
  const char* const call = "\nPUSH\nPUSHSCOPE\nCALL 2\n";
  const run_case runs[] = {
      {"callee", "", 3, fop_GCALLEE, int_value(1), call},
      {"callee_as_an_operand", "LIT 2\nPUSH\n", 6, fop_PUSH_GCALLEE, int_value(3), call},
      {"compared", "GREF #one\nPUSH\n", 6, fop_PUSH_GREF_EQ, true_value, "\nEQ\n"},
      {"compared_unequal", "LIT 1\nPUSH\n", 6, fop_PUSH_GREF_EQ, true_value, "\nNE\n"},
  };
  for (const run_case& k : runs) {
    SCOPED_TRACE(k.name);
    std::string tail = k.tail + std::string(k.tail == call && !k.before.empty() ? "ADD\n" : "") + "RETURN";
    assembler near("AFRAME 2 0\n" + k.before + "GREF #one" + tail);
    value code = near.build(*vm);
    const uint8_t* loaded = bytes_data(tuple_get(code, code_bytecode));
    EXPECT_EQ(loaded[k.at], k.head);
    EXPECT_EQ(run(near), k.answer);

    assembler past("AFRAME 2 0\n" + k.before + far + tail);
    std::vector<uint8_t> compiled = past.bytes();
    code = past.build(*vm);
    loaded = bytes_data(tuple_get(code, code_bytecode));
    EXPECT_EQ(loaded[k.at], compiled[k.at]);
    std::string message;
    EXPECT_EQ(raised(past, &message), alone);
    EXPECT_EQ(message, alone_message);
  }
}

TEST_F(CallTest, FunctionWithoutCodeCompletesAsACall) {
  define_global("nocode", make_function(*vm, null_value, null_value, null_value, null_value));
  // The marker below the call must be the next cell after it.
  value r = run("LIT 7\nPUSH\nGREF #nocode\nPUSH\nPUSHSCOPE\nLIT 1\nPUSH\nCALL 3\nPUSH\nLIT 2\nNEWVECTOR\nRETURN");
  ASSERT_TRUE(is_array(r));
  ASSERT_EQ(array_size(*vm, r), 2);
  EXPECT_EQ(array_get(*vm, r, 0), int_value(7));
  EXPECT_EQ(array_get(*vm, r, 1), undefined_value);
}

TEST_F(CallTest, ClosuresShareVariablesWithTheirMaker) {
  // function outer(x) { var inner = :{ x = x + 1 }; inner(); inner(); return x }
  assembler outer(
      "AFRAME 2 1\n"
      "LIT %inner\nCLOSE 0\nPUSH\nPUSH\nPUSHSCOPE\nCALL 2\n"
      "DROP\nPUSH\nPUSHSCOPE\nCALL 2\n"
      "EREF 0 3\nRETURN");
  outer.function("inner", "AFRAME 2 0\nEREF 1 3\nINC\nESET 1 3\nRETURN");
  value fn = function_of(outer, "outer");
  value arg = int_value(40);
  EXPECT_EQ(vm->call_with_argv(null_value, fn, 1, &arg), int_value(42));
}

TEST_F(CallTest, ClosuresOfBlockVariablesAndWritesByTheMaker) {
  // { var v = 1; var get = :: v; v = 5; return get() }
  assembler a(
      "AFRAME 2 0\nFRAME 2 undefined\n"
      "LIT 1\nESET 0 1\n"
      "LIT %get\nCLOSE 0\nESET 0 2\n"
      "LIT 5\nESET 0 1\n"
      "EREF 0 2\nPUSH\nPUSHSCOPE\nCALL 2\n"
      "UNFRAME\nRETURN");
  a.function("get", "AFRAME 2 0\nEREF 1 1\nRETURN");
  EXPECT_EQ(run(a), int_value(5));
  EXPECT_EQ(vm->environment, undefined_value);
}

TEST_F(CallTest, ThisFunctionAnswersTheRunningCallee) {
  define_function("f", "AFRAME 2 0\nTHIS_FUNCTION\nPUSH\nGREF #f\nEQ_STRONG\nRETURN");
  EXPECT_EQ(run(call_text("f", "", 0)), true_value);
  EXPECT_EQ(run("THIS_FUNCTION\nPUSH\nGREF #f\nEQ_STRONG\nRETURN"), false_value);
}

class MethodTest : public CallTest {
 protected:
  // A class Point with a method getx answering this.x, and an instance p
  // with x = 5.
  void SetUp() override {
    assembler a(
        "AFRAME 2 0\n"
        "UNDEFINED\nPUSH\nLIT #Point\nNEWCLASS 1\nGSETNS #Point\n"
        "PUSH_NS\nLIT %getx\nCLOSE 0\nGSETC #getx\n"
        "LIT %ctor\nCLOSE 0\nGSETC #this\nPOP_NS\n"
        "GREF #Point\nNEWOBJECT 0\nGSETNS #p\n"
        "GREF #p\nPUSH\nLIT #x\nPUSH\nLIT 5\nSETP\nRETURN");
    a.function("getx", "AFRAME 2 0\nEREF 0 1\nPUSH\nLIT #x\nGETP\nRETURN");
    a.function("ctor", "AFRAME 2 1\nEREF 0 1\nPUSH\nLIT #x\nPUSH\nEREF 0 3\nSETP\nRETURN");
    run(a);
  }
};

TEST_F(MethodTest, SendFindsTheMethodOnTheClass) {
  EXPECT_EQ(run("GREF #p\nPUSH\nLIT #getx\nPUSH\nGREF #p\nPUSH\nSEND 2\nRETURN"), int_value(5));
}

TEST_F(MethodTest, NewObjectWithConstructor) {
  value r = run("GREF #Point\nNEWOBJECT 1\nLIT 9\nPUSH\nSEND 3\nDROP\nPUSH\nLIT #x\nGETP\nRETURN");
  EXPECT_EQ(r, int_value(9));
}

TEST_F(MethodTest, UnknownMethodsAndNullReceiversRaiseError9) {
  std::string message;
  EXPECT_EQ(raised("NULL\nPUSH\nLIT #foo\nPUSH\nNULL\nPUSH\nSEND 2\nRETURN", &message), error_no_method);
  EXPECT_EQ(message, " (null) has no method - foo");
  EXPECT_EQ(raised("GREF #p\nPUSH\nLIT #foo\nPUSH\nGREF #p\nPUSH\nSEND 2\nRETURN", &message), error_no_method);
  EXPECT_EQ(message, "Object (" + type_text(global("p")) + ") has no method - foo");
  // A receiver that is not the lookup object (a super call's): one that is
  // null or undefined raises even though the lookup object holds the method.
  struct c {
    const char* receiver;
    const char* text;
  } cases[] = {{"NULL", "null"}, {"UNDEFINED", "undefined"}};
  for (const c& k : cases) {
    SCOPED_TRACE(k.receiver);
    EXPECT_EQ(raised(std::string(k.receiver) + "\nPUSH\nLIT #getx\nPUSH\nGREF #p\nPUSH\nSEND 2\nRETURN", &message),
              error_no_method);
    EXPECT_EQ(message, std::string(" (") + k.text + ") has no method - getx");
  }
}

TEST_F(MethodTest, NamespacesAreCalledThroughTheirThisMember) {
  std::string message;
  EXPECT_EQ(raised("UNDEFINED\nPUSH\nLIT #N\nNEWCLASS 0\nPUSH\nPUSHSCOPE\nCALL 2\nRETURN", &message), error_wrong_type_expected);
  EXPECT_NE(message.find("expected instance of this namespace is not callable"), std::string::npos);
  assembler a(
      "AFRAME 2 0\nUNDEFINED\nPUSH\nLIT #N\nNEWCLASS 0\nGSETNS #N\n"
      "PUSH_NS\nLIT %f\nCLOSE 0\nGSETC #this\nPOP_NS\n"
      "GREF #N\nPUSH\nPUSHSCOPE\nLIT 4\nPUSH\nCALL 3\nRETURN");
  a.function("f", "AFRAME 2 1\nEREF 0 3\nINC\nRETURN");
  EXPECT_EQ(run(a), int_value(5));
}

// ---- natives -------------------------------------------------------------

int native_calls = 0;

value plus_one(VM& vm) {
  ++native_calls;
  return int_value(int_of(nlv::native_args(vm)[0]) + 1);
}

value report_twice(VM& vm) {
  record_native_error(vm, u"first");
  record_native_error(vm, u"second");
  return int_value(1);
}

value report_then_raise(VM& vm) {
  record_native_error(vm, u"stale");
  vm.throw_wrong_type(true_value);
}

value raise_exit(VM&) { throw error_event(error_exit); }

value with_data(VM&, value self, void* data) {
  return self == null_value ? int_value(-1) : int_value(*static_cast<int*>(data));
}

int the_data = 77;

// Calls its first argument, a script function, and answers its own argument
// count read before and after the call, as before * 100 + after.
value count_around(VM& vm) {
  int before = nlv::native_args(vm).argc();
  call_function(vm.global_scope(), nlv::native_args(vm)[0], {});
  return int_value(before * 100 + nlv::native_args(vm).argc());
}

const native_method plus_one_entry{&native_function_dispatch, "plusOne", {.plain = plus_one}, nullptr};
const native_method report_twice_entry{&native_function_dispatch, "report", {.plain = report_twice}, nullptr};
const native_method report_raise_entry{&native_function_dispatch, "reportRaise", {.plain = report_then_raise},
                                       nullptr};
const native_method exit_entry{&native_function_dispatch, "exit", {.plain = raise_exit}, nullptr};
const native_method data_entry{&native_function_dispatch, "data", {.with_data = with_data}, &the_data};
const native_method count_around_entry{&native_function_dispatch, "countAround", {.plain = count_around}, nullptr};

class NativeTest : public CallTest {
 protected:
  void SetUp() override {
    define_global("plusOne", native_entry_value(&plus_one_entry));
    define_global("report", native_entry_value(&report_twice_entry));
    define_global("reportRaise", native_entry_value(&report_raise_entry));
    define_global("exit", native_entry_value(&exit_entry));
    define_global("data", native_entry_value(&data_entry));
    define_global("countAround", native_entry_value(&count_around_entry));
  }
};

TEST_F(NativeTest, NativesReadTheirArgumentsAndTheStackIsBalanced) {
  value r = run("LIT 7\nPUSH\n"
                "GREF #plusOne\nPUSH\nPUSHSCOPE\nLIT 41\nPUSH\nCALL 3\nPUSH\nLIT 2\nNEWVECTOR\nRETURN");
  ASSERT_EQ(array_size(*vm, r), 2);
  EXPECT_EQ(array_get(*vm, r, 0), int_value(7));
  EXPECT_EQ(array_get(*vm, r, 1), int_value(42));
  EXPECT_EQ(run(call_text("data", "", 0)), int_value(77));
}

// A native that calls script code keeps its own argument count, though the
// script code calls natives given other counts.
TEST_F(NativeTest, ANativeKeepsItsCountAcrossTheScriptCodeItCalls) {
  define_function("calls_native", "AFRAME 2 0\nGREF #plusOne\nPUSH\nPUSHSCOPE\nLIT 1\nPUSH\nCALL 3\nRETURN");
  EXPECT_EQ(run("GREF #countAround\nPUSH\nPUSHSCOPE\nGREF #calls_native\nPUSH\nLIT 5\nPUSH\nLIT 6\nPUSH\nCALL 5\nRETURN"),
            int_value(303));
}

TEST_F(NativeTest, ANativeFailureTextRaisesError32WithTheFirstText) {
  std::string message;
  EXPECT_EQ(raised(call_text("report", "", 0), &message), error_native_text);
  EXPECT_EQ(message, "first");
  EXPECT_TRUE(vm->native_error.is_empty());
}

TEST_F(NativeTest, ATextLeftByAFailedNativeDoesNotFailTheNextCall) {
  std::string message;
  EXPECT_EQ(raised(call_text("reportRaise", "", 0), &message), error_wrong_type);
  EXPECT_EQ(run(call_text("plusOne", "LIT 1\nPUSH\n", 1)), int_value(2));
  // A text recorded outside any call is dropped when the next one starts.
  record_native_error(*vm, u"outside");
  EXPECT_EQ(run(call_text("plusOne", "LIT 2\nPUSH\n", 1)), int_value(3));
}

TEST_F(NativeTest, NativeEntriesLeaveTheVmAsTheyFoundIt) {
  define_function("bad", "AFRAME 2 0\nLIT 1\nPUSH\nPUSH\nPUSH\nLIT 0\nDIV\nRETURN");
  vm_state before = state_of(*vm);
  EXPECT_THROW(vm->call_with_argv(null_value, global("bad"), 0, nullptr), error_event);
  EXPECT_TRUE(state_of(*vm) == before);
  EXPECT_EQ(vm->call_with_argv(null_value, global("plusOne"), 1, std::array{int_value(1)}.data()),
            int_value(2));
  EXPECT_TRUE(state_of(*vm) == before);
  // An event of code 0 passes every try body and reaches the native caller.
  try {
    run("EH_PUSH @h\n" + call_text("exit", "", 0) + "\nh: LIT 5\nRETURN");
    ADD_FAILURE() << "no event";
  } catch (const error_event& e) {
    EXPECT_EQ(e.code, error_exit);
  }
  EXPECT_TRUE(state_of(*vm) == before);
}

TEST_F(NativeTest, ScopeCallsAndSortComparators) {
  define_function("minus", "AFRAME 2 2\nEREF 0 3\nPUSH\nEREF 0 4\nSUB\nRETURN");
  EXPECT_EQ(call_function(vm->global_scope(), global("minus"), {int_value(5), int_value(2)}), int_value(3));
  function_less less(*vm, global("minus"));
  EXPECT_TRUE(less(int_value(1), int_value(2)));
  EXPECT_FALSE(less(int_value(2), int_value(2)));
  define_function("ns", "AFRAME 2 0\nEREF 0 1\nRETURN");
  EXPECT_EQ(call_function(vm->global_scope(), global("ns"), {}), vm->global_scope().ns);
}

// The calls of one repeated_call share its native level and try node: each
// leaves the VM as the entry found it, an error in one reaches the native
// and the next call goes on. The callee's frame holds the arguments it
// names (surplus dropped; missing ones undefined, with the count as passed).
TEST_F(NativeTest, RepeatedCallsShareOneEntry) {
  define_function("pair", "AFRAME 2 2\nEREF 0 3\nPUSH\nEREF 0 4\nPUSH\nLIT 2\nNEWVECTOR\nRETURN");
  define_function("passed", "AFRAME 2 2\nARGSGE 4\nRETURN");
  define_function("self", "AFRAME 2 0\nEREF 0 1\nRETURN");
  define_function("bad", "AFRAME 2 0\nLIT 1\nPUSH\nPUSH\nPUSH\nLIT 0\nDIV\nRETURN");
  const value args[3] = {int_value(1), int_value(2), int_value(3)};
  vm_state before = state_of(*vm);
  {
    repeated_call call(*vm);
    vm_state inside = state_of(*vm);
    for (int round = 0; round < 2; ++round) {
      value r = call(global("pair"), 3, args);
      EXPECT_EQ(array_get(*vm, r, 0), int_value(1));
      EXPECT_EQ(array_get(*vm, r, 1), int_value(2));
      EXPECT_EQ(array_get(*vm, call(global("pair"), 1, args), 1), undefined_value);
      EXPECT_EQ(call(global("passed"), 1, args), false_value);
      EXPECT_EQ(call(global("passed"), 3, args), true_value);
      EXPECT_THROW(call(global("bad"), 0, nullptr), error_event);
      EXPECT_TRUE(state_of(*vm) == inside);
      value self = global("plusOne");
      EXPECT_EQ(call.call_this(self, global("self"), 3, args), self);
      EXPECT_EQ(call(global("plusOne"), 1, args), int_value(2));
      EXPECT_TRUE(state_of(*vm) == inside);
    }
  }
  EXPECT_TRUE(state_of(*vm) == before);
}

TEST_F(MethodTest, NativeMethodCallsByName) {
  value x = vm->call_with_args(global("p"), sym("getx"), global("p"), 0, nullptr);
  EXPECT_EQ(x, int_value(5));
  // The caller pushes receiver, method, lookup object and arguments itself.
  vm->check_stack(3);
  vm->push(global("p"));
  vm->push(sym("getx"));
  vm->push(global("p"));
  value* sp = vm->sp + 3;
  EXPECT_EQ(vm->run_call(2), int_value(5));
  EXPECT_EQ(vm->sp, sp);
  EXPECT_THROW(vm->call_with_args(global("p"), sym("nope"), global("p"), 0, nullptr), error_event);
}

// ---- try bodies ------------------------------------------------------------

TEST_F(CallTest, TryBodyCatchesAnErrorAndRestoresTheStack) {
  define_function("fail", "AFRAME 2 0\nLIT 1\nPUSH\nPUSH\nLIT 0\nDIV\nRETURN");
  // The marker pushed before the try is the cell on top in the handler.
  value r = run(
      "LIT 3\nPUSH\n"
      "EH_PUSH @handler\nLIT 9\nPUSH\nPUSH\n"
      "GREF #fail\nPUSH\nPUSHSCOPE\nCALL 2\nEH_POP\nLIT \"no\"\nRETURN\n"
      "handler: PUSH\nLIT 2\nNEWVECTOR\nRETURN");
  ASSERT_TRUE(is_array(r));
  ASSERT_EQ(array_size(*vm, r), 2);
  EXPECT_EQ(array_get(*vm, r, 0), int_value(3));
  value e = array_get(*vm, r, 1);
  ASSERT_TRUE(is_error(e));
  EXPECT_EQ(structure_field(e, 3), int_value(37));
  EXPECT_EQ(message_of(e), "Division by zero");
}

TEST_F(CallTest, TryBodyWithoutErrorGoesOnAfterEhPop) {
  EXPECT_EQ(run("EH_PUSH @h\nLIT 1\nEH_POP\nINC\nRETURN\nh: LIT 9\nRETURN"), int_value(2));
  EXPECT_EQ(vm->try_chain, nullptr);
}

TEST_F(CallTest, ThrowIsCaughtByTheInnermostTry) {
  value r = run(
      "EH_PUSH @outer\n"
      "EH_PUSH @inner\nLIT 42\nTHROW\nEH_POP\n"
      "inner: INC\nEH_POP\nRETURN\n"
      "outer: LIT 0\nRETURN");
  EXPECT_EQ(r, int_value(43));
  try {
    run("LIT #up\nTHROW");
    ADD_FAILURE();
  } catch (const error_event& e) {
    EXPECT_EQ(e.code, error_uncaught);
    EXPECT_EQ(vm->registers[0], sym("up"));
  }
}

TEST_F(CallTest, StackOverflowIsCaughtWithNull) {
  // function down() { return down() }
  define_function("down", "AFRAME 2 0\nTHIS_FUNCTION\nPUSH\nPUSHSCOPE\nCALL 2\nRETURN");
  value* sp = vm->sp;
  EXPECT_EQ(run("EH_PUSH @h\n" + call_text("down", "", 0) + "\nh: RETURN"), null_value);
  EXPECT_EQ(vm->sp, sp);
  EXPECT_EQ(narrow(errors.text()), "Stack overflow!\n");
}

// Each run of a recursion's level tests its own room, the pushes of a
// global callee's cells among them: whichever run meets the stack's end
// (the cells taken below the first call decide which), the overflow raises
// as ever and leaves the stack as it was.
TEST_F(CallTest, ARecursionOverflowsCleanlyWhereverTheStackEnds) {
  // function after() { return after() + 1 }, and before() { return 1 +
  // before() }, whose callee is pushed by one run with the PUSH of the 1.
  const char* const names[] = {"after", "before"};
  define_function("after", "AFRAME 2 0\nGREF #after\nPUSH\nPUSHSCOPE\nCALL 2\nPUSH\nLIT 1\nADD\nRETURN");
  define_function("before", "AFRAME 2 0\nLIT 1\nPUSH\nGREF #before\nPUSH\nPUSHSCOPE\nCALL 2\nADD\nRETURN");
  std::string expected;
  for (const char* name : names) {
    for (int pad = 0; pad < 20; ++pad) {
      SCOPED_TRACE(std::string(name) + " below " + std::to_string(pad));
      vm->check_stack(size_t(pad));
      for (int i = 0; i < pad; ++i) vm->push(undefined_value);
      value* sp = vm->sp;
      EXPECT_EQ(run("EH_PUSH @h\n" + call_text(name, "", 0) + "\nh: RETURN"), null_value);
      EXPECT_EQ(vm->sp, sp);
      vm->drop(pad);
      expected += "Stack overflow!\n";
    }
  }
  EXPECT_EQ(narrow(errors.text()), expected);
}

TEST_F(CallTest, EhPopOutsideATryBodyIsRefused) {
  value* sp = vm->sp;
  EXPECT_EQ(raised("LIT 1\nPUSH\nEH_POP\nRETURN"), error_bad_opcode);
  EXPECT_EQ(vm->sp, sp);
  EXPECT_EQ(vm->fp, vm->stack_end);
}

TEST_F(CallTest, BcSCallRunsALocalSubroutine) {
  EXPECT_EQ(run("LIT 1\nBC_S_CALL @sub\nINC\nRETURN\nsub: INC\nBC_S_RETURN"), int_value(3));
  EXPECT_EQ(raised("LIT 1\nPUSH\nBC_S_RETURN"), error_bad_opcode);
}

}  // namespace
}  // namespace qvtest
