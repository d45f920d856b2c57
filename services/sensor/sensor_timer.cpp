/*
 * Keeps a timer's next due time and checks it against the host's clock at each tick, registering
 * with the host on start and leaving it on stop.
 */
#include "services/sensor/sensor_timer.h"

#include <algorithm>

#include "host/clock.h"
#include "host/shell_host.h"

namespace {

// The largest period the system's timers take.
constexpr int64_t maximum_period_ms = 0x7FFFFFFF;

}  // namespace

DeviceTimer::~DeviceTimer() { stopTimer(); }

bool DeviceTimer::startTimer(int64_t period) {
  stopTimer();
  quorvin::Host* host = quorvin::Host::instance();
  if (!host) return false;
  period_ = uint64_t(std::clamp<int64_t>(period, minimum_period_ms, maximum_period_ms));
  due_ = host->clock().now() + period_;
  running_ = true;
  host->addTicker(this);
  return true;
}

void DeviceTimer::stopTimer() {
  if (!running_) return;
  running_ = false;
  if (quorvin::Host* host = quorvin::Host::instance()) host->removeTicker(this);
}

void DeviceTimer::tick(Clock& clock) {
  if (!running_) return;
  uint64_t now = clock.now();
  if (now < due_) return;
  // With a period of 100 and due at 1000, a tick at 1030 sets 1100; one at 1250 finds 1100 already
  // past and sets 1350.
  due_ += period_;
  if (due_ <= now) due_ = now + period_;
  // Stays last, because the handler may destroy this timer.
  onTimer(uint32_t(now));
}
