// Errors of functions, classes, namespaces and decorators: the texts that a
// run raises, and the syntax errors of their declarations.
#include "tests/compiler/compile_fixture.h"

namespace qvtest {

namespace {

// Tests declarations at two stages. The run cases execute a script through run() and compare its
// whole result, written output and error message joined in one string. The syntax cases stop at
// compile time and go through check(), which is given a message and a line. The last test covers
// the middle ground, a declaration that compiles with a warning, by swapping the machine's error
// stream for a local one.
struct run_error_case {
  const char* source;
  const char* result;  // what the run wrote, then "error: " and the message
  friend void PrintTo(const run_error_case& c, std::ostream* os) { print_source(c.source, os); }
};

class DeclarationRunError : public CompileFixture, public ::testing::WithParamInterface<run_error_case> {};

TEST_P(DeclarationRunError, Raises) { EXPECT_EQ(run(GetParam().source), GetParam().result) << GetParam().source; }

// Output written before a failure stays in front of the message: "objecterror: ..." is the
// "object" printed for the first new K(), then the error of new K(1). K has no constructor of its
// own, so that argument reaches the constructor of Object. In r(a, m..) the rest parameter may be
// empty, so the missing a alone causes the error. The decorator cases return f unchanged; if each
// level bound the name, the second binding would raise "already defined" instead of giving 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeclarationRunError,
    ::testing::Values(
        // Plain parameters are required; missing ones are an error, surplus ones dropped.
        run_error_case{"function f(a, b) {} f(1);", "error: Wrong number of arguments - [method f]:Function"},
        run_error_case{"function r(a, m..) {} r();", "error: Wrong number of arguments - [method r]:Function"},
        run_error_case{"namespace N { function f(a) {} } N.f();", "error: Wrong number of arguments - [method N.f]:Function"},
        run_error_case{"class K { function this(a) {} } new K();",
                       "error: Wrong number of arguments - [method K.this]:Function"},
        run_error_case{"var x = 5; x();", "error: Wrong type - 5:Integer, expected instance of function"},
        // The constructor of Object takes no arguments.
        run_error_case{"class K {} = typeof new K(); new K(1);",
                       "objecterror: Too many arguments - [native-method this]:NativeFunction"},
        run_error_case{"new Object(1, 2);", "error: Too many arguments - [native-method this]:NativeFunction"},
        run_error_case{"class K { function this(a) { super(a); } } new K(1);",
                       "error: Too many arguments - [native-method this]:NativeFunction"},
        run_error_case{"var o = new Object(); o.x();", "error: Object ([object Object]:Object) has no method - x"},
        run_error_case{"null.m();", "error:  (null) has no method - m"},
        // Constants refuse assignment, from outside and from inside.
        run_error_case{"namespace N { const c = 1; } N.c = 2;", "error: Attempt to set a read-only property c"},
        run_error_case{"const c = 1; c = 2;", "error: Attempt to set a read-only property c"},
        run_error_case{"namespace N { const c = 1; function f() { c = 2; } } N.f();",
                       "error: Attempt to set a read-only property c"},
        run_error_case{"class K { const c = 1; } var k = new K(); k.c = 2;", "error: Attempt to set a read-only property c"},
        // A name is defined once in a namespace.
        run_error_case{"namespace N { var a = 1; var a = 2; }", "error: const, var or method a already defined"},
        run_error_case{"function f() {} function f() {}", "error: const, var or method f already defined"},
        run_error_case{"class K { function m() {} property m(v) {} }", "error: const, var or method m already defined"},
        run_error_case{"class K {} class K {}", "error: const, var or method K already defined"},
        run_error_case{"namespace N {} N();",
                       "error: Wrong type - [object Namespace]:Namespace, expected instance of this namespace is not callable"},
        // Nested decorators bind the declaration's name once.
        run_error_case{"function @d(f, p) { return f; } @d 1 @d 2 @d 3 function x() { return 4; } = x();", "4"},
        run_error_case{"function @d(f, p) { return f; } @d 1 @d 2 class C { } = typeof C;", "class"}),
    by_source());

// GoogleTest runs a parameterized test with the cases of its own fixture class, so deriving one
// keeps this table apart from those of SyntaxError.
class DeclarationError : public SyntaxError {};
TEST_P(DeclarationError, NamesTheFaultAndItsLine) { check(); }

INSTANTIATE_TEST_SUITE_P(
    Declarations, DeclarationError,
    ::testing::Values(
        syntax_case{"function f x", "Expecting '(' or ':', found '<identifier>'", 1},
        syntax_case{"function 3() {}", "Expecting '<identifier>' or 'this', found '<integer>'", 1},
        syntax_case{"function f(a, 3) {}", "Expecting '<identifier>', found '<integer>'", 1},
        syntax_case{"function f :a b", "Expecting '{' or ':', found '<identifier>'", 1},
        syntax_case{"function f(a) x", "Expecting '{', found '<identifier>'", 1},
        syntax_case{"function f(a.., b) {}", "Expecting ')', found ','", 1},
        syntax_case{"function f(a, b = 1, b) {}", "Name already defined", 1},
        syntax_case{"function f() {\n function g() {}\n function g() {}\n}", "Name already defined", 3},
        syntax_case{"property p(v = 1) {}", "property requires one not optional argument", 1},
        syntax_case{"property p() {}", "property requires one not optional argument", 1},
        syntax_case{"function undefined(k, v, w) {}", "property undefined(k,v) handler requires two arguments", 1},
        syntax_case{"class 3 {}", "Expecting '<identifier>', found '<integer>'", 1},
        syntax_case{"class K : 3 {}", "Expecting '<identifier>' or '.', found '<integer>'", 1},
        syntax_case{"class K\n{\n = 1;\n}", " Expecting 'const', 'var', 'function' or 'property'", 3},
        syntax_case{"namespace N { if (x) y; }", " Expecting 'const', 'var', 'function' or 'property'", 1},
        syntax_case{"class K x", "Expecting '{', found '<identifier>'", 1},
        syntax_case{"@d function", "Expecting '(' or ':', found '<eof>'", 1}),
    by_source());

TEST_F(CompileFixture, ATypeWithoutSuperclassWarnsAndCompilesAsANamespace) {
  nlv::string_stream errors;
  // The old stream is kept because vm would otherwise go on pointing at errors after this function
  // returns. It is put back before the checks, so a failed check cannot skip that.
  nlv::stream* saved = vm->error;
  vm->error = &errors;
  std::string names = all_names("\ntype T { }");
  vm->error = saved;
  tool::wstring w = errors.text();
  // The stream collects wide text, which is converted to UTF-8 for a comparison with a plain
  // string. Matching it whole also shows that nothing else was written.
  EXPECT_EQ(std::string(tool::utf8_string(w.c_str(), w.length()).c_str()),
            "test.qv(2) : warning : 'type' without ': superclass', assuming namespace declaration\n");
  // NS as the parent marks a namespace; a class without a named parent would load #Object there.
  // The warning therefore does not stop the compile.
  EXPECT_NE(names.find("NS PUSH LIT NEWCLASS"), std::string::npos) << names;
}

}  // namespace

}  // namespace qvtest
