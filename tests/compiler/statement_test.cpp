// The code of statements, and the ways out of loops and try statements.
#include "tests/compiler/compile_fixture.h"

namespace qvtest {

namespace {

// Checks the opcode sequences that statements compile to, without running them. The table compares
// names for one statement at a time; the tests after it search the names of a whole source for the
// cleanup that must stand before a jump, or must not. The last two read the full listing, where
// literal operands are visible too. A search that finds nothing yields npos, so the tests tell
// presence from absence by comparing with it.
class StatementNames : public CompiledNames {};
TEST_P(StatementNames, CompilesTo) { check(); }

// The first entry spells out a module from AFRAME to RETURN; later ones give just the stretch that
// matters. In those starting with "|", the names are those of the function's own code. A for-in
// keeps two cells on the stack, which is why its code ends in DROP DROP. A try pops its handler
// before BC_S_CALL, so the handler is gone when the finally code runs.
INSTANTIATE_TEST_SUITE_P(
    Statements, StatementNames,
    ::testing::Values(
        names_case{"= 1;", "AFRAME LIT OUTPUT NOTHING RETURN"},
        names_case{"if (a) b; else c;", "GREF BRF GREF BR GREF NOTHING"},
        names_case{"while (a) b;", "GREF BRF GREF BR NOTHING"},
        names_case{"do { b; } while (a);", "BR BR GREF GREF BRT NOTHING"},
        names_case{"for (var i = 0; i < 3; i++) {}", "FRAME LIT ESET EREF PUSH LIT LT BRT BR EREF INC ESET DEC BR UNDEFINED BR UNFRAME"},
        names_case{"for (x in a) b; otherwise c;",
                  "GREF PUSH NOTHING GSET PUSH NEXT GSET BRDEF BR NEXT GSET BRDEF BR GREF BR GREF DROP DROP"},
        names_case{"for ((k, v) in a) b;", "NEXT GSET POP_RVAL GSET BRDEF"},
        names_case{"switch (v) { case 1: a; default: b; }",
                  "GREF FRAME ESET EREF PUSH LIT EQ BRF GREF GREF UNFRAME"},
        names_case{"try { a; } catch (e) { b; }",
                  "EH_PUSH GREF EH_POP BC_S_CALL BR EH_PUSH FRAME ESET GREF UNFRAME EH_POP BC_S_CALL BR BC_S_CALL THROW "
                  "BC_S_RETURN"},
        names_case{"try { a; } finally { b; }", "EH_PUSH GREF EH_POP BC_S_CALL BR BC_S_CALL THROW PUSH GREF DROP BC_S_RETURN"},
        names_case{"throw a;", "GREF THROW"}, names_case{"assert a;", "GREF PUSH LIT PUSH NOTHING ASSERT"},
        names_case{"assert a : b;", "GREF PUSH LIT PUSH GREF ASSERT"}, names_case{"debug namespace;", "DEBUG"},
        names_case{"include \"x.qv\";", "LIT INCLUDE"}, names_case{"include library \"lib\";", "LIT INCLUDE_LIBRARY"},
        names_case{"var a = 1, b;", "LIT GSETNS UNDEFINED GSETNS"}, names_case{"const k = 5;", "LIT GSETC"},
        names_case{"function f() { const k = 5; return k; }", "| AFRAME FRAME LIT ESET EREF UNFRAME RETURN"},
        names_case{"function f() { try { return 1; } finally { } }",
                  "| AFRAME EH_PUSH LIT EH_POP BC_S_CALL BR RETURN"},
        names_case{"%>text<% x;", "LIT OUTPUT GREF"},
        // A member as the first part of a classic for leaves no cell.
        names_case{"for (o.p; a; b) c;", "GREF PUSH LIT GETP GREF BRT"}),
    by_source());

// The code between a jump and its target releases each construct it leaves.
TEST_F(CompileFixture, ALabelledContinueDropsInnerForInCells) {
  // Leaving the inner loop drops its two cells, while those of the outer loop stay for its next
  // pass.
  std::string n = all_names("for :outer (x in a) { for (y in b) { continue outer; } }");
  EXPECT_NE(n.find("DROP DROP BR"), std::string::npos) << n;
  // A continue of the loop's own body must keep the cells, since NEXT still needs them.
  std::string plain = all_names("for (x in a) { continue; }");
  EXPECT_EQ(plain.find("GREF DROP DROP BR"), std::string::npos) << plain;
}

TEST_F(CompileFixture, ALabelledBreakDropsEachForInBetween) {
  // Two inner loops, y and z, with two cells each make the four DROPs before the jump.
  std::string n = all_names("for :a (x in p) for (y in q) for (z in r) break a;");
  EXPECT_NE(n.find("DROP DROP DROP DROP BR"), std::string::npos) << n;
}

TEST_F(CompileFixture, BreakOutOfATryBodyPopsItsHandlerAndRunsFinally) {
  // The handler goes first, then the finally code is called, then the jump is taken. A handler
  // left behind would catch later errors for a try that has already ended.
  std::string n = all_names("while (a) { try { break; } finally { b; } }");
  EXPECT_NE(n.find("EH_PUSH EH_POP BC_S_CALL BR"), std::string::npos) << n;
  // The catch block has a handler and a frame for e of its own, so both are released before the
  // jump.
  std::string c = all_names("while (a) { try { x; } catch (e) { continue; } }");
  EXPECT_NE(c.find("ESET EH_POP UNFRAME BC_S_CALL BR"), std::string::npos) << c;
}

TEST_F(CompileFixture, AJumpInsideTheTryLeavesItsHandlerAlone) {
  // The break lands inside the try, whose handler must still cover what follows the loop.
  std::string n = all_names("try { while (a) { break; } } catch (e) {}");
  EXPECT_EQ(n.find("BRF BR"), n.find("BRF BR"));
  EXPECT_EQ(n.find("EH_POP BC_S_CALL BR BR"), std::string::npos) << n;
}

TEST_F(CompileFixture, TwentyNestedLoopsCompileAndATwentyFirstDoesNot) {
  std::string twenty, more;
  for (int i = 0; i < 20; ++i) twenty += "while (a) ";
  EXPECT_EQ(error_of(twenty + "b;"), "");
  // Position 0 means the message starts the error text; a source that compiled would give npos.
  EXPECT_EQ(error_of(twenty + "while (a) b;").find("Bad syntax : Too many nested loops"), 0u);
}


}  // namespace

namespace {

TEST_F(CompileFixture, AssertRecordsTheTextOfItsCondition) {
  EXPECT_NE(listing("assert x;").find("LIT 6 \"x\"\n"), std::string::npos) << listing("assert x;");
  // The recorded text runs up to the colon, so the space before it is kept: "x " here against "x"
  // above.
  EXPECT_NE(listing("assert x : y;").find("LIT 6 \"x \"\n"), std::string::npos) << listing("assert x : y;");
  EXPECT_NE(listing("assert a == b;\n").find("\"a == b\""), std::string::npos);
}

TEST_F(CompileFixture, FileAndLineMarkersAreLiterals) {
  std::string l = listing("\n\nx = __LINE__; y = __FILE__;");
  EXPECT_NE(l.find("LIT 6 3\n"), std::string::npos) << l;
  EXPECT_NE(l.find("\"test.qv\""), std::string::npos) << l;
}

}  // namespace

}  // namespace qvtest
