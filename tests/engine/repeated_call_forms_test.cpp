// The forms a repeated call (engine/native_entry.h) takes once it has noted
// its callee: given exactly the parameters the callee names, or fewer or
// more. Each form is taken from the second call of a run of calls of one
// callee with one count on: every call of the run must set up its frame
// as the first did, and the caller's argument area must be put back after
// each.
#include <memory>
#include <vector>

#include "engine/native_entry.h"
#include "engine/roots.h"
#include "tests/engine/interp_fixture.h"

namespace qvtest {
namespace {

using namespace nlv;

TEST_F(InterpTest, RepeatedCallsOfOneCalleeKeepTheirFormFromCallToCall) {
  enum callee { first, second, past_two };
  const char* const bodies[] = {
      "AFRAME 2 2\nEREF 0 3\nRETURN",  // its first parameter
      "AFRAME 2 2\nEREF 0 4\nRETURN",  // its second parameter
      "AFRAME 2 2\nARGSGE 5\nRETURN",  // whether it counts more than two arguments
  };
  std::vector<std::unique_ptr<pinned>> fns;
  for (const char* body : bodies) fns.push_back(std::make_unique<pinned>(vm.get(), function_of(assembler(body))));
  const value args[3] = {int_value(10), int_value(20), int_value(30)};
  struct run {
    callee which;
    int argc;  // 2 is exactly the parameters named; 0, 1 and 3 are not
    value expected;
  };
  const run runs[] = {
      {first, 2, int_value(10)},      {first, 3, int_value(10)},   {first, 1, int_value(10)},
      {first, 0, undefined_value},    {second, 2, int_value(20)},  {second, 3, int_value(20)},
      {second, 1, undefined_value},   {second, 0, undefined_value}, {past_two, 2, false_value},
      {past_two, 3, false_value},     {past_two, 1, false_value},
  };
  // An argument area of the native's own, which no callee's frame touches.
  value own[4] = {int_value(1), int_value(2), int_value(3), int_value(4)};
  vm->arg_pointer = own + 3;
  vm->arg_count = 4;
  repeated_call call(*vm);
  for (const run& r : runs) {
    for (int time = 0; time < 3; ++time) {
      SCOPED_TRACE(testing::Message() << "callee " << int(r.which) << " with " << r.argc << ", call " << time);
      EXPECT_EQ(call(fns[r.which]->get(), r.argc, args), r.expected);
      EXPECT_EQ(vm->arg_pointer, own + 3);
      EXPECT_EQ(vm->arg_count, 4);
    }
  }
}

}  // namespace
}  // namespace qvtest
