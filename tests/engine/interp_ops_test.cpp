// The variable, member and item opcodes decide their common cases inline;
// these cases sit just beside the common ones and must still get the full
// rules: constants, Properties, inherited members, table-state objects,
// deleted members and arrays that have outgrown their cells.
#include "engine/member_access.h"
#include "engine/vector.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

// A global Property gp (reads answer 7, writes go to `stored`), a constant
// global k, a class B with a constant c and the Property p, a class K
// derived from B, and an instance o of K with the own member x = 1.
class QuickPaths : public InterpTest {
 protected:
  void SetUp() override {
    define_global("stored", undefined_value);
    assembler a(
        "AFRAME 2 0\n"
        "LIT %p\nCLOSE 1\nGSETNS #gp\nLIT 3\nGSETC #k\n"
        "UNDEFINED\nPUSH\nLIT #B\nNEWCLASS 1\nGSETNS #B\n"
        "PUSH_NS\nLIT 5\nGSETC #c\nLIT %p\nCLOSE 1\nGSETC #p\nPOP_NS\n"
        "GREF #B\nPUSH\nLIT #K\nNEWCLASS 1\nGSETNS #K\n"
        "GREF #K\nNEWOBJECT 0\nGSETNS #o\n"
        "GREF #o\nPUSH\nLIT #x\nPUSH\nLIT 1\nSETP\nRETURN");
    a.function("p", "AFRAME 2 1\nEREF 0 3\nBRUNDEF @get\nGSET #stored\nRETURN\nget: LIT 7\nRETURN");
    run(a);
  }

  value get(const char* key) { return run(std::string("GREF #o\nPUSH\nLIT #") + key + "\nGETP\nRETURN"); }
  int set(const char* key, int v, std::string* message = nullptr) {
    return raised(std::string("GREF #o\nPUSH\nLIT #") + key + "\nPUSH\nLIT " + std::to_string(v) +
                      "\nSETP\nRETURN",
                  message);
  }
};

TEST_F(QuickPaths, GlobalsThatAreConstantsOrPropertiesTakeTheFullRules) {
  EXPECT_EQ(run("GREF #gp\nRETURN"), int_value(7));
  EXPECT_EQ(run("LIT 11\nGSET #gp\nGREF #gp\nRETURN"), int_value(7));
  EXPECT_EQ(global("stored"), int_value(11));
  std::string message;
  EXPECT_EQ(raised("LIT 4\nGSET #k\nRETURN", &message), error_read_only);
  EXPECT_EQ(message, "Attempt to set a read-only property k");
  EXPECT_EQ(run("GREF #k\nRETURN"), int_value(3));
}

TEST_F(QuickPaths, GlobalsOfATableStateNamespace) {
  // Enough globals to put the namespace in table state, then more to grow it.
  for (int i = 0; i < 40; ++i) define_global(("v" + std::to_string(i)).c_str(), int_value(i));
  for (int i = 0; i < 40; ++i) {
    std::string name = "v" + std::to_string(i);
    EXPECT_EQ(run("GREF #" + name + "\nPUSH\nLIT 100\nADD\nGSET #" + name + "\nGREF #" + name + "\nRETURN"),
              int_value(i + 100))
        << name;
  }
  EXPECT_EQ(raised("LIT 4\nGSET #k\nRETURN"), error_read_only);
  EXPECT_EQ(run("GREF #gp\nRETURN"), int_value(7));
}

TEST_F(QuickPaths, MembersFoundAlongTheClassChain) {
  EXPECT_EQ(get("x"), int_value(1));
  EXPECT_EQ(get("c"), int_value(5));
  EXPECT_EQ(get("p"), int_value(7));
  value cls = get("prototype");
  EXPECT_EQ(cls, global("K"));
  EXPECT_EQ(get("missing"), undefined_value);
  std::string message;
  EXPECT_EQ(set("c", 6, &message), 16);
  EXPECT_EQ(message, "Attempt to set a read-only property c");
  EXPECT_EQ(set("p", 12), -1);
  EXPECT_EQ(global("stored"), int_value(12));
  EXPECT_EQ(set("x", 2), -1);
  EXPECT_EQ(get("x"), int_value(2));
}

TEST_F(QuickPaths, OwnConstantsAndPropertiesOfAnObject) {
  object_define_member(*vm, global("o"), sym("oc"), int_value(8));
  std::string message;
  EXPECT_EQ(set("oc", 9, &message), 16);
  EXPECT_EQ(message, "Attempt to set a read-only property oc");
  EXPECT_EQ(get("oc"), int_value(8));
  assembler a("AFRAME 2 0\nGREF #o\nPUSH\nLIT #op\nPUSH\nLIT %p\nCLOSE 1\nSETPM\nRETURN");
  a.function("p", "AFRAME 2 1\nEREF 0 3\nBRUNDEF @get\nGSET #stored\nRETURN\nget: LIT 17\nRETURN");
  run(a);
  EXPECT_EQ(get("op"), int_value(17));
  EXPECT_EQ(set("op", 13), -1);
  EXPECT_EQ(global("stored"), int_value(13));
  EXPECT_EQ(get("op"), int_value(17));
}

TEST_F(QuickPaths, ADeletedOwnMemberUncoversTheClassMember) {
  run("GREF #B\nPUSH\nLIT #shared\nPUSH\nLIT 1\nSETP\nRETURN");
  EXPECT_EQ(set("shared", 2), -1);
  EXPECT_EQ(get("shared"), int_value(2));
  EXPECT_EQ(run("GREF #o\nPUSH\nLIT #shared\nDELP\nRETURN"), true_value);
  EXPECT_EQ(get("shared"), int_value(1));
  // Classes take no deletes.
  EXPECT_EQ(run("GREF #B\nPUSH\nLIT #shared\nDELP\nRETURN"), false_value);
  EXPECT_EQ(get("shared"), int_value(1));
  EXPECT_EQ(run("LIT 2\nGSETNEW #gone\nGDEL #gone\nLIT 3\nGSETNEW #gone\nGREF #gone\nRETURN"),
            int_value(3));
}

TEST_F(QuickPaths, MembersOfATableStateObject) {
  for (int i = 0; i < 40; ++i) EXPECT_EQ(set(("m" + std::to_string(i)).c_str(), i), -1);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(set(("m" + std::to_string(i)).c_str(), i + 50), -1);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(get(("m" + std::to_string(i)).c_str()), int_value(i + 50));
  EXPECT_EQ(get("c"), int_value(5));
  EXPECT_EQ(get("x"), int_value(1));
}

TEST_F(InterpTest, ItemsOfAnArrayThatOutgrewItsCells) {
  // a = [] then a[5] = 1 moves the cells; `a` still names the first vector.
  run("LIT 0\nNEWVECTOR\nGSETNEW #a\nGREF #a\nPUSH\nLIT 5\nPUSH\nLIT 1\nVSET\nRETURN");
  EXPECT_EQ(run("GREF #a\nPUSH\nLIT 5\nVREF\nRETURN"), int_value(1));
  EXPECT_EQ(run("GREF #a\nPUSH\nLIT 2\nPUSH\nNOTHING\nVSET\nGREF #a\nPUSH\nLIT 2\nVREF\nRETURN"),
            undefined_value);
  EXPECT_EQ(run("GREF #a\nPUSH\nLIT 3\nPUSH\nLIT 4\nVSET\nGREF #a\nPUSH\nLIT 3\nVREF\nRETURN"),
            int_value(4));
  std::string message;
  EXPECT_EQ(raised("GREF #a\nPUSH\nLIT 6\nVREF\nRETURN", &message), error_index_out_of_bounds);
  EXPECT_EQ(raised("GREF #a\nPUSH\nLIT -1\nVREF\nRETURN"), error_index_out_of_bounds);
  EXPECT_EQ(raised("GREF #a\nPUSH\nLIT -1\nPUSH\nLIT 0\nVSET\nRETURN"), error_index_out_of_bounds);
  EXPECT_EQ(run("GREF #a\nPUSH\nLIT #x\nVREF\nRETURN"), undefined_value);
  // A write past the end grows the array.
  EXPECT_EQ(run("GREF #a\nPUSH\nLIT 9\nPUSH\nLIT 2\nVSET\nGREF #a\nPUSH\nLIT 9\nVREF\nRETURN"),
            int_value(2));
  EXPECT_EQ(array_size(*vm, global("a")), 10);
}

}  // namespace
}  // namespace qvtest
