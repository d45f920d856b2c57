// The code of expressions: operators, l-values, calls, literals.
#include "tests/compiler/compile_fixture.h"

namespace qvtest {

namespace {

// Compiles one statement per case and matches the opcode names against an expected sequence, which
// may be just a part of the output: a case such as EQ_STRONG names the single opcode that matters.
// A bar in the expected text separates the code of one function from the next. The tests after the
// table use listing() and error_of() instead, because opcode names alone do not show operands,
// argument counts or messages.
TEST_P(CompiledNames, CompilesTo) { check(); }

// Several sequences depend on their order. For i++ with i at 5, INC gives 6, GSET stores it and
// DEC turns the result back into 5, so no copy is kept. In o.p += 2, DUP2 copies object and key
// because GETP uses up one pair and SETP needs another. The swap (a, b) = (b, a) loads both
// right-hand values before the first GSET, or one variable would be overwritten too early. In
// o.m(1), OVER copies the object below the method name to serve as receiver.
INSTANTIATE_TEST_SUITE_P(
    Operators, CompiledNames,
    ::testing::Values(
        names_case{"x = a, b;", "GREF GSET GREF NOTHING"},
        names_case{"(a, b) = (b, a);", "RESET_RVAL GREF RESET_RVAL PUSH_RVAL GREF GSET POP_RVAL GSET"},
        names_case{"i++;", "GREF INC GSET DEC"}, names_case{"++i;", "GREF INC GSET NOTHING"},
        names_case{"o.p += 2;", "GREF PUSH LIT DUP2 GETP PUSH LIT ADD SETP"},
        names_case{"a[i] = 1;", "GREF PUSH GREF PUSH LIT VSET"},
        names_case{"x = a || b && c;", "GREF BRT GREF BRF GREF GSET"},
        names_case{"x = a ? b : c;", "GREF BRF GREF BR GREF GSET"},
        names_case{"x = a === b;", "EQ_STRONG"}, names_case{"x = a !== b;", "NE_STRONG"},
        names_case{"if ((a, b) == (1, 2)) x;", "GREF PUSH_RVAL GREF STACK_RVAL RESET_RVAL LIT PUSH_RVAL LIT EQ_M BRF"},
        // A list element that computed its value turns the list into values:
        // the value waits on the stack while the names before it load.
        names_case{"if ((a, \"s\") == (1, 2)) x;",
                  "RESET_RVAL LIT PUSH RESET_RVAL GREF PUSH_RVAL DROP STACK_RVAL RESET_RVAL LIT PUSH_RVAL LIT EQ_M"},
        names_case{"if ((o.p, b) == (1, 2)) x;", "GREF PUSH LIT GETP RESET_RVAL PUSH_RVAL GREF STACK_RVAL"},
        // Computed values on the left compare with their count.
        names_case{"x = (a, b) == (1, 2);", "GREF RESET_RVAL PUSH_RVAL GREF STACK_RVAL LIT RESET_RVAL PUSH_RVAL LIT EQ_M"},
        names_case{"x = a <<< 1 >>> 2;", "USHL PUSH LIT USHR"},
        names_case{"x = !a instanceof B;", "GREF NOT PUSH GREF INSTANCEOF GSET"},
        names_case{"x = a !instanceof B;", "INSTANCEOF NOT"}, names_case{"x = a !like b;", "LIKE NOT"},
        names_case{"x = s ~/ t ~% u /~ v %~ w;", "CAR PUSH GREF CDR PUSH GREF RCAR PUSH GREF RCDR"},
        names_case{"x = typeof a;", "TYPEOF"}, names_case{"x = ~a;", "BNOT"}, names_case{"x = !!a;", "NOT NOT"},
        names_case{"x = (k in o);", "GREF PUSH GREF IN"},
        names_case{"f(1, 2);", "GREF PUSH PUSHSCOPE LIT PUSH LIT PUSH CALL"},
        names_case{"o.m(1);", "GREF PUSH LIT PUSH OVER LIT PUSH SEND"},
        names_case{"o.(k);", "GREF PUSH GREF GETP"},
        names_case{"obj.m {a: 1};", "PUSH OVER GREF NEWOBJECT PUSH PUSH LIT PUSH LIT SETP DROP PUSH SEND"},
        names_case{"print {a: 1};", "GREF PUSH PUSHSCOPE GREF NEWOBJECT"},
        names_case{"x = a[..3];", "PUSH NOTHING PUSH LIT GETRANGE"}, names_case{"x = a[2..];", "LIT PUSH NOTHING GETRANGE"},
        names_case{"x = a[1..2];", "GETRANGE"}, names_case{"x = a#sym;", "GREF PUSH LIT VREF"},
        names_case{"x = {x, y: 2};", "PUSH PUSH LIT PUSH UNDEFINED SETP DROP PUSH PUSH LIT PUSH LIT SETP DROP"},
        names_case{"x = {:Point x: 1};", "GREF NEWOBJECT PUSH PUSH"},
        names_case{"x = [1, 2,];", "LIT PUSH LIT PUSH LIT NEWVECTOR"}, names_case{"x = [];", "LIT NEWVECTOR"},
        names_case{"x = /a+b/gi;", "GREF NEWOBJECT LIT PUSH LIT PUSH SEND DROP"},
        names_case{"x = new a.b.Foo(1);", "GREF PUSH LIT GETP PUSH LIT GETP NEWOBJECT LIT PUSH SEND DROP"},
        names_case{"x = new a b();", "GREF PUSH LIT GETP NEWOBJECT SEND DROP"},
        names_case{"x = \\name;", "LIT GSET"}, names_case{"x = true;", "T GSET"}, names_case{"x = false;", "F GSET"},
        names_case{"x = undefined;", "UNDEFINED GSET"}, names_case{"x = null;", "NULL GSET"},
        names_case{"x = __TRACE__;", "TRACE"}, names_case{"delete o.p;", "GREF PUSH LIT DELP"},
        names_case{"delete a[1];", "VDEL"}, names_case{"delete v;", "GDEL"},
        names_case{"function f() { var l; delete l; }", "| AFRAME FRAME UNDEFINED ESET UNFRAME"},
        names_case{"function f() { return this function; }", "THIS_FUNCTION"},
        names_case{"$log(x = {x} and y);", "GREF PUSH PUSHSCOPE LIT PUSH GREF PUSH LIT PUSH CALL"},
        names_case{"$log(\"plain\");", "PUSHSCOPE LIT PUSH CALL"}),
    by_source());

// The five counted values are the callee, the scope, the text "x = ", the value of x and the text
// " and y". The texts keep their spaces, since the pieces are passed on as written.
TEST_F(CompileFixture, AStringizerCallPassesTextPiecesAndValues) {
  std::string l = listing("$log(x = {x} and y);");
  EXPECT_NE(l.find("\"x = \""), std::string::npos);
  EXPECT_NE(l.find("\" and y\""), std::string::npos);
  EXPECT_NE(l.find("CALL 5"), std::string::npos);
}

TEST_F(CompileFixture, CallCountsIncludeCalleeAndReceiver) {
  // Two arguments plus the callee and the receiver make 4.
  EXPECT_NE(listing("f(1, 2);").find("CALL 4"), std::string::npos);
  EXPECT_NE(listing("o.m();").find("SEND 2"), std::string::npos);
  // The pattern is sent with a second argument although no flags are written, so the count is 4
  // here too.
  EXPECT_NE(listing("x = /a/;").find("SEND 4"), std::string::npos);
}

// The count is held in one byte and includes callee and receiver: 253 arguments give 255, the
// largest that fits, and 254 would give 256. Both sides of the bound are tested.
TEST_F(CompileFixture, TooManyArgumentsAreASyntaxError) {
  std::string args;
  for (int i = 0; i < 254; ++i) args += (i ? ",1" : "1");
  // Comparing the found position with 0 checks how the message begins and leaves its remainder
  // open.
  EXPECT_EQ(error_of("f(" + args + ");").find("Bad syntax : Too many arguments"), 0u);
  std::string fewer;
  for (int i = 0; i < 253; ++i) fewer += (i ? ",1" : "1");
  EXPECT_EQ(error_of("f(" + fewer + ");"), "");
  EXPECT_NE(listing("f(" + fewer + ");").find("CALL 255"), std::string::npos);
}

// The first operand of EREF counts frames outward and the second picks a slot, so EREF 1 1 in the
// inner function reads slot 1 of f's frame. A plain this would belong to the inner function's own
// call.
TEST_F(CompileFixture, ThisSuperReachesTheOuterFunctionsThis) {
  std::string l = listing("function f() { return function() { return this super; }; }");
  EXPECT_NE(l.find("EREF 1 1"), std::string::npos) << l;
}

}  // namespace

}  // namespace qvtest
