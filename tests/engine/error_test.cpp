/*
 * Checks how an error code becomes text and how a raise reaches its catcher. The message table
 * gives a format for a code, format_error_message fills its directives from an argument list, and
 * the VM's throw functions use both before leaving their result in register 0. The formatting
 * tests call the formatter directly with a local stream; the raising tests run a lambda through
 * raised(), which returns the code and can fill in the message, and then inspect the register. The
 * last test builds its own small VM, because it needs a heap that fills up.
 */
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/roots.h"
#include "engine/string_obj.h"
#include "engine/struct.h"
#include "engine/tuple.h"
#include "engine/vector.h"
#include "tests/engine/engine_fixture.h"

namespace qvtest {

using namespace nlv;
namespace {

TEST(ErrorMessageTable, FormatsByCode) {
  struct row {
    int code;
    const char* format;
  };
  // The last four rows pin the fallback: 33 and 34 lie between known codes (32 and 36), -1 is
  // negative and 100000 is beyond the largest code listed, and they all give the same text.
  const row rows[] = {
      {0, "Exit"},
      {1, "Insufficient memory"},
      {2, "Stack overflow"},
      {4, "Wrong number of arguments - %V"},
      {6, "Wrong type - %V, expected instance of %s"},
      {9, "%s (%V) has no method - %V"},
      {10, "Bad opcode - %b"},
      {18, "File not found - %S"},
      {23, "Wrong obj file version number - %i"},
      {32, "%S"},
      {36, "Assertion failed on %V when %V"},
      {37, "Division by zero"},
      {4096, "Bad syntax : %s\n\t%M\t%L"},
      {4100, "Expresion is not an l-value"},
      {8192, "Uncaught exception"},
      {33, "Unknown error"},
      {34, "Unknown error"},
      {-1, "Unknown error"},
      {100000, "Unknown error"},
  };
  for (const row& r : rows) EXPECT_STREQ(error_message_format(r.code), r.format) << r.code;
}

class ErrorFormat : public engine_test {
 protected:
  // The span only views the vector's storage, which is sound because args lives until the call has
  // returned. The text is narrowed to bytes so that tests can compare it with plain literals.
  std::string format(const char* fmt, std::vector<error_arg> args) {
    string_stream out;
    format_error_message(*vm, out, fmt, std::span<const error_arg>(args.data(), args.size()));
    return narrow(out.text());
  }
};

TEST_F(ErrorFormat, Directives) {
  EXPECT_EQ(format("Variable not found - %V", {sym("foo")}), "Variable not found - foo");
  // %b prints at least two lower-case hex digits: 74 is 4 * 16 + 10, so 4a, and 5 is padded to 05.
  EXPECT_EQ(format("Bad opcode - %b", {int32_t(74)}), "Bad opcode - 4a");
  EXPECT_EQ(format("%b", {int32_t(5)}), "05");
  EXPECT_EQ(format("version %i", {int32_t(-12)}), "version -12");
  EXPECT_EQ(format("IO error - %s", {"disk full"}), "IO error - disk full");
  EXPECT_EQ(format("caf%s", {"\xC3\xA9"}), "caf\xC3\xA9");
}

TEST_F(ErrorFormat, PercentRules) {
  // A doubled percent is no escape here: the second % counts as an unknown directive and both
  // vanish. Only a % that ends the format, with nothing after it, prints as itself.
  EXPECT_EQ(format("a%%b", {}), "ab");
  EXPECT_EQ(format("50%", {}), "50%");
  // An unknown directive takes no argument: %s still gets the first one.
  EXPECT_EQ(format("%q%s", {"x"}), "x");
  // A directive without its argument prints nothing.
  EXPECT_EQ(format("[%V][%s]", {}), "[][]");
}

TEST_F(ErrorFormat, WideTextBlanksControlCharacters) {
  // The tab, the newline and the \x01 each become one space. The literal is split before the e
  // because a hex escape takes every hex digit after it, and \x01e would be a single character.
  EXPECT_EQ(format("File not found - %S", {u"a\tb\nc d\x01" u"e"}), "File not found - a b c d e");
  // The character takes two UTF-16 units and must come out as one four-byte UTF-8 sequence, not as
  // two separately converted halves.
  EXPECT_EQ(format("%S", {u"\U0001F600"}), "\xF0\x9F\x98\x80");
}

TEST_F(ErrorFormat, ValuesPrintWithTheirTypeName) {
  value bytes = make_bytes(*vm, "ab", 2);
  EXPECT_EQ(format("Wrong type - %V", {bytes}), "Wrong type - Bytes:Bytes");
  value text = make_string_from_wcs(*vm, u"abc");
  EXPECT_EQ(format("Wrong type - %V", {text}), "Wrong type - \"abc\":String");
  // The array is pinned and read again through get() at each use, since the calls below may
  // allocate while it is still needed.
  pinned array(vm.get(), make_array(*vm, 2));
  array_set(*vm, array.get(), 0, sym("x"));
  array_set(*vm, array.get(), 1, sym("y"));
  EXPECT_EQ(format("%V", {array.get()}), "x,y:Array");
  // An outgrown array still names its type Array (with an object made
  // after it, it grows by moving rather than where it lies).
  make_array(*vm, 0);
  // Growing to 40 forces the move, and cutting back to 2 makes the expected text the same as
  // before. The array stays a moved one after shrinking, which the next check confirms, so the
  // print really goes through the moved form.
  array_resize(*vm, array.get(), 40);
  array_resize(*vm, array.get(), 2);
  EXPECT_TRUE(is_moved_vector(array.get()));
  EXPECT_EQ(format("%V", {array.get()}), "x,y:Array");
}

TEST_F(ErrorFormat, NumbersPrintAsTheirText) {
  EXPECT_EQ(format("Index out of bounds - %V", {int_value(7)}), "Index out of bounds - 7:Integer");
  // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit an
  // int, so negating it would not give an int constant.
  EXPECT_EQ(format("%V", {int_value(-2147483647 - 1)}), "-2147483648:Integer");
  EXPECT_EQ(format("%V", {float_value(1.5)}), "1.500000:Float");
  EXPECT_EQ(format("%V", {float_value(-0.25)}), "-0.250000:Float");
}

TEST_F(ErrorFormat, SyntaxErrorsNameTheCompilerPosition) {
  // The position source outlives this test, so it is saved and put back before the comparison. %M
  // and %L take the file name and the line from it and use up no argument, which is why "oops" is
  // the only one passed.
  compile_position_fn saved = compile_position_source();
  compile_position_source() = [](VM&) { return compile_position{12, tool::wstring(u"main.qv")}; };
  std::string text = format(error_message_format(error_syntax), {"oops"});
  compile_position_source() = saved;
  EXPECT_EQ(text, "Bad syntax : oops\n\tmain.qv\t12");
}

using ErrorRaise = engine_test;

TEST_F(ErrorRaise, ErrorObjectInResultRegister) {
  std::string message;
  EXPECT_EQ(raised([&] { vm->throw_error(error_variable_not_found, sym("foo")); }, &message),
            error_variable_not_found);
  EXPECT_EQ(message, "Variable not found - foo");
  // Register 0 holds the error object after the catch. Field 0 is the class name symbol, field 2 a
  // string and field 3 the numeric code.
  value e = vm->registers[0];
  ASSERT_TRUE(is_error(e));
  EXPECT_EQ(structure_field(e, 0), sym("Error"));
  EXPECT_TRUE(is_string(structure_field(e, 2)));
  EXPECT_EQ(structure_field(e, 3), int_value(error_variable_not_found));
}

TEST_F(ErrorRaise, NamedRaisers) {
  struct row {
    std::function<void()> raise;
    int code;
    const char* message;
  };
  const row rows[] = {
      {[&] { vm->throw_wrong_type_expected(sym("x"), "Paint"); }, error_wrong_type_expected,
       "Wrong type - x, expected instance of Paint"},
      {[&] { vm->throw_wrong_arg_count(sym("f")); }, error_wrong_arg_count, "Wrong number of arguments - f"},
      {[&] { vm->throw_too_many_args(sym("f")); }, error_too_many_args, "Too many arguments - f"},
      {[&] { vm->throw_wrong_type(sym("x")); }, error_wrong_type, "Wrong type - x"},
      {[&] { vm->throw_bad_opcode(74); }, error_bad_opcode, "Bad opcode - 4a"},
      {[&] { vm->throw_bad_value(sym("now")); }, error_bad_value, "Bad value - now"},
      {[&] { vm->throw_already_defined(sym("foo")); }, error_already_defined,
       "const, var or method foo already defined"},
      {[&] { vm->throw_out_of_memory(); }, error_no_memory, "Insufficient memory"},
      {[&] { vm->throw_error(error_native_text, u"Symbol expected"); }, error_native_text, "Symbol expected"},
      {[&] { vm->throw_error(33); }, 33, "Unknown error"},
  };
  // The rows share one VM, so this also shows that it can raise again after an earlier error was
  // caught.
  for (const row& r : rows) {
    std::string message;
    EXPECT_EQ(raised(r.raise, &message), r.code) << r.message;
    EXPECT_EQ(message, r.message);
  }
}

TEST_F(ErrorRaise, StackOverflowLeavesNullAndWritesItsLine) {
  // Starting from undefined proves that the raise itself wrote the null, rather than the register
  // having held it already.
  vm->registers[0] = undefined_value;
  EXPECT_EQ(raised([&] { vm->throw_stack_overflow(); }), error_stack_overflow);
  EXPECT_EQ(vm->registers[0], null_value);
  EXPECT_EQ(narrow(errors.text()), "Stack overflow!\n");
}

TEST_F(ErrorRaise, ErrorPrintsNameMessageAndTrace) {
  raised([&] { vm->throw_error(error_variable_not_found, sym("foo")); });
  EXPECT_EQ(printed(vm->registers[0]), "Error: Variable not found - foo\n\n");
}

TEST_F(ErrorRaise, ErrorObjectSurvivesCollection) {
  raised([&] { vm->throw_error(error_wrong_type, sym("x")); });
  // The error is reachable here through register 0 alone, and the register is read anew after the
  // collections instead of keeping a value from before them.
  vm->collect_garbage();
  vm->collect_garbage();
  EXPECT_EQ(error_message_of(vm->registers[0]), "Wrong type - x");
  EXPECT_EQ(structure_field(vm->registers[0], 3), int_value(error_wrong_type));
}

TEST(ErrorRaiseNoMemory, FullHeapStillRaisesInsufficientMemory) {
  // No growth allowed: once the live data fills the heap, even the error's
  // own message cannot be made, and the raise must not recurse.
  VM vm(vm_allow_all, 16 * 1024, 0, 4096);
  int code = -1;
  try {
    for (;;) {
      vm.check_stack(1);
      // Pushing each tuple keeps it reachable, so collection can free none of them and the loop
      // can end only by a throw. The -1 in code would show that no error_event set it.
      vm.push(make_plain_tuple(vm, 8));
    }
  } catch (const error_event& e) {
    code = e.code;
  }
  EXPECT_EQ(code, error_no_memory);
}

}  // namespace
}  // namespace qvtest
