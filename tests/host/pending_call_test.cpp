// The argument slots of a posted call: which indices a producer may set.
#include <gtest/gtest.h>

#include "host/pending_call.h"
#include "tests/host/host_fixture.h"

namespace qv_host_test {
namespace {

// The first and the last slot take their values, in both forms of setting;
// an index outside the slots is ignored and leaves the call as it was (its
// count included).
TEST(PendingCallArguments, OnlyIndicesWithinTheSlotsAreSet) {
  script_vm vm;
  constexpr int last = PendingCall::max_arguments - 1;
  for (bool from_holder : {false, true}) {
    PendingCall call(vm.vm, nlv::null_value, nlv::null_value, 3);
    nlv::pinned holder(vm.vm);
    for (int i : {-1, 0, last, PendingCall::max_arguments}) {
      nlv::value v = nlv::int_value(100 + i);
      if (from_holder) {
        holder.set(v);
        call.setArgFrom(i, holder);
      } else {
        call.setArg(i, v);
      }
    }
    SCOPED_TRACE(from_holder ? "setArgFrom" : "setArg");
    EXPECT_EQ(call.argc(), 3);
    EXPECT_EQ(call.arg(0), nlv::int_value(100));
    for (int i = 1; i < last; ++i) EXPECT_EQ(call.arg(i), nlv::undefined_value) << i;
    EXPECT_EQ(call.arg(last), nlv::int_value(100 + last));
  }
}

}  // namespace
}  // namespace qv_host_test
