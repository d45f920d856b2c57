// Function headers and bodies, properties, classes, namespaces and
// decorators.
#include "tests/compiler/compile_fixture.h"

#include "engine/symbol.h"
#include "engine/tuple.h"
#include "engine/vector.h"

namespace qvtest {

namespace {

// Matches fragments of the disassembly, positions and operands included, so a case fixes both the
// instructions and their exact sizes. Where text is not enough, later tests take the code object
// apart: tuple slots for names and parameters, and line_table_text() for its records, written as
// line@position. The last part hooks a callback into the compiler and compares the log of
// declarations it was told about. A change in instruction size or literal order shifts numbers
// throughout these expectations.
struct code_case {
  const char* source;
  const char* part;  // text the listing must contain
  friend void PrintTo(const code_case& c, std::ostream* os) { print_source(c.source, os); }
};

class DeclarationCode : public CompileFixture, public ::testing::WithParamInterface<code_case> {};

// A failed case prints its source and the full listing, because the expected part alone does not
// show where the code differs.
TEST_P(DeclarationCode, CompilesTo) {
  std::string l = listing(GetParam().source);
  EXPECT_NE(l.find(GetParam().part), std::string::npos) << GetParam().source << "\n" << l;
}

// In f(a, b = 5), AFRAME 3 1 counts callee, receiver and a as required and b as optional. ARGSGE 4
// asks whether b was passed; if so BRT jumps to 14, past the LIT and ESET that store 5. In h the c
// after a default is optional too, hence 3 2. A property tests its argument: defined skips the
// getter, undefined skips the setter. For @cached 60, ROTATE 2 moves the function below 60, making
// it the first argument; @mark passes null in its place.
INSTANTIATE_TEST_SUITE_P(
    Declarations, DeclarationCode,
    ::testing::Values(
        code_case{"function f(a, b = 5) { return b; }", "== f\n0 AFRAME 3 1\n3 ARGSGE 4\n5 BRT 14\n8 LIT 5 5\n11 ESET 0 4\n14 EREF 0 4\n"},
        code_case{"function g(a, rest..) {}", "== g\n0 AFRAMER 3 0\n"},
        code_case{"function h(a, b = 1, c) {}", "== h\n0 AFRAME 3 2\n"},
        code_case{"property p(v) {}", "CLOSE 1\n"}, code_case{"property p(v) {}", "== p\n0 AFRAME 3 0\n"},
        code_case{"function undefined(k, v) {}", "CLOSE 2\n"},
        code_case{"function f() {}", "6 CLOSE 0\n8 GSETNS 6 #f\n"},
        code_case{"namespace N { function f() {} }", "GSETNS 7 #f\n20 POP_NS\n"},
        code_case{"namespace N { function f() {} }", "== N.f\n"},
        code_case{"namespace N { }", "NS\n4 PUSH\n5 LIT 5 #N\n8 NEWCLASS 0\n10 PUSH\n11 PUSH_NS\n12 POP_NS\n13 DROP\n14 GSETC 5 #N\n"},
        code_case{"class K { }", "GREF 5 #Object\n6 PUSH\n7 LIT 6 #K\n10 NEWCLASS 1\n"},
        code_case{"class K : .a.B { }", "ROOT_NS\n4 PUSH\n5 LIT 5 #a\n8 GETP\n9 PUSH\n10 LIT 6 #B\n13 GETP\n"},
        code_case{"class a.b.K { }", "GREF 5 #a\n6 PUSH_NS\n7 GREF 6 #b\n10 PUSH_NS\n"},
        code_case{"class a.b.K { }", "LIT 8 #a.b.K\n"},
        code_case{"function a.b.m() {}", "GREF 5 #a\n6 PUSH\n7 LIT 6 #b\n10 GETP\n11 PUSH\n12 LIT 7 #m\n15 PUSH\n16 LIT 8 <code a.b.m>\n19 CLOSE 0\n21 SETPM\n"},
        code_case{"function a#s.m() {}", "GREF 5 #a\n6 PUSH\n7 LIT 6 #s\n10 VREF\n"},
        code_case{"x = :x, y: x + y;", "<code @1@"}, code_case{"x = :: 42;", "AFRAME 2 0\n3 LIT 5 42\n6 RETURN"},
        code_case{"property q(v) { get return 1; set x = v; }",
                  "== q\n0 AFRAME 3 0\n3 EREF 0 3\n6 BRDEF 13\n9 LIT 5 1\n12 RETURN\n13 EREF 0 3\n16 BRUNDEF 29\n19 EREF 0 3\n22 GSET 6 #x\n25 EREF 0 3\n28 RETURN\n29 NOTHING\n"},
        code_case{"@cached 60 function load() {}", "GREF 5 #@cached\n6 PUSH\n7 PUSHSCOPE\n8 LIT 6 60\n11 PUSH\n12 LIT 7 <code load>\n15 CLOSE 0\n17 PUSH\n18 ROTATE 2\n20 CALL 4\n22 GSETC 8 #load\n"},
        code_case{"@mark;", "PUSHSCOPE\n8 NULL\n9 PUSH\n10 ROTATE 1\n12 CALL 3\n"},
        code_case{"function f() { function g() { return g; } }", "12 ESET 0 1\n"},
        code_case{"function f() { function g() { return g; } }", "== f.g\n0 AFRAME 2 0\n3 EREF 1 1\n"},
        code_case{"type T : Base { var a = 1; const c = 2; }", "NEWCLASS 0\n"}),
    by_source());

TEST_F(CompileFixture, ALambdaIsNamedAfterItsPlace) {
  std::string l = listing("namespace N {\n function f() {\n  return :x: x;\n }\n}");
  // The name joins the enclosing path with the line, here 3. The text after the second @ is left
  // open.
  EXPECT_NE(l.find("== N.f@3@"), std::string::npos) << l;
}

TEST_F(CompileFixture, CodeObjectsCarryParameterAndFunctionNames) {
  nlv::value code = code_of(compile("function f(a, b = 1, c..) {}"));
  // The function's code takes the first literal slot, 5, ahead of its name.
  nlv::value inner = nlv::tuple_get(code, 5);
  ASSERT_EQ(nlv::value_class_of(inner), &nlv::compiled_code_dispatch);
  EXPECT_EQ(nlv::tuple_get(inner, nlv::code_function_name), nlv::symbol_value_of("f"));
  nlv::value params = nlv::tuple_get(inner, nlv::code_parameter_names);
  // The rest parameter counts as a name like the others, so the array has three entries and c is
  // at index 2.
  ASSERT_EQ(nlv::array_size(*vm, params), 3);
  EXPECT_EQ(nlv::array_get(*vm, params, 2), nlv::symbol_value_of("c"));
  // Top-level code has no parameters and holds undefined here, not an empty array.
  EXPECT_EQ(nlv::tuple_get(code, nlv::code_parameter_names), nlv::undefined_value);
  EXPECT_EQ(nlv::tuple_get(code, nlv::code_source_name), nlv::symbol_value_of("test.qv"));
}

// The frame size is one byte and includes callee and receiver, so 253 parameters reach 255 and one
// more is refused. The names are numbered because a repeated one would fail for another reason.
TEST_F(CompileFixture, TooManyParametersAreASyntaxError) {
  std::string params;
  for (int i = 0; i < 253; ++i) params += (i ? ",p" : "p") + std::to_string(i);
  EXPECT_EQ(error_of("function f(" + params + ") {}"), "");
  EXPECT_EQ(error_of("function f(" + params + ", q) {}").find("Bad syntax : Too many local variables"), 0u);
}

TEST_F(CompileFixture, LineRecordsOfDeclarations) {
  // The member definition of a path carries the line where it began; the
  // code after it goes back to the current line.
  nlv::value code = code_of(compile("function a.b(x)\n{\n}\ny = 1;"));
  EXPECT_EQ(nlv::line_table_text(code), "1@0 1@3 1@16 4@17") << listing("function a.b(x)\n{\n}\ny = 1;");
  // An expression body's RETURN has a record of its own.
  code = code_of(compile("f = :x:\n x\n;"));
  // Slot 5 holds the name f, so the lambda's code is in slot 6.
  nlv::value lambda = nlv::tuple_get(code, 6);
  ASSERT_EQ(nlv::value_class_of(lambda), &nlv::compiled_code_dispatch) << listing("f = :x:\n x\n;");
  std::string records = nlv::line_table_text(lambda);
  // Takes the text after the last space, or all of it if there is a single record. AFRAME and EREF
  // fill positions 0 to 5, so RETURN is at 6; its line is 3, where the semicolon ends the
  // expression.
  EXPECT_EQ(records.substr(records.rfind(' ') + 1), "3@6") << records;
}

// Outline callbacks see each named declaration open and close.
class outline : public nlv::NvCompilerCallback {
 public:
  // A nonzero begin marks the opening of a declaration and is logged as "+"; zero marks its end,
  // "-".
  void on_class(int begin, const char* name, int kind, int line) override {
    log += (begin ? "+" : "-") + std::string(name) + ":" + std::to_string(kind) + "@" + std::to_string(line) + " ";
  }
  void on_function(int begin, const char* name, int type, int line) override {
    log += (begin ? "+" : "-") + std::string(name) + "(" + std::to_string(type) + ")@" + std::to_string(line) + " ";
  }
  std::string log;
};

TEST_F(CompileFixture, TheOutlineCallbackSeesNamedDeclarations) {
  outline o;
  // The compiler keeps a plain pointer to this local object, so the default callback must be set
  // again before the test returns.
  comp().callback = &o;
  compile("class K {\n function m() {}\n property p(v) {}\n}\nfunction a.b() {}\nx = :: 1;");
  comp().callback = &nlv::NvCompilerCallback::default_instance();
  EXPECT_EQ(o.log, "+K:323@1 +m(0)@2 -m(0)@2 +p(1)@3 -p(1)@3 -K:323@4 +a.b(0)@5 -a.b(0)@5 ");
}


}  // namespace

}  // namespace qvtest
