#pragma once
// Allocation-failure runs for unit tests: a step runs with its 1st, 2nd, 3rd,
// ... counted allocation failing (core/alloc_fail.h) until a run meets no
// failure. A program that links tools/alloc_fail_new.cpp counts operator new
// too. The sanitizer build's leak check sees what a failing run left behind.
#include <gtest/gtest.h>

#include <new>

#include "core/alloc_fail.h"

namespace qvtest {

// Runs step once per failing allocation, then once more without a failure;
// check(failed, threw, n) judges each run, n being its failing allocation,
// failed whether the failure happened and threw whether std::bad_alloc came
// out. Answers the count of runs that met their failure.
template <class Step, class Check>
int each_failing_allocation(Step step, Check check) {
  for (int n = 1; n <= 100000; ++n) {
    tool::arm_allocation_failure_at(n);
    bool threw = false;
    try {
      step();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    bool failed = tool::allocation_failed();
    tool::disarm_allocation_failure();
    check(failed, threw, n);
    if (!failed) return n - 1;
  }
  ADD_FAILURE() << "every run met its failure";
  return 0;
}

}  // namespace qvtest
