// A tick, in order: nothing while stopped or ended; nothing until the delay
// has passed since start (a delay of 0 or less is none); the timer ends at
// the first pass after its last allowed tick; nothing until one interval has
// passed since the end of the previous handler; then "onTick" is called with
// the object as this and as the only argument, and only then the tick
// counts. A timer that lost its object neither calls nor counts.
#include "host/timer.h"

#include <atomic>

#include "engine/error.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/vm.h"
#include "host/base/flags.h"
#include "host/clock.h"
#include "host/script_errors.h"
#include "host/shell_host.h"

namespace {

std::atomic<int> bound_timers{0};

void log_count(int count) {
  if (!verbose) return;
  if (quorvin::Host* host = quorvin::Host::instance()) host->logInfo("Timer.instances\t%d", count);
}

}  // namespace

Timer::Timer(int interval, int repeatLimit) : repeat_limit_(repeatLimit), interval_(interval) {}

Timer::~Timer() { unbind(); }

int Timer::instances() { return bound_timers.load(); }

void Timer::bind(nlv::VM* owner, nlv::value object) {
  if (is_pinned()) return;
  pin(owner, object);
  log_count(++bound_timers);
}

void Timer::unbind() {
  if (is_pinned()) {
    log_count(--bound_timers);
    nlv::VM* owner = vm;
    nlv::value object = get();
    if (clearNativePointer) clearNativePointer(*owner, object);
    unpin();
  }
  ended_ = true;
  running_ = false;
}

void Timer::start(int delay, uint64_t now) {
  running_ = true;
  ticks_ = 0;
  delay_ = delay;
  start_time_ = now;
}

void Timer::tick(Clock& clock) {
  if (!running_ || ended_) return;
  uint64_t now = clock.now();
  if (delay_ > 0 && now - start_time_ < uint64_t(delay_)) return;
  if (repeat_limit_ > 0 && ticks_ >= repeat_limit_) {
    ended_ = true;
    return;
  }
  if (last_tick_set_ && now - last_tick_ < uint64_t(interval_)) return;
  if (!is_pinned()) return;
  nlv::VM& owner = *vm;
  nlv::value handler;
  nlv::value object = get();
  try {
    if (nlv::get_property(owner, object, owner.symbol("onTick"), &handler) &&
        nlv::value_is_type(handler, &nlv::function_dispatch)) {
      object = get();
      owner.call_with_argv(object, handler, 1, &object);
    }
  } catch (const nlv::error_event&) {
    reportScriptError(owner);
  }
  ++ticks_;
  last_tick_ = clock.now();
  last_tick_set_ = true;
}
