// Syntax errors: the message texts and the line they name.
#include "tests/compiler/compile_fixture.h"

namespace qvtest {

namespace {

// Compiles malformed sources and checks which message comes out and which line it names. The table
// holds one source, message and line per case, judged by the suite's check(); the tests after it
// call error_of(), which returns an empty string for a source that compiles. Those tests cover
// what a single failing compilation cannot show: that the compiler's state is reset afterwards,
// and at what length a token becomes too long. Lines count from 1 and name the place where reading
// stopped, which may be well below the start of the statement.
TEST_P(SyntaxError, NamesTheFaultAndItsLine) { check(); }

INSTANTIATE_TEST_SUITE_P(
    Messages, SyntaxError,
    ::testing::Values(
        syntax_case{"x = ;", "Expecting a primary expression", 1},
        syntax_case{"\n\n3 = x;", "attempt to modify constant", 3},
        syntax_case{"f() = 1;", "Expecting an lvalue", 1},
        syntax_case{"function f() { this = 1; }", "attempt to modify constant", 1},
        syntax_case{"true = 1;", "attempt to modify constant", 1},
        syntax_case{"delete 3;", "attempt to delete constant", 1},
        syntax_case{"x = a ! b;", "'!' is invalid here", 1},
        syntax_case{"x = a.;", "Expecting a property selector", 1},
        syntax_case{"x = \\3;", "Expecting literal symbol, array, object or regexp", 1},
        syntax_case{"x = new 3;", "Expecting class name or '('", 1},
        syntax_case{"x = new Foo;", "Expecting class name or '('", 1},
        syntax_case{"x = super.m();", "Use of super outside of a method", 1},
        syntax_case{"function f() { return this super; }", "no 'this' at this level", 1},
        syntax_case{"x = this;", " 'this' is available only inside function body", 1},
        syntax_case{"(a, b).c;", "only simple expressions in lists", 1},
        syntax_case{"(o.p, o.q) = (1, 2);", "only simple expressions in lists", 1},
        syntax_case{"(a, f()) = (1, 2);", "only simple expressions in lists", 1},
        syntax_case{"(a, b + 1)++;", "only simple expressions in lists", 1},
        syntax_case{"(a, b + 1)[0];", "only simple expressions in lists", 1},
        syntax_case{"x = - -y;", "Expecting a primary expression", 1},
        syntax_case{"if (k in o) x;", "Expecting ')', found 'in'", 1},
        syntax_case{"f([1, 2].length);", "Expecting ')', found '.'", 1},
        syntax_case{"x = (1;", "Expecting ')', found ';'", 1},
        syntax_case{"break;", "Break outside of loop or switch", 1},
        syntax_case{"continue;", "Continue outside of loop", 1},
        syntax_case{"switch (x) { case 1: continue; }", "Continue outside of loop", 1},
        syntax_case{"while (a) break nowhere;", "Loop with such name is not found", 1},
        syntax_case{"while : (a) x;", "Expecting name of the loop", 1},
        syntax_case{"switch (x) { y; }", "Expecting 'case' | 'default'", 1},
        syntax_case{"case 1: x;", "'case' outside of switch", 1},
        syntax_case{"default: x;", "'default' outside of switch", 1},
        syntax_case{"{ const k; }", "Expecting '=' and constant intialization", 1},
        syntax_case{"const k;", "Expecting '=' and constant initialization ", 1},
        syntax_case{"debug x;", "expecting 'namespace' or 'stacktrace' after the 'debug'", 1},
        syntax_case{"{ var a; var a; }", "Name already defined", 1},
        syntax_case{"function f(a, a) {}", "Name already defined", 1},
        syntax_case{"do x++; while (k);", "Expecting 'while', found ';'", 1},
        syntax_case{"for (; i < 3; i++) x;", "Expecting a primary expression", 1},
        syntax_case{"function f() { include \"x\"; }", "Expecting a primary expression", 1},
        syntax_case{"try { } x;", "Expecting 'catch' or 'finally', found '<identifier>'", 1},
        syntax_case{"throw x", "Expecting ';', found '<eof>'", 1},
        syntax_case{"if (a) var x = 1;", "Expecting a primary expression", 1},
        syntax_case{"property p(a, b) {}", "property requires one not optional argument", 1},
        syntax_case{"function undefined(k) {}", "property undefined(k,v) handler requires two arguments", 1},
        syntax_case{"function a.+() {}", "Expecting symbol or property name", 1},
        syntax_case{"function a#s() {}", "Expecting property name", 1},
        syntax_case{"class K { x = 1; }", " Expecting 'const', 'var', 'function' or 'property'", 1},
        syntax_case{"@d class 3", "Expecting a class name", 1},
        syntax_case{"@d 1 2", "Expecting function or lambda declaration", 1},
        syntax_case{"@d +", "Expecting a primary expression (decorator parameter)", 1},
        syntax_case{"$s(a {b c);", "Expecting '}', found '<identifier>'", 1},
        syntax_case{"x = 1\n+\n;", "Expecting a primary expression", 3},
        syntax_case{"x = \xc3\xa9;", "invalid character", 1},
        // Lexical errors; an error at the end of the input is on the last line.
        syntax_case{"x = 1;\ny = \"abc\n\n", "end of file in literal string", 3},
        syntax_case{"x = `abc", "end of file in literal string", 1},
        syntax_case{"x = /abc\n", "end of file in literal regexp", 1},
        syntax_case{"x = /abc\\/", "end of file in literal regexp", 1},
        syntax_case{"$s(a b\n\n", "end of file in stringizer expression", 2},
        syntax_case{"x = 1;\ny = 'ab';", "Expecting a closing single quote", 2},
        syntax_case{"x = '';", "Expecting a closing single quote", 1},
        syntax_case{"x = \"a\nb\nc\" +\n;", "Expecting a primary expression", 4},
        syntax_case{"#!/usr/bin/qv\nx = ;", "Expecting a primary expression", 2},
        syntax_case{"\xef\xbb\xbfx = ;", "Expecting a primary expression", 1},
        syntax_case{"/* a\nb */ x = ;", "Expecting a primary expression", 2},
        // Unclosed constructs at the end of the input.
        syntax_case{"{\n x = 1;\n", "Expecting a primary expression", 2},
        syntax_case{"switch (x) { case 1: y;", "Expecting '}', found '<eof>'", 1},
        syntax_case{"x = [1, 2\n", "Expecting ']', found '<eof>'", 1},
        syntax_case{"x = {a: 1\n", "Expecting '}', found '<eof>'", 1},
        syntax_case{"f(1,\n2", "Expecting ')', found '<eof>'", 2},
        syntax_case{"o.m(1", "Expecting ')', found '<eof>'", 1},
        syntax_case{"x = a[1;", "Expecting ']', found ';'", 1},
        syntax_case{"x = a ? b c;", "Expecting ':', found '<identifier>'", 1},
        syntax_case{"for (var i = 0; i < 3; i++ x;", "Expecting ')', found '<identifier>'", 1},
        syntax_case{"for (x y) z;", "Expecting ';', found '<identifier>'", 1},
        syntax_case{"try { } catch e { }", "Expecting '(', found '<identifier>'", 1},
        syntax_case{"var 3;", "Expecting '<identifier>' or '(', found '<integer>'", 1},
        syntax_case{"var (a, 3) = f();", "Expecting '<identifier>', found '<integer>'", 1},
        syntax_case{"var (a b) = f();", "Expecting ',' or ')', found '<identifier>'", 1},
        syntax_case{"include 3;", "Expecting '<string>', found '<integer>'", 1},
        // Targets that cannot be assigned or deleted.
        syntax_case{"++3;", "attempt to modify constant", 1},
        syntax_case{"true++;", "attempt to modify constant", 1},
        syntax_case{"null++;", "Expecting an lvalue", 1},
        syntax_case{"(a, 1) = (1, 2);", "attempt to modify constant", 1},
        syntax_case{"function f() { const c = 1; c = 2; }", "attempt to modify constant", 1},
        syntax_case{"function f() { const c = 1; c += 2; }", "attempt to modify constant", 1},
        syntax_case{"f()++;", "Expecting an lvalue", 1},
        syntax_case{"x = (a + 1) = 2;", "Expecting an lvalue", 1},
        syntax_case{"delete f();", "Expecting an lvalue", 1},
        syntax_case{"function f() { delete this; }", "attempt to delete constant", 1},
        syntax_case{"delete undefined;", "attempt to delete constant", 1},
        syntax_case{"x = -!y;", "Expecting a primary expression", 1},
        syntax_case{"x = typeof typeof y;", "Expecting a primary expression", 1},
        syntax_case{"x = function;", "Expecting a primary expression", 1},
        syntax_case{"if (a) x; else var y;", "Expecting a primary expression", 1},
        syntax_case{"x = o.+;", "Expecting a property selector", 1},
        syntax_case{"x = a !in b;", "'!' is invalid here", 1},
        syntax_case{"for (o.p in a) x;", "for-in variable must be a name", 1},
        syntax_case{"for (a[0] in b) x;", "for-in variable must be a name", 1},
        syntax_case{"for (o#s in b) x;", "for-in variable must be a name", 1},
        syntax_case{"for (f() in a) x;", "Expecting an lvalue", 1},
        syntax_case{"for (3 in a) x;", "attempt to modify constant", 1}),
    by_source());

TEST_F(CompileFixture, AfterASyntaxErrorTheNextCompilationStartsClean) {
  // The error strikes inside a function and a nested block, after the local a is declared, so
  // several scopes are open when compilation is abandoned. The check against "" makes sure that it
  // really failed; without that, the rest would prove nothing about recovery.
  EXPECT_NE(error_of("function f() { { var a; x = ; } }"), "");
  // A plain assignment is enough to expose leftovers, because how y is compiled depends on the
  // scopes the compiler believes it is in.
  nlv::value code = code_of(compile("y = 2;"));
  // The whole sequence is compared, not a part of it. GSET shows that y is stored as a global, and
  // no instruction from the abandoned function appears before or after it.
  EXPECT_EQ(nlv::opcode_names(*vm, code), "AFRAME LIT GSET NOTHING RETURN");
  // No scope may remain linked once a compilation is over; one left from f would be searched for
  // names by the next source.
  EXPECT_EQ(comp().scope_chain, nullptr);
  // The count of open frames must be back at zero as well, or later code would address its
  // variables from the wrong depth.
  EXPECT_EQ(comp().frame_count, 0);
}

}  // namespace

namespace {

// Texts longer than the token text: each kind of token names its own fault
// on the line where it stands.
TEST_F(CompileFixture, OverlongTokensAreSyntaxErrorsOnTheirLine) {
  // The first of a pair that fixes the limit: 255 flags still fit, and one more is refused.
  // Repeating the same flag is no error in itself, so the length alone decides.
  EXPECT_EQ(error_of("x = 1;\nx = /a/" + std::string(255, 'g') + ";"), "");
  EXPECT_EQ(error_of("x = 1;\nx = /a/" + std::string(256, 'g') + ";"),
            "Bad syntax : too many regexp flags\n\ttest.qv\t2");
  EXPECT_EQ(error_of("\nx = " + std::string(255, 'v') + ";"), "");
  EXPECT_EQ(error_of("\nx = " + std::string(256, 'v') + ";"), "Bad syntax : identifier too long\n\ttest.qv\t2");
  // A symbol written with # has its own wording, "identifier is too long", while a bare name gives
  // "identifier too long". The two must not be merged without changing both expectations.
  EXPECT_EQ(error_of("\nx = #" + std::string(256, 's') + ";"), "Bad syntax : identifier is too long\n\ttest.qv\t2");
  EXPECT_EQ(error_of("\n\nx = " + std::string(300, '7') + ";"), "Bad syntax : number too long\n\ttest.qv\t3");
}

}  // namespace

}  // namespace qvtest
