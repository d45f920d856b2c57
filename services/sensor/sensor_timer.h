#pragma once
// The periodic timer of an emulated device driver (sensors and GPS). The
// desktop has no device timers that call into the window thread, so the
// host's main loop steps it (host/ticker.h): a timer fires at the first pass
// once its period has passed, never more than once per pass; periods missed
// while the loop was busy are dropped, not fired in a burst.
//
// Without a host to step it a timer cannot start.
#include <cstdint>

#include "host/ticker.h"

class DeviceTimer : public HostTicker {
 public:
  // Periods below this are raised to it, as the system's timers do.
  static constexpr int minimum_period_ms = 10;

  DeviceTimer() = default;
  virtual ~DeviceTimer();
  DeviceTimer(const DeviceTimer&) = delete;
  DeviceTimer& operator=(const DeviceTimer&) = delete;

  // Starts with the period (ms); false when there is no host.
  bool startTimer(int64_t period);
  void stopTimer();

  void tick(Clock& clock) override;
  bool running() const override { return running_; }

 protected:
  // Called at each firing with the time in milliseconds, cut to 32 bits
  // as the system's tick count is.
  virtual void onTimer(uint32_t time) = 0;

 private:
  bool running_ = false;
  uint64_t period_ = 0;
  uint64_t due_ = 0;
};
