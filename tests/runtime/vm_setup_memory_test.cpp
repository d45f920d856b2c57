// A VM whose setting up runs out of memory throws and leaves nothing behind:
// the objects it made before the failure (the standard streams among them)
// are finalized with the rest of its heap. The sanitizer build's leak check
// is what sees a native object left over.
#include <gtest/gtest.h>

#include <new>

#include "core/alloc_fail.h"
#include "engine/error.h"
#include "engine/heap.h"
#include "engine/vm.h"

namespace {

void release(nlv::VM* vm) {
  vm->add_ref();
  vm->release();
}

TEST(VmSetupMemory, EveryFailingAllocationThrowsTheErrorAndLeavesNothing) {
  for (long long n = 1;; ++n) {
    tool::arm_allocation_failure_at(n);
    nlv::VM* vm = nullptr;
    int code = 0;
    try {
      vm = new nlv::VM(nlv::vm_allow_all, 256 * 1024, 256 * 1024, 8192);
    } catch (const nlv::error_event& e) {
      code = e.code;
    } catch (const nlv::not_enough_memory_error&) {
      code = nlv::error_no_memory;
    } catch (const std::bad_alloc&) {
      code = nlv::error_no_memory;
    }
    bool reached = tool::allocation_failed();
    tool::disarm_allocation_failure();
    if (vm) release(vm);
    if (!reached) {
      EXPECT_NE(vm, nullptr);
      break;
    }
    if (!vm) {
      EXPECT_EQ(code, nlv::error_no_memory) << "allocation " << n;
    }
  }
}

}  // namespace
