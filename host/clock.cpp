/*
 * Joins the tick counter and the real sleep into one clock, made on first use and shared.
 */
#include "host/clock.h"

#include "core/sleep.h"
#include "host/base/tick_count.h"

namespace {

class system_clock final : public Clock {
 public:
  uint64_t now() override { return tickCount(); }
  void sleep(int milliseconds) override { tool::sleep(milliseconds); }
};

}  // namespace

Clock& systemClock() {
  static system_clock clock;
  return clock;
}
