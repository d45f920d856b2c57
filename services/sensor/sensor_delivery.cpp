/*
 * Packs one reading into a script array and calls the owner's handler with it, between the host's
 * lock and unlock. The handler is looked up first, so no array is built when the property is
 * missing or is not a function.
 */
#include "services/sensor/sensor_delivery.h"

#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/member_access.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "host/script_errors.h"
#include "host/shell_host.h"

namespace {

// Brackets a script call with the host's lock hooks.
class host_hold {
 public:
  host_hold() : host_(quorvin::Host::instance()) {
    if (host_) host_->lock();
  }
  ~host_hold() {
    if (host_) host_->unlock();
  }
  host_hold(const host_hold&) = delete;
  host_hold& operator=(const host_hold&) = delete;

 private:
  // Kept from construction so that unlock goes to the same host that was locked; null skips both.
  quorvin::Host* host_;
};

}  // namespace

void deliverReading(const nlv::pinned& owner, const reading_call& call, uint32_t time,
                    const sensor_reading& reading) {
  nlv::VM* vm = owner.vm;
  if (!vm) return;
  nlv::VM& v = *vm;
  host_hold hold;
  try {
    nlv::value handler = nlv::undefined_value;
    if (!nlv::get_property(v, owner.get(), v.symbol(call.handler), &handler) ||
        !nlv::value_is_type(handler, &nlv::function_dispatch))
      return;
    // The handler may be held by this local alone, so it is protected before the array is
    // allocated.
    nlv::protect1 keep_handler(v, &handler);
    nlv::value values = nlv::make_array(v, reading.count);
    for (int i = 0; i < reading.count; ++i) {
      nlv::value item = reading.integers ? nlv::int_value(int32_t(reading.values[size_t(i)]))
                                         : nlv::float_value(reading.values[size_t(i)]);
      nlv::array_set(v, values, i, item);
    }
    nlv::value self = owner.get();
    // Times from 0x80000000 up reach the script as negative numbers.
    nlv::value tick_time = nlv::int_value(int32_t(time));
    if (call.with_sender) {
      nlv::value argv[] = {self, tick_time, values};
      v.call_with_argv(self, handler, 3, argv);
    } else {
      nlv::value argv[] = {tick_time, values};
      v.call_with_argv(self, handler, 2, argv);
    }
  } catch (const nlv::error_event&) {
    // The hold was taken outside the try, so the report is still made under the lock.
    reportScriptError(v);
  }
}
