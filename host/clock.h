#pragma once
// The time source of the main loop and the timers. The system clock is the
// default; tests put in their own, so that pacing and tick rules are checked
// without waiting.
#include <cstdint>

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds from a fixed point; never goes back.
  virtual uint64_t now() = 0;
  virtual void sleep(int milliseconds) = 0;
};

// tickCount and a real sleep.
Clock& systemClock();
