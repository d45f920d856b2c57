// Sends of a name to a String whose class holds a native under it: the
// interpreter notes the native for the next such send, which then takes it
// without the lookup. A send answered through the note must answer as the
// first send of its kind answers, before anything was noted.
#include <gtest/gtest.h>

#include <string>

#include "engine/function.h"
#include "engine/native_args.h"
#include "engine/object.h"
#include "engine/string_obj.h"
#include "tests/engine/interp_fixture.h"

using namespace nlv;

namespace qvtest {
namespace {

// The code of `this`'s first unit; -1 when `this` is no String, so a
// native reached with a receiver that should have raised tells itself.
value first_unit(VM& vm) {
  value self = native_args(vm).self();
  if (!is_string(self)) return int_value(-1);
  return int_value(string_chars(self)[0]);
}

const native_method first_unit_entry{&native_function_dispatch, "first", {.plain = first_unit}, nullptr};

class NativeSendTest : public InterpTest {
 protected:
  void SetUp() override {
    vm->string_class = make_class(*vm, undefined_value, sym("String"));
    ASSERT_TRUE(value_set_property(*vm, vm->string_class, sym("first"), native_entry_value(&first_unit_entry)));
    define_global("s", make_string_from_utf8(*vm, "ab", 2));
    define_global("t", make_string_from_utf8(*vm, "xy", 2));
    define_global("name", make_string_from_utf8(*vm, "first", 5));
  }

  // The body's outcome with nothing noted (a collection drops every note),
  // and again right after a plain send of `first` to a String has noted it.
  std::pair<std::string, std::string> both_ways(const std::string& body) {
    vm->collect_garbage();
    std::string fresh = outcome(assembler("AFRAME 2 0\n" + body));
    std::string noted = outcome(assembler("AFRAME 2 0\n" + plain_send + body));
    return {fresh, noted};
  }

  const std::string plain_send = "GREF #s\nPUSH\nLIT #first\nPUSH\nGREF #s\nPUSH\nSEND 2\n";
};

TEST_F(NativeSendTest, NotedNativesAnswerAsTheFirstSendOfTheirKind) {
  struct c {
    const char* what;
    std::string body;
    std::string expected;
  } cases[] = {
      {"the receiver is the lookup", plain_send + "RETURN", "97"},
      {"another String receives", "GREF #t\nPUSH\nLIT #first\nPUSH\nGREF #s\nPUSH\nSEND 2\nRETURN", "120"},
      {"a null receiver", "NULL\nPUSH\nLIT #first\nPUSH\nGREF #s\nPUSH\nSEND 2\nRETURN",
       "error 9  (null) has no method - first"},
      {"an undefined receiver", "UNDEFINED\nPUSH\nLIT #first\nPUSH\nGREF #s\nPUSH\nSEND 2\nRETURN",
       "error 9  (undefined) has no method - first"},
      {"a name that is a String", "GREF #s\nPUSH\nGREF #name\nPUSH\nGREF #s\nPUSH\nSEND 2\nRETURN",
       "error 9 String (\"ab\":String) has no method - \"first\":String"},
      {"a name the class lacks", "GREF #s\nPUSH\nLIT #second\nPUSH\nGREF #s\nPUSH\nSEND 2\nRETURN",
       "error 9 String (\"ab\":String) has no method - second"},
      {"the name sent to an Array", "GREF #s\nPUSH\nLIT #first\nPUSH\nLIT 0\nNEWVECTOR\nPUSH\nSEND 2\nRETURN",
       "error 9 String (\"ab\":String) has no method - first"},
      {"the name sent to an Integer", "LIT 5\nPUSH\nLIT #first\nPUSH\nLIT 5\nPUSH\nSEND 2\nRETURN",
       "error 9 Integer (5:Integer) has no method - first"},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(k.what);
    auto [fresh, noted] = both_ways(k.body);
    EXPECT_EQ(fresh, k.expected);
    EXPECT_EQ(noted, fresh);
  }
}

TEST_F(NativeSendTest, ANoteFollowsTheMemberOfTheClass) {
  // The member given another value, then deleted: each send after answers
  // by the class as it is then.
  EXPECT_EQ(outcome(assembler("AFRAME 2 0\n" + plain_send + "RETURN")), "97");
  ASSERT_TRUE(value_set_property(*vm, vm->string_class, sym("first"), int_value(3)));
  std::string replaced = outcome(assembler("AFRAME 2 0\n" + plain_send + "RETURN"));
  EXPECT_NE(replaced, "97");
  EXPECT_EQ(replaced.rfind("error ", 0), 0u) << replaced;
  ASSERT_TRUE(value_set_property(*vm, vm->string_class, sym("first"), native_entry_value(&first_unit_entry)));
  EXPECT_EQ(outcome(assembler("AFRAME 2 0\n" + plain_send + "RETURN")), "97");
}

}  // namespace
}  // namespace qvtest
