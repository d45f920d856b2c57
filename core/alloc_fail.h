#pragma once
// Allocation-failure testing. Once a program has armed the count (from the
// environment's QV_FAIL_ALLOC=N), the allocations of the core strings,
// arrays and UTF-8 holders, the VM's blocks and those of operator new in a
// program that links tools/alloc_fail_new.cpp are counted and the N-th fails, once.
// When QV_FAIL_ALLOC_MARK names a file, that file is made as the failure
// happens, so a test driver knows that the run reached it. Unarmed, a check
// is one load of a global that stays 0. Core code allocates through
// counted_malloc and counted_realloc, never malloc itself.
#include <cstdlib>

namespace tool {

extern long long allocation_countdown;  // allocations left before the failing one; 0: none
bool count_allocation();                // true for the failing one

// Called before each counted allocation: true when it must fail.
inline bool allocation_fails() { return allocation_countdown != 0 && count_allocation(); }
// malloc and realloc that take part in the count (null for the failing one).
inline void* counted_malloc(std::size_t n) { return allocation_fails() ? nullptr : std::malloc(n); }
inline void* counted_realloc(void* p, std::size_t n) { return allocation_fails() ? nullptr : std::realloc(p, n); }
// Reads QV_FAIL_ALLOC (nothing happens without it).
void arm_allocation_failure();
// Makes the n-th counted allocation from now fail (n <= 0: none).
void arm_allocation_failure_at(long long n);
void disarm_allocation_failure();
// True once the failure armed last has happened: a test tells a failure
// that memory explains from a wrong answer.
bool allocation_failed();

// Allocations made while one lives are not counted: a test's own checking
// around the code under test.
class uncounted_allocations {
 public:
  uncounted_allocations() : saved_(allocation_countdown) { allocation_countdown = 0; }
  ~uncounted_allocations() { allocation_countdown = saved_; }
  uncounted_allocations(const uncounted_allocations&) = delete;
  uncounted_allocations& operator=(const uncounted_allocations&) = delete;

 private:
  long long saved_;
};

}  // namespace tool
