#pragma once
// A clock the scroll tests step by hand: the tracker and the fling read it
// instead of the system's, so every interval in a test is exact.
#include "host/clock.h"

namespace qvtest {

class step_clock final : public Clock {
 public:
  explicit step_clock(uint64_t start = 100000) : ms_(start) {}
  uint64_t now() override { return ms_; }
  void sleep(int milliseconds) override { ms_ += uint64_t(milliseconds); }
  void advance(uint64_t milliseconds) { ms_ += milliseconds; }
  void set(uint64_t ms) { ms_ = ms; }

 private:
  uint64_t ms_;
};

}  // namespace qvtest
