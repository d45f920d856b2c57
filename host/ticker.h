#pragma once
// Something besides the script timers that the host steps once per pass of
// its main loop, on the window thread, after the timers: the emulated
// device drivers whose system timers the desktop does not have. The host
// does not own a ticker; its owner takes it out of the list before it goes.
#include <cstdint>

class Clock;

class HostTicker {
 public:
  // One step; `clock` is the host's time source.
  virtual void tick(Clock& clock) = 0;
  // A running ticker keeps a windowless application's loop going.
  virtual bool running() const = 0;

 protected:
  ~HostTicker() = default;
};
