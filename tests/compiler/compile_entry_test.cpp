// The compile operations: modules, templates, function texts and data.
#include "tests/compiler/compile_fixture.h"

#include <functional>

#include "engine/symbol.h"
#include "engine/tuple.h"

namespace qvtest {

namespace {

// Reaches the compile operations the base fixture has no helper for. Each helper attaches its
// source first, because the compiler reads from the attached input, and pins the answer in the
// fixture's result.
class CompileEntry : public CompileFixture {
 protected:
  nlv::value function_text(const std::string& source, std::vector<tool::wstring> names) {
    attach(source);
    nlv::value f = nlv::compile_function_text(vm->global_scope(), std::span<const tool::wstring>(names));
    result.pin(vm, f);
    return f;
  }
  nlv::value data(const std::string& source) {
    attach(source);
    nlv::value f = nlv::compile_data(vm->global_scope());
    result.pin(vm, f);
    return f;
  }
  // Answers "" when the text compiles, so an expected "" means accepted. thrown_text takes the
  // error from the VM's first register.
  std::string data_error(const std::string& source) {
    try {
      data(source);
    } catch (const nlv::error_event&) {
      return thrown_text();
    }
    return "";
  }
};

TEST_F(CompileEntry, AnInputWithoutTokensGivesNoFunction) {
  // An empty text and one of only blanks and comments must both give an unset value, in all three
  // operations.
  for (const char* source : {"", "  // comment\n /* more */ \n"}) {
    EXPECT_FALSE(nlv::value_is_set(compile(source)));
    EXPECT_FALSE(nlv::value_is_set(function_text(source, {})));
    EXPECT_FALSE(nlv::value_is_set(data(source)));
  }
}

TEST_F(CompileEntry, AModuleIsAFunctionEndingWithNothing) {
  // NOTHING before RETURN means that a module does not answer its last value; a function text,
  // tested below, has no such step.
  EXPECT_EQ(names("x = 1;"), "AFRAME LIT GSET NOTHING RETURN");
  nlv::value f = compile("x = 1;");
  auto* fn = nlv::object_at<nlv::function_object>(f);
  EXPECT_EQ(fn->root_namespace, vm->global_scope().ns);
  EXPECT_EQ(fn->current_namespace, vm->global_scope().ns);
  EXPECT_EQ(nlv::tuple_get(fn->code, nlv::code_function_name), nlv::undefined_value);
}

TEST_F(CompileEntry, ATemplateWritesItsTextAroundTheCode) {
  std::string l = listing("x = 1; %>text<% y = 2;");
  // Without template mode the source starts as code, and "%>" switches to text.
  EXPECT_NE(l.find("LIT 7 \"text\"\n12 OUTPUT\n"), std::string::npos) << l;
  compile("<% x = 1; %>", true);
  // rfind from position 0 matches only at the start: with no text before "<%", no OUTPUT may come
  // ahead of the code.
  EXPECT_EQ(nlv::opcode_names(*vm, code_of(result.get())).rfind("AFRAME LIT GSET", 0), 0u);
}

TEST_F(CompileEntry, TemplateModeCompilesTextBeforeTheFirstCode) {
  // The line break right after "%>" is dropped, while the backslash and t in the text become one
  // tab. "= 2" writes its value, hence the OUTPUT after it.
  nlv::value f = compile("Hello <% = 2; %>\r\n world\\t<% x; %>", true);
  std::string l = nlv::disassemble(*vm, code_of(f));
  EXPECT_NE(l.find("LIT 5 \"Hello \"\n6 OUTPUT\n7 LIT 6 2\n10 OUTPUT\n11 LIT 7 \" world\t\"\n14 OUTPUT"), std::string::npos) << l;
}

TEST_F(CompileEntry, AFunctionTextDeclaresItsArgumentsAndAnswersTheLastValue) {
  nlv::value f = function_text("a * 2", {tool::wstring(u"a")});
  nlv::value code = code_of(f);
  EXPECT_EQ(nlv::opcode_names(*vm, code), "AFRAME EREF PUSH LIT MUL RETURN");
  EXPECT_NE(nlv::disassemble(*vm, code).find("0 AFRAME 2 1\n"), std::string::npos);
  // Checks only that a function comes back, not what it computes.
  EXPECT_EQ(function_text("var a = 5; a * 2", {}) != nlv::value{}, true);
}

TEST_F(CompileEntry, DataTextsHoldValuesOnly) {
  // Each of the three elements gives a LIT PUSH pair; one more LIT precedes NEWVECTOR.
  EXPECT_EQ(nlv::opcode_names(*vm, code_of(data("[1, 2, 3]"))), "AFRAME LIT PUSH LIT PUSH LIT PUSH LIT NEWVECTOR RETURN");
  std::string l = nlv::disassemble(*vm, code_of(data("{a: name, \"b\": [-1, 2.5, #s, null, true]}")));
  // A bare word in data becomes a symbol, -1 is a single literal, and true must not turn into a
  // global lookup.
  EXPECT_NE(l.find("#name"), std::string::npos) << l;
  EXPECT_NE(l.find(" -1\n"), std::string::npos) << l;
  EXPECT_EQ(l.find("GREF 5 #true"), std::string::npos) << l;
  // The bare f is already a complete value, so the parser expects the end of the text and stops at
  // the parenthesis.
  EXPECT_EQ(data_error("f(a, b)"), "Bad syntax : Expecting '<eof>', found '('\n\ttest.qv\t1");
  EXPECT_EQ(data_error("[x + 1]"), "Bad syntax : Expecting ']', found '+'\n\ttest.qv\t1");
  EXPECT_EQ(data_error("{:Point x: 1}"), "Bad syntax : Expecting a primary expression (json)\n\ttest.qv\t1");
  // A closing semicolon is accepted.
  EXPECT_EQ(data_error("[1];"), "");
}

TEST_F(CompileEntry, DataTextsMakeNoLineRecords) {
  nlv::value code = code_of(data("[1,\n2]"));
  EXPECT_EQ(nlv::tuple_get(code, nlv::code_line_table), nlv::undefined_value);
}

// A list of `count` different integer literals, more than a function holds.
std::string many_literals(int count) {
  // The first element is written here so that the loop can put a comma before each later one: a
  // count of 3 gives "[0,1,2]".
  std::string list = "[0";
  for (int i = 1; i < count; ++i) list += "," + std::to_string(i);
  return list + "]";
}

TEST_F(CompileEntry, EveryCompileErrorNamesItsInputAndLine) {
  // The message and the error's trace after each entry failed: errors other
  // than syntax errors get the place as the first line of their trace.
  auto failure = [&](const std::function<void()>& compile_it) {
    try {
      compile_it();
    } catch (const nlv::error_event&) {
      nlv::value e = vm->registers[0];
      nlv::string_stream trace;
      // Field 2 of the error holds its trace; thrown_text reads the message from field 1.
      trace.put_value(*vm, nlv::structure_field(e, 2));
      tool::wstring w = trace.text();
      return thrown_text() + "|" + tool::utf8_string(w.c_str(), w.length()).c_str();
    }
    // Makes a source that compiles after all fail the comparison with a readable word.
    return std::string("compiled");
  };
  EXPECT_EQ(failure([&] { compile("x = 1;\ny = 2 / 0;\n"); }), "Division by zero|\ttest.qv\t2\n");
  EXPECT_EQ(failure([&] { compile("function f() {\n\n  return 7 % (3 - 3);\n}"); }),
            "Division by zero|\ttest.qv\t3\n");
  EXPECT_EQ(failure([&] { function_text("a;\nb;\nc = 1 / 0", {}); }), "Division by zero|\ttest.qv\t3\n");
  EXPECT_EQ(failure([&] { data("\n" + many_literals(70000)); }), "Too many literals|\ttest.qv\t2\n");
  // A syntax error's message holds the place; its trace gets nothing more.
  EXPECT_EQ(failure([&] { compile("\nx = ;"); }), "Bad syntax : Expecting a primary expression\n\ttest.qv\t2|");
}

}  // namespace

}  // namespace qvtest
